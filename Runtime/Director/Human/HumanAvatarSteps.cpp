/*
 * Carries a humanoid through one frame: the pivot step moves the avatar frame, retargeting turns
 * human poses into a posed rig with placed goals, the IK step bends the limbs towards those goals,
 * and the last step maps the rig onto the avatar's own skeleton. The steps share the workspace
 * poses and the goal pose, so each builds on what the one before left there. The pivot and the
 * foot transforms live in the memory and link one frame to the next: foot stabilisation reads the
 * feet that the previous IK step stored. A static object puts the step functions into a shared
 * table and clears them again on cleanup.
 */
#include "Runtime/Director/Human/HumanAvatarSteps.h"

#include <cmath>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Animator/AvatarSteps.h"
#include "Runtime/Director/Human/HumanBody.h"
#include "Runtime/Director/Human/HumanIK.h"
#include "Runtime/Director/Human/HumanPoseOperations.h"
#include "Runtime/Director/Human/MuscleSpace.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace kinovar
{
namespace
{
float Length3(const float4& v)
{
    return std::sqrt(math::dot3(v, v));
}

// v in x's space: the inverse rotation, then divided by its scale (a zero
// scale component leaves that component).
float4 IntoSpace(const xform& x, const float4& v)
{
    // The conjugate is the inverse only of a unit quaternion, so x.q must be normalised.
    float4 local = math::quatRotate(math::quatConj(x.q), v);
    local.x = x.s.x != 0.0f ? local.x / x.s.x : local.x;
    local.y = x.s.y != 0.0f ? local.y / x.s.y : local.y;
    local.z = x.s.z != 0.0f ? local.z / x.s.z : local.z;
    local.w = 0.0f;
    return local;
}

// Twice the arc tangents of the vector part over w (w = 0 counts as
// 0.000001): the rotation vector of q.
float4 RotationVector(const float4& q)
{
    // Only ratios to w are used, so q and -q give the same vector. A quarter turn about y, (0,
    // 0.7071, 0, 0.7071), gives 2 * atan(1) = 1.5708 in y.
    const float w = q.w == 0.0f ? 0.000001f : q.w;
    return float4(2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0.0f);
}

// Undoes RotationVector: the half-angle tangents are the ratios x/w, y/w and z/w, so with w = 1
// only the length has to be normalised. Scaling the vector between the two calls, as foot
// stabilisation does, shortens the turn.
float4 RotationFromVector(const float4& v)
{
    return math::normalize4(float4(std::tan(0.5f * v.x), std::tan(0.5f * v.y), std::tan(0.5f * v.z), 1.0f));
}

bool HumanReady(const AvatarConstant& avatar, const AvatarWorkspace& workspace)
{
    return avatar.IsHuman() && workspace.m_LocalPose != nullptr && workspace.m_GlobalPose != nullptr &&
           workspace.m_ReferencePose != nullptr;
}

bool NeedsIK(const HumanPose& pose)
{
    // A single positive weight on the look-at, a goal or a hint is enough to make the solve
    // necessary.
    const float4& look = pose.m_LookAtWeight;
    if (look.x > 0.0f || look.y > 0.0f || look.z > 0.0f || look.w > 0.0f)
        return true;
    for (const HumanGoal& goal : pose.m_GoalArray)
        if (goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f)
            return true;
    return false;
}

xform GlobalFromLocal(const xform& parent, const xform& local)
{
    return math::xformMul(parent, local);
}

// The inverse of GlobalFromLocal: the parent's translation comes off first, then its rotation,
// then its scale. A zero parent scale leaves the component undivided instead of producing an
// infinity.
xform LocalFromGlobal(const xform& parent, const xform& global)
{
    xform local;
    const float4 inverse = math::quatConj(parent.q);
    local.t = IntoSpace(parent, global.t - parent.t);
    local.q = math::normalize4(math::quatMul(inverse, global.q));
    local.s = float4(parent.s.x != 0.0f ? global.s.x / parent.s.x : global.s.x,
                     parent.s.y != 0.0f ? global.s.y / parent.s.y : global.s.y,
                     parent.s.z != 0.0f ? global.s.z / parent.s.z : global.s.z, 1.0f);
    return local;
}

// The global xform of node, composed from the root down, with root standing
// for node 0's local xform.
xform ChainGlobal(const Skeleton& skeleton, const SkeletonPose& local, int32_t node, const xform& root)
{
    // The walk collects at most 64 nodes, from the node upwards, in a fixed buffer, so that no
    // heap memory is needed.
    int32_t chain[64];
    int32_t depth = 0;
    for (int32_t n = node; n >= 0 && depth < 64; n = skeleton.m_Node[uint32_t(n)].m_ParentId)
    {
        chain[depth++] = n;
        // A parent that does not precede its child ends the walk, which keeps a malformed link
        // from cycling.
        if (skeleton.m_Node[uint32_t(n)].m_ParentId >= n)
            break;
    }
    xform global;
    // The chain was gathered bottom up, so it is composed from its end; the topmost transform is
    // taken as it is, having no parent to multiply by.
    for (int32_t i = depth - 1; i >= 0; --i)
    {
        const xform& x = chain[i] == 0 ? root : local.m_X[uint32_t(chain[i])];
        global = i == depth - 1 ? x : GlobalFromLocal(global, x);
    }
    return global;
}

// Each column is a rotated axis times that axis's scale. For a quarter turn about z with unit
// scale, zz and wz are both 0.5, so the first column is (0, 1, 0): x turns into y.
SkeletonMatrix MatrixOf(const xform& x)
{
    const float4& q = x.q;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    SkeletonMatrix m;
    m.m_Col[0] = float4(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f) * x.s.x;
    m.m_Col[1] = float4(2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f) * x.s.y;
    m.m_Col[2] = float4(2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f) * x.s.z;
    m.m_Col[3] = float4(x.t.x, x.t.y, x.t.z, 0.0f);
    return m;
}

void SetHumanoidSteps(bool fill)
{
    HumanoidAvatarSteps& steps = Seam<HumanoidAvatarSteps>();
    steps.applyHumanPivot = fill ? &HumanApplyPivot : nullptr;
    steps.retargetHumanPose = fill ? &HumanRetargetPose : nullptr;
    steps.evaluateIKStep = fill ? &HumanEvaluateIKStep : nullptr;
    steps.writeSkeletonOutput = fill ? &HumanWriteSkeletonOutput : nullptr;
}

// The constructor arguments are the start-up and cleanup callbacks; after cleanup the table holds
// null pointers, not functions that must no longer run.
RuntimeInitializeAndCleanup s_HumanoidStepsLifetime([](void*) { SetHumanoidSteps(true); },
                                                    [](void*) { SetHumanoidSteps(false); }, 0);
}

// Only weights are reset; the goal transforms and hint positions stay readable.
void ClearHumanPoseIKWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
        goal.m_HintWeightT = 0.0f;
    }
    pose.m_LookAtWeight = float4();
}

// Shifts the frame's root displacement so that the support point between the feet stays where it
// was, then chooses the support point for the next frame. The correction has to use the old pivot
// and weight, so both are overwritten only after it has been applied.
void HumanApplyPivot(const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                     AvatarWorkspace& workspace, AvatarOutput& output)
{
    if (!avatar.IsHuman() || output.m_MotionOutput == nullptr || output.m_GoalHumanPose == nullptr)
        return;
    MotionOutput& motion = *output.m_MotionOutput;
    const HumanPose& pose = *output.m_GoalHumanPose;
    xform delta = DeltaXFromVelocities(motion);

    // How fast each foot moves against where it stood.
    float speed[2] = {0.0f, 0.0f};
    // Without elapsed time both speeds stay zero, which avoids the division and later puts the
    // pivot midway between the feet.
    if (motion.deltaTime != 0.0f)
    {
        const xform* previous[2] = {&motion.prevLeftFootX, &motion.prevRightFootX};
        for (uint32_t g = 0; g < 2; ++g)
        {
            // The foot's new position is carried by the root displacement, so it can be compared
            // with the previous one in a common frame. A planted foot has a speed near zero even
            // while the body travels.
            const float4 moved = delta.t + math::quatRotate(delta.q, pose.m_GoalArray[g].m_X.t * delta.s);
            speed[g] = Length3(IntoSpace(*previous[g], moved - previous[g]->t)) / motion.deltaTime;
        }
    }

    // The first evaluation has no stored pivot to hold on to, so it only records one.
    if (!memory.m_FirstEval)
    {
        // The difference between the remembered pivot and the same blend of the previous feet,
        // taken with the same weight, is how far the support point has slipped.
        float4 correction =
            memory.m_Pivot - math::lerp(motion.prevLeftFootX.t, motion.prevRightFootX.t, memory.m_PivotWeight);
        // Height is left out, so the correction never lifts or lowers the character.
        correction.y = 0.0f;
        correction.w = 0.0f;
        correction = correction * delta.s * (input.m_PivotCorrectionFactor * motion.rootMotionXZWeight);
        delta.t += math::quatRotate(delta.q, correction);
        delta.t.w = 0.0f;
        // The corrected displacement goes back into the velocities, so the motion output agrees
        // with the avatar frame computed below.
        SetVelocityFromDisplacement(motion, delta.t);
    }

    const float total = speed[0] + speed[1];
    float weight = 0.5f;
    if (total > 0.0f)
    {
        // The pivot leans to the slower foot. With a left speed of 3 and a right speed of 1 the
        // share is 0.75, and at full horizontal root motion the weight is 0.75, three quarters of
        // the way to the right foot.
        float share = speed[0] / total;
        share = share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
        weight = 0.5f + (share - 0.5f) * motion.rootMotionXZWeight;
    }
    memory.m_PivotWeight = weight;
    memory.m_Pivot = math::lerp(pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t, weight);
    memory.m_Pivot.w = 0.0f;

    // The memory's avatar transform is only read here. The moved frame goes to the workspace, and
    // foot stabilisation measures the character's speed from the difference between the two.
    const xform& x = memory.m_AvatarX;
    xform& frame = workspace.m_AvatarX;
    // The displacement is in human-scale units, so it takes the rig's scale and the avatar's scale
    // before it is added.
    frame.t = x.t + math::quatRotate(x.q, delta.t * avatar.m_Human->m_Scale * x.s);
    frame.t.w = 0.0f;
    frame.q = math::normalize4(math::quatMul(x.q, delta.q));
    frame.s = x.s * delta.s;
}

// Moves the remembered foot towards the new goal, but no faster than a speed allowed by the motion
// of the character and the clip. The weights are set to 1 first, so the IK step solves for this
// goal whether or not stabilisation is on.
void StabilizeFoot(const AvatarConstant& avatar, const AvatarInput& input, const AvatarMemory& memory,
                   const AvatarWorkspace& workspace, const MotionOutput& motion, HumanPose& pose, uint32_t goalIndex)
{
    HumanGoal& goal = pose.m_GoalArray[goalIndex];
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    const xform& avatarX = memory.m_AvatarX;
    const float dt = input.m_DeltaTime;
    if (input.m_StabilizeFeet && !memory.m_FirstEval)
    {
        xform foot = goalIndex == 0 ? memory.m_LeftFootX : memory.m_RightFootX;
        // Measured in the foot's own space, scale included; the update further down rotates and
        // scales it back in the same terms.
        float4 displacement = IntoSpace(foot, goal.m_X.t - foot.t);
        const float distance = Length3(displacement);
        float4 turn = RotationVector(math::normalize4(math::quatMul(math::quatConj(foot.q), goal.m_X.q)));
        const float angle = Length3(turn);
        const float footSpeed = goalIndex == 0 ? motion.leftFootSpeed : motion.rightFootSpeed;
        const float footAngularSpeed = goalIndex == 0 ? motion.leftFootAngularSpeed : motion.rightFootAngularSpeed;
        // A zero delta time leaves no time to move in: the foot stays.
        if (distance > 0.0f)
        {
            float factor = 0.0f;
            if (dt > 0.0f)
            {
                float s = Length3(IntoSpace(avatarX, workspace.m_AvatarX.t - avatarX.t)) / dt + footSpeed;
                // At 0.1 or below the allowance drops to zero and the foot is locked; above 1 it
                // doubles so that the foot catches up. So 0.08 becomes 0, 0.5 stays 0.5 and 1.2
                // becomes 2.4.
                s = s <= 0.1f ? 0.0f : (s > 1.0f ? 2.0f * s : s);
                const float wanted = distance / dt;
                // The factor never exceeds 1, so the foot cannot overshoot. With dt = 0.02 and a
                // distance of 0.05 the wanted speed is 2.5; an allowance of 0.5 gives a factor of
                // 0.2, a step of 0.01.
                factor = std::fmin(s, wanted) / wanted;
            }
            displacement = displacement * factor;
        }
        if (angle > 0.0f)
        {
            float factor = 0.0f;
            if (dt > 0.0f)
            {
                const float4 change = math::normalize4(math::quatMul(math::quatConj(avatarX.q), workspace.m_AvatarX.q));
                float a = Length3(RotationVector(change)) / dt + footAngularSpeed;
                // The same three bands for turning, in radians per second: the limits are 10 and
                // 100 degrees per second.
                a = a <= 0.17453292f ? 0.0f : (a > 1.7453293f ? 2.0f * a : a);
                const float wanted = angle / dt;
                factor = std::fmin(a, wanted) / wanted;
            }
            turn = turn * factor;
        }
        foot.t += math::quatRotate(foot.q, displacement * foot.s);
        foot.t.w = 0.0f;
        foot.q = math::normalize4(math::quatMul(foot.q, RotationFromVector(turn)));
        goal.m_X = foot;
    }
    // Beside the body line, in the horizontal plane.
    const float spacing = avatar.m_Human->m_Scale * avatar.m_Human->m_FeetSpacing * (goalIndex == 0 ? -1.0f : 1.0f);
    // The offset follows the goal's own z axis, negative for the left foot and positive for the
    // right. Dropping y afterwards keeps the foot's height, and shortens the offset when that axis
    // is tilted.
    float4 side = math::quatRotate(goal.m_X.q, float4(0.0f, 0.0f, spacing, 0.0f));
    side.y = 0.0f;
    side.w = 0.0f;
    goal.m_X.t += avatarX.s * side;
    goal.m_X.t.w = 0.0f;
}

// Poses the rig from the body pose and leaves the goal pose holding the placed root and goals.
// With a single pose the body serves as both inputs; otherwise the goal pose supplies the goals
// and the final muscles.
void HumanRetargetPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                       AvatarWorkspace& workspace, bool singlePose)
{
    if (!HumanReady(avatar, workspace) || output.m_HumanPose == nullptr || output.m_GoalHumanPose == nullptr)
        return;
    const Human& human = *avatar.m_Human;
    HumanPose& body = *output.m_HumanPose;
    HumanPose& goals = *output.m_GoalHumanPose;
    if (singlePose)
    {
        CopyHumanPose(body, goals);
        HumanPoseToSkeletonPose(human, body, nullptr, memory.m_AvatarX, goals, *workspace.m_LocalPose,
                                *workspace.m_GlobalPose);
    }
    else
    {
        // The goal pose is also the working output, whose goals and muscles are overwritten before
        // the second pose is read, so the input has to be a copy.
        const HumanPose goalPose = goals;
        HumanPoseToSkeletonPose(human, body, &goalPose, memory.m_AvatarX, goals, *workspace.m_LocalPose,
                                *workspace.m_GlobalPose);
    }
    // This must come before the feet are stabilised, as that sets the foot weights the IK step
    // needs.
    ClearHumanPoseIKWeights(goals);
    if (input.m_IKOnFeet && output.m_MotionOutput != nullptr)
    {
        StabilizeFoot(avatar, input, memory, workspace, *output.m_MotionOutput, goals, 0);
        StabilizeFoot(avatar, input, memory, workspace, *output.m_MotionOutput, goals, 1);
    }
}

void HumanEvaluateIKStep(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                         AvatarWorkspace& workspace, bool computeHints)
{
    if (!HumanReady(avatar, workspace) || output.m_GoalHumanPose == nullptr)
        return;
    const Human& human = *avatar.m_Human;
    HumanPose& pose = *output.m_GoalHumanPose;
    SkeletonPose& local = *workspace.m_LocalPose;
    SkeletonPose& global = *workspace.m_GlobalPose;
    const bool needed = NeedsIK(pose);
    // The pose's root is copied in again, so a change made to it after retargeting still moves the
    // rig.
    if (local.m_X.count > 0)
        local.m_X[0] = pose.m_RootX;
    if (needed || computeHints)
    {
        // Hints and solver both read global transforms, so these are rebuilt from the current
        // locals; when neither is wanted the pass is skipped.
        LocalToGlobal(*human.m_Skeleton, local, global);
        if (computeHints)
            for (uint32_t g = 0; g < kHumanGoalCount; ++g)
                pose.m_GoalArray[g].m_HintT = ComputeGoalHint(human, global, g);
        // The eyes' offsets come from the rig's neutral pose.
        if (needed)
            EvaluateHumanIK(human, pose, local, global,
                            human.m_SkeletonPose.IsNull() ? *workspace.m_ReferencePose : *human.m_SkeletonPose);
    }
    // Stored even when no solve was needed, because the next frame's stabilisation starts from
    // these transforms.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // Weights count for one IK step only and have to be set again for the next.
    ClearHumanPoseIKWeights(pose);
}

// Overlays the rig's local transforms on the avatar's start pose and writes either a transform
// pose or, when there is none, a matrix pose. All sizes are checked before the first write to an
// output, so an early return leaves the output untouched.
void HumanWriteSkeletonOutput(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, const xform& root,
                              AvatarWorkspace& workspace)
{
    if (!HumanReady(avatar, workspace) || avatar.m_AvatarSkeleton.IsNull())
        return;
    const Human& human = *avatar.m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    const Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    SkeletonPose& twisted = *workspace.m_GlobalPose;
    // The global pose serves as scratch for twisted local transforms here; its global transforms
    // are gone after this call, while the local pose stays intact.
    CopySkeletonPose(*workspace.m_LocalPose, twisted);
    ApplyTwistShares(human, twisted, *workspace.m_ReferencePose);

    const uint32_t humanCount = humanSkeleton.m_Node.count;
    const BlobArray<int32_t>& map = avatar.m_HumanSkeletonIndexArray;
    // Nodes 0 and 1 are both read below, so a rig with fewer than two nodes cannot be written.
    if (humanCount < 2 || map.count < humanCount || twisted.m_X.count < humanCount)
        return;
    const int32_t avatarRoot = map[0];
    if (avatarRoot < 0 || uint32_t(avatarRoot) >= avatarSkeleton.m_Node.count)
        return;

    SkeletonPose* pose = output.m_SkeletonPose;
    SkeletonMatrixPose* matrices = output.m_SkeletonMatrixPose;
    const SkeletonPose* start = avatar.m_AvatarSkeletonPose.IsNull() ? nullptr : avatar.m_AvatarSkeletonPose.Get();
    if (start == nullptr || start->m_X.count < avatarSkeleton.m_Node.count)
        return;
    if (pose != nullptr && pose->m_X.count < avatarSkeleton.m_Node.count)
        return;
    if (pose == nullptr && (matrices == nullptr || matrices->m_X.count < avatarSkeleton.m_Node.count))
        return;

    // The human root node becomes the avatar node it maps to (under the root
    // xform), and the Hips (human node 1, a child of the human root) are
    // re-expressed under it.
    const xform avatarRootGlobal = ChainGlobal(avatarSkeleton, *start, avatarRoot, root);
    // This has to be taken before node 0 is replaced on the next line, since the Hips would
    // otherwise lose the body's placement.
    const xform hipsGlobal = GlobalFromLocal(twisted.m_X[0], twisted.m_X[1]);
    twisted.m_X[0] = avatarRoot == 0 ? root : start->m_X[uint32_t(avatarRoot)];
    // Without rotation or scale, an avatar root at x = 2 and Hips at x = 2.5 give a local x of
    // 0.5.
    twisted.m_X[1] = LocalFromGlobal(avatarRootGlobal, hipsGlobal);

    if (pose != nullptr)
    {
        // The order matters: the start pose fills the nodes no human node maps to, the root
        // transform replaces node 0, and the mapped human nodes are written last.
        CopySkeletonPose(*start, *pose);
        pose->m_X[0] = root;
        CopySkeletonPoseToIndices(twisted, *pose, humanCount, map.begin());
        return;
    }
    for (uint32_t i = 0; i < avatarSkeleton.m_Node.count; ++i)
        matrices->m_X[i] = MatrixOf(i == 0 ? root : start->m_X[i]);
    for (uint32_t i = 0; i < humanCount; ++i)
    {
        // A negative entry is a human node without a counterpart in the avatar; it is skipped.
        const int32_t target = map[i];
        if (target >= 0 && uint32_t(target) < matrices->m_X.count)
            matrices->m_X[uint32_t(target)] = MatrixOf(twisted.m_X[i]);
    }
}
}
