/*
 * Converts a human pose into local transforms of the rig, and measures the body's position and
 * rotation back from a posed rig. The conversion starts at the neutral pose, applies the muscles,
 * computes globals, and uses the measured body transform to place the Hips relative to the body.
 * The rig's root can then be set straight from the pose's root. Muscles of unmapped bones are
 * folded into other muscles before they are applied, so part or all of their effect is kept. Bones
 * are looked up through a checked mapping, so an optional bone may be absent.
 */
#include "Runtime/Director/Human/HumanBody.h"

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Human/MuscleSpace.h"
#include "Runtime/Director/Human/RotationMath.h"

namespace kinovar
{
namespace
{
// For each goal, the limb's middle joint and then its end bone; the feet come first, then the
// hands.
const uint32_t kGoalBones[kHumanGoalCount][2] = {{3, 5}, {4, 6}, {15, 17}, {16, 18}};

int32_t MappedNode(const Human& human, uint32_t bone)
{
    if (bone >= kHumanBoneCount || human.m_Skeleton.IsNull())
        return -1;
    const int32_t node = human.m_HumanBoneIndex[bone];
    return node >= 0 && uint32_t(node) < human.m_Skeleton->m_Node.count ? node : -1;
}

bool IsMapped(const Human& human, uint32_t bone)
{
    return MappedNode(human, bone) >= 0;
}

// An unmapped bone (or one past the pose) reads the origin.
float4 BonePosition(const Human& human, const SkeletonPose& global, uint32_t bone)
{
    const int32_t node = MappedNode(human, bone);
    if (node < 0 || uint32_t(node) >= global.m_X.count)
        return float4();
    const float4& t = global.m_X[uint32_t(node)].t;
    return float4(t.x, t.y, t.z, 0.0f);
}

float4 Mid(const Human& human, const SkeletonPose& global, uint32_t a, uint32_t b)
{
    return (BonePosition(human, global, a) + BonePosition(human, global, b)) * 0.5f;
}

// A zero vector stays zero (the estimate would make it NaN).
float4 Normalize3(const float4& v)
{
    const float lengthSquared = math::dot3(v, v);
    // Written as a negated comparison so that a NaN length also returns zero.
    if (!(lengthSquared > 0.0f))
        return float4();
    const float r = math::rsqrt(lengthSquared);
    return float4(v.x * r, v.y * r, v.z * r, 0.0f);
}

float Muscle(const HumanPose& pose, int32_t index)
{
    // A negative index means the bone has no muscle on that axis, which then counts as zero.
    return index >= 0 ? pose.m_DoFArray[uint32_t(index)] : 0.0f;
}

// The goal's m_X scaled by the human scale and placed under root.
xform PlaceGoal(const xform& goal, float scale, const xform& root)
{
    // Goals are stored in units of the human scale, so only the translation is multiplied before
    // the goal is placed under the root.
    xform scaled = goal;
    scaled.t = scaled.t * scale;
    scaled.t.w = 0.0f;
    return math::xformMul(root, scaled);
}

void CopyMuscles(const HumanPose& source, HumanPose& destination)
{
    destination.m_DoFArray = source.m_DoFArray;
    destination.m_LeftHandPose = source.m_LeftHandPose;
    destination.m_RightHandPose = source.m_RightHandPose;
    destination.m_TDoFArray = source.m_TDoFArray;
}

void MusclesToSkeleton(const Human& human, HumanPose& working, SkeletonPose& local)
{
    // Folding changes the working pose in place and must come first, as applying skips unmapped
    // bones and their muscles would be lost.
    FoldUnmappedBoneMuscles(human, working);
    ApplyBodyMuscles(human, working, local);
}
}

// Estimates where a bone's mass sits by averaging joint positions, for many bones the midpoint to
// the next joint. Bones outside the switch use their own joint. The weights in each average add up
// to 1, so the result moves with the rig.
float4 BoneMassCentre(const Human& human, const SkeletonPose& global, uint32_t bone)
{
    auto pos = [&](uint32_t b) { return BonePosition(human, global, b); };
    auto mid = [&](uint32_t a, uint32_t b) { return Mid(human, global, a, b); };
    switch (bone)
    {
    case 0:
        return (pos(1) + pos(2) + pos(7)) * (1.0f / 3.0f);
    case 1:
        return mid(1, 3);
    case 2:
        return mid(2, 4);
    case 3:
        return mid(3, 5);
    case 4:
        return mid(4, 6);
    case 7:
        if (!IsMapped(human, 8))
            return pos(7) * 0.1f + (pos(13) + pos(14)) * 0.45f;
        return mid(7, 8);
    case 8:
        if (IsMapped(human, 9) && IsMapped(human, 11) && IsMapped(human, 12))
            return (pos(8) + pos(9) + pos(11) + pos(12)) * 0.25f;
        return (pos(8) + pos(13) + pos(14)) * (1.0f / 3.0f);
    case 9:
        return mid(9, 10);
    case 11:
        return mid(11, 13);
    case 12:
        return mid(12, 14);
    case 13:
        return mid(13, 15);
    case 14:
        return mid(14, 16);
    // The lower arms stand between the upper arm and the hand.
    case 15:
        return mid(13, 17);
    case 16:
        return mid(16, 18);
    default:
        return pos(bone);
    }
}

float4 ComputeBodyRotation(const Human& human, const SkeletonPose& global)
{
    auto pos = [&](uint32_t b) { return BonePosition(human, global, b); };
    const float4 up = Normalize3(Mid(human, global, 13, 14) - Mid(human, global, 1, 2));
    // The hip line and the shoulder line are added, so a twist between them gives a direction in
    // between, with the longer line counting for more.
    const float4 right = Normalize3((pos(2) - pos(1)) + (pos(14) - pos(13)));
    const float4 f = Cross(right, up);
    // The measured right need not be perpendicular to up, so the x axis is rebuilt from up and the
    // forward direction.
    const float4 x = Cross(up, f);
    // Columns X, up, F; mRC is row R, column C.
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = f.x, m12 = f.y, m22 = f.z;
    float4 q;
    // The signs of the diagonal choose a form whose leading term is not close to zero, which keeps
    // the result accurate after normalising. An identity matrix gives (0, 0, 0, 4); a half turn
    // about y has m00 = -1, m11 = 1, m22 = -1 and gives (0, 4, 0, 0).
    if (m00 < 0.0f)
    {
        if (m11 - m22 >= 0.0f)
            q = float4(m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20);
        else
            q = float4(m20 + m02, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01);
    }
    else
    {
        if (m11 + m22 >= 0.0f)
            q = float4(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22);
        else
            q = float4(1.0f + m00 - m11 - m22, m01 + m10, m20 + m02, m21 - m12);
    }
    q = NormalizeRotation(q);
    // Removing the rig's own root rotation makes the result relative to the rig: a body oriented
    // exactly like m_RootX yields the identity.
    return NormalizeRotation(math::quatMul(q, math::quatConj(NormalizeRotation(human.m_RootX.q))));
}

xform ComputeBodyX(const Human& human, const SkeletonPose& global)
{
    float4 sum;
    float mass = 0.0f;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // An unmapped bone is left out of both sums; its position would read as the origin and
        // pull the centre there.
        if (!IsMapped(human, bone))
            continue;
        sum += BoneMassCentre(human, global, bone) * human.m_HumanBoneMass[bone];
        mass += human.m_HumanBoneMass[bone];
    }
    xform body;
    // Weightless mapped bones leave no centre to divide out: the hips stand
    // for it.
    body.t = mass > 0.0f ? sum * (1.0f / mass) : BonePosition(human, global, 0);
    body.t.w = 0.0f;
    body.q = ComputeBodyRotation(human, global);
    return body;
}

void FoldUnmappedBoneMuscles(const Human& human, HumanPose& pose)
{
    auto& dof = pose.m_DoFArray;
    auto fold = [&dof](uint32_t into, uint32_t from, float share) {
        // With a share of 0.15, a source of 0.4 adds 0.06 to the target. The source is then
        // zeroed, so folding the same pose again adds nothing.
        dof[into] += share * dof[from];
        dof[from] = 0.0f;
    };
    if (!IsMapped(human, 9))
        for (uint32_t i = 0; i < 3; ++i)
            fold(9 + i, 6 + i, 1.0f);
    if (!IsMapped(human, 8))
        for (uint32_t i = 0; i < 3; ++i)
            fold(0 + i, 3 + i, 1.0f);
    if (!IsMapped(human, 11))
    {
        fold(36, 34, 0.15f);
        fold(37, 35, 0.28125f);
    }
    if (!IsMapped(human, 12))
    {
        fold(45, 43, 0.15f);
        fold(46, 44, 0.28125f);
    }
}

void ApplyBodyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    if (human.m_Skeleton.IsNull())
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    // The loop starts at 1 because the Hips have no muscles here; they are placed from the body
    // transform instead.
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = MappedNode(human, bone);
        if (node < 0)
            continue;
        const float4 muscles(Muscle(pose, BoneMuscleIndex(bone, 0)), Muscle(pose, BoneMuscleIndex(bone, 1)),
                             Muscle(pose, BoneMuscleIndex(bone, 2)), 0.0f);
        MusclesToRotation(skeleton, local, muscles, node);
    }
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        ApplyFingerMuscles(*human.m_LeftHand, skeleton, pose.m_LeftHandPose, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        ApplyFingerMuscles(*human.m_RightHand, skeleton, pose.m_RightHandPose, local);
}

void ApplyFingerMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local)
{
    for (uint32_t finger = 0; finger < 5; ++finger)
    {
        // Each finger has four muscles but three bones, so the first bone takes two of them and
        // the others one each. For finger 2, m is 8, and its middle bone uses muscle 10 on node
        // entry 3 * 2 + 1 = 7.
        const uint32_t m = 4 * finger;
        const float4 muscles[3] = {
            float4(0.0f, pose.m_DoFArray[m + 1], pose.m_DoFArray[m], 0.0f),
            float4(0.0f, 0.0f, pose.m_DoFArray[m + 2], 0.0f),
            float4(0.0f, 0.0f, pose.m_DoFArray[m + 3], 0.0f),
        };
        for (uint32_t phalanx = 0; phalanx < 3; ++phalanx)
        {
            const int32_t node = hand.m_HandBoneIndex[3 * finger + phalanx];
            if (node >= 0)
                MusclesToRotation(skeleton, local, muscles[phalanx], node);
        }
    }
}

float4 GoalAxisRotation(uint32_t goal)
{
    switch (goal)
    {
    case 0:
    case 1:
        return float4(0.5f, -0.5f, 0.5f, 0.5f);
    case 2:
        return float4(0.707107f, 0.0f, 0.707107f, 0.0f);
    case 3:
        return float4(0.0f, 0.707107f, 0.0f, 0.707107f);
    default:
        return math::quatIdentity();
    }
}

// Gives the point that shows which way a limb bends. For an arm it is the elbow itself; for a leg
// it is the knee, moved against the foot's y axis, or the plain knee when the foot cannot be read.
float4 ComputeGoalHint(const Human& human, const SkeletonPose& global, uint32_t goal)
{
    if (goal >= kHumanGoalCount)
        return float4();
    const uint32_t middle = kGoalBones[goal][0];
    const uint32_t end = kGoalBones[goal][1];
    const float4 elbowOrKnee = BonePosition(human, global, middle);
    if (goal >= 2)
        return elbowOrKnee;
    const int32_t node = MappedNode(human, end);
    if (node < 0 || uint32_t(node) >= global.m_X.count)
        return elbowOrKnee;
    const Axes* axes = human.m_Skeleton->GetAxes(node);
    const float4 q = NormalizeRotation(
        math::quatMul(global.m_X[uint32_t(node)].q, axes != nullptr ? axes->m_PostQ : math::quatIdentity()));
    // The second column of q's rotation matrix, that is, the y axis turned by q. For an identity
    // rotation and a human scale of 1, the hint lies 0.25 below the knee.
    const float4 y(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                   2.0f * (q.y * q.z + q.w * q.x), 0.0f);
    return elbowOrKnee - y * (0.25f * human.m_Scale);
}

// The first pose decides the body: its root and its muscles fix where the Hips sit. A second pose,
// when given, supplies the goals and the final limb rotations. The working pose is overwritten
// early, so it must not be the same object as either input.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* second, const xform& root,
                             HumanPose& working, SkeletonPose& local, SkeletonPose& global)
{
    if (human.m_Skeleton.IsNull() || human.m_SkeletonPose.IsNull())
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    const uint32_t count = skeleton.m_Node.count;
    if (count == 0 || local.m_X.count < count || global.m_X.count < count)
        return;

    // 1-3: the working pose, its root and goals placed under root (goals
    // carried from the sole to the ankle for the feet).
    working.m_RootX = pose.m_RootX;
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        working.m_GoalArray[g].m_X = pose.m_GoalArray[g].m_X;
    CopyMuscles(pose, working);
    working.m_RootX.t = working.m_RootX.t * human.m_Scale;
    working.m_RootX.t.w = 0.0f;
    working.m_RootX = math::xformMul(root, working.m_RootX);
    const HumanPose& goals = second != nullptr ? *second : pose;
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        xform& x = working.m_GoalArray[g].m_X;
        x = PlaceGoal(goals.m_GoalArray[g].m_X, human.m_Scale, root);
        if (g >= 2)
            continue;
        // Bones 5 and 6 are the two feet, matching goals 0 and 1. A foot that is unmapped or has
        // no axes gets a length of 0, and its goal stays in place.
        const int32_t foot = MappedNode(human, 5 + g);
        const Axes* axes = foot >= 0 ? skeleton.GetAxes(foot) : nullptr;
        const float length = axes != nullptr ? axes->m_Length : 0.0f;
        x.t += math::quatRotate(x.q, float4(-length * root.s.x * x.s.x, 0.0f, 0.0f, 0.0f));
        x.t.w = 0.0f;
    }

    // 4-5: the rig posed by the muscles; the Hips placed relative to the
    // body.
    CopySkeletonPose(*human.m_SkeletonPose, local);
    MusclesToSkeleton(human, working, local);
    // Node 0 still has its neutral transform here. The body is measured in that frame, so the
    // pose's root must not be written until the Hips are done.
    LocalToGlobal(skeleton, local, global);
    const int32_t hips = MappedNode(human, 0);
    if (hips >= 0)
    {
        // With the Hips stored relative to the measured body, putting the pose's root in node 0
        // brings the mass centre to the root's position, whatever the muscles did to the limbs.
        const xform body = ComputeBodyX(human, global);
        const xform& hipsGlobal = global.m_X[uint32_t(hips)];
        const float4 inverse = math::quatConj(body.q);
        xform& hipsLocal = local.m_X[uint32_t(hips)];
        hipsLocal.t = math::quatRotate(inverse, hipsGlobal.t - body.t);
        hipsLocal.t.w = 0.0f;
        hipsLocal.q = NormalizeRotation(math::quatMul(inverse, hipsGlobal.q));
        hipsLocal.s = hipsGlobal.s;
    }

    // 6: the bone rotations from the second pose.
    if (second != nullptr)
    {
        // The Hips keep the placement found from the first pose, since applying muscles does not
        // touch bone 0. The muscles are copied afresh, so the folding has to run again.
        CopyMuscles(*second, working);
        MusclesToSkeleton(human, working, local);
    }
    if (human.m_HasTDoF)
        ApplyTranslationDoF(human, working, local, global);
    local.m_X[0] = working.m_RootX;
}
}
