// The human IK pass (two-bone limbs, stretch, hints, end rotations, look-at)
// and the humanoid avatar steps (pivot, foot stabilisation), on rigs from
// the rig builder; the humanoid seams in the start-up census.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Animator/AvatarSteps.h"
#include "Runtime/Director/Human/HumanAvatarSteps.h"
#include "Runtime/Director/Human/HumanBody.h"
#include "Runtime/Director/Human/HumanIK.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Utilities/Seam.h"
#include "tests/Animator/Support/RigBuilder.h"

using kinovar::float4;

namespace
{
// Only x, y and z count, so w may hold anything. That lets IKAngle pass a whole quaternion to get
// the length of its vector part.
float IKLength(const float4& v)
{
    return std::sqrt(kinovar::math::dot3(v, v));
}

// Gives the rotation angle of a unit quaternion in radians, from 0 to pi. Taking |w| makes q and
// -q, which are the same rotation, give the same angle; atan2 stays accurate for the near-zero
// turns the tests check.
float IKAngle(const float4& q)
{
    return 2.0f * std::atan2(IKLength(q), std::fabs(q.w));
}

// The axis must have unit length, since it is not normalised here: (0.6, 0, 0.8) works as it
// stands. The angle is in radians.
float4 IKAxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// An arm of two unit segments from the origin along x, bent slightly at the
// elbow (so it has a plane to bend in).
struct IKArm
{
    // A chain: node 0 is the top, 1 the elbow, 2 the hand. It must be declared before the two
    // poses, whose initialisers use its skeleton and blocks.
    rig_builder::Rig rig{{-1, 0, 1}};
    kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    kinovar::SkeletonPose* global = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());

    // The elbow lands at (1, 0, 0) and the hand at about (1.98, 0.20, 0), as the 0.2 radian turn
    // at node 1 carries only the lower segment.
    IKArm()
    {
        local->m_X[1].t = float4(1.0f, 0.0f, 0.0f, 0.0f);
        local->m_X[2].t = float4(1.0f, 0.0f, 0.0f, 0.0f);
        local->m_X[1].q = IKAxisAngle(0.0f, 0.0f, 1.0f, 0.2f);
        Update();
    }
    // The global pose is derived from the local one and does not follow it by itself. Call this
    // after each edit of local, before a solver is given both poses or Hand() is read.
    void Update() { kinovar::LocalToGlobal(rig.skeleton(), *local, *global); }
    float4 Hand() const { return global->m_X[2].t; }
    // Rebuilding the global pose after the solve means that Hand() reports what the local
    // rotations really give, whatever the solver left in global.
    void Solve(const float4& goal, float weight)
    {
        kinovar::SolveTwoBoneLimb(rig.skeleton(), 0, 1, 2, goal, weight, *local, *global);
        Update();
    }
};
}

TEST(HumanIKTest, TwoBoneLimbReachesTheGoalAndBlendsByWeight)
{
    IKArm full;
    // The goal is sqrt(2.5), about 1.58, from the top: inside the reach of 2, so the limb can get
    // there by bending alone.
    const float4 goal(1.5f, 0.5f, 0.0f, 0.0f);
    full.Solve(goal, 1.0f);
    EXPECT_NEAR(full.Hand().x, goal.x, 1e-4f);
    EXPECT_NEAR(full.Hand().y, goal.y, 1e-4f);
    EXPECT_NEAR(full.Hand().z, goal.z, 1e-4f);
    // The top sits at the origin, so the elbow's global position is also the upper segment's
    // vector.
    EXPECT_NEAR(IKLength(full.global->m_X[1].t), 1.0f, 1e-5f) << "segments keep their lengths";

    // Half weight: the elbow's rotation lies halfway between where it was and
    // where the full solve puts it.
    IKArm half;
    const float4 before = half.local->m_X[1].q;
    half.Solve(goal, 0.5f);
    // The old rotation is first brought to the same sign as the solved one, so that the blend
    // takes the short way round. Normalising is needed because the mean of two unit quaternions is
    // shorter than one.
    const float4 expected =
        kinovar::math::normalize4(kinovar::math::lerp(kinovar::math::alignSign(full.local->m_X[1].q, before),
                                                      full.local->m_X[1].q, 0.5f));
    // For unit quaternions a dot of 1 means the same rotation. The tolerance of 1e-5 on the dot
    // still lets about 0.009 radians of difference through.
    EXPECT_NEAR(kinovar::math::dot(expected, half.local->m_X[1].q), 1.0f, 1e-5f);

    // A zero-length segment: left as posed.
    IKArm degenerate;
    // The hand now coincides with the elbow, so the lower segment has no direction to aim.
    degenerate.local->m_X[2].t = float4();
    degenerate.Update();
    const kinovar::xform elbow = degenerate.local->m_X[1];
    degenerate.Solve(goal, 1.0f);
    EXPECT_EQ(elbow, degenerate.local->m_X[1]);
}

TEST(HumanIKTest, StretchGrowsTheLimbByAtMostItsFactorOnlyBeyondReach)
{
    // At distance 3 the goal is 1.5 times the reach of 2. A stretch of 0.2 cannot cover that, so
    // the upper limit is really put to the test.
    const float4 far(3.0f, 0.0f, 0.0f, 0.0f);
    for (float stretch : {0.0f, 0.2f})
    {
        SCOPED_TRACE(stretch);
        IKArm arm;
        kinovar::StretchLimb(arm.rig.skeleton(), 0, 1, 2, far, stretch, *arm.local, *arm.global);
        arm.Update();
        for (uint32_t node : {1u, 2u})
        {
            // The local translation of node 1 is the upper segment and that of node 2 the lower,
            // each 1 long at the start. With stretch 0.2 each may grow to 1.2 but must not shrink.
            const float length = IKLength(arm.local->m_X[node].t);
            EXPECT_LE(length, 1.0f + stretch + 1e-6f);
            EXPECT_GE(length, 1.0f);
            if (stretch == 0.0f)
            {
                // Compared exactly: with no stretch allowed, even a rounding error from rescaling
                // would fail.
                EXPECT_EQ(length, 1.0f);
            }
        }
    }
    // Within reach nothing changes.
    IKArm near;
    kinovar::StretchLimb(near.rig.skeleton(), 0, 1, 2, float4(1.0f, 0.0f, 0.0f, 0.0f), 0.2f, *near.local, *near.global);
    EXPECT_EQ(near.local->m_X[1].t, float4(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(HumanIKTest, HintsFadeInOverTheMinimumBend)
{
    // Top at the origin, end at (2, 0, 0), the elbow b off the line; the
    // hint straight along +z.
    auto turn = [](float b, float weight) {
        IKArm arm;
        // The fixture's elbow rotation is cleared so that the offsets below add up directly: (1,
        // b) and (1, -b) put the end at (2, 0, 0) for any b.
        arm.local->m_X[1].q = kinovar::math::quatIdentity();
        arm.local->m_X[1].t = float4(1.0f, b, 0.0f, 0.0f);
        arm.local->m_X[2].t = float4(1.0f, -b, 0.0f, 0.0f);
        arm.Update();
        // The elbow leaves the line along +y and the hint lies along +z from the line's middle, so
        // following it fully is a quarter turn about the limb's line, about 1.57 radians.
        kinovar::ApplyLimbHint(arm.rig.skeleton(), 0, 1, 2, float4(1.0f, 0.0f, 5.0f, 0.0f), *arm.local, *arm.global, weight,
                               0.05f);
        // The swing about the line from top to end is made at the top node, so its local rotation
        // holds the whole effect.
        return IKAngle(arm.local->m_X[0].q);
    };
    EXPECT_NEAR(turn(0.05f, 1.0f), 0.0f, 1e-5f) << "bent under 5 % of the limb: no effect";
    const float full = turn(0.5f, 1.0f);
    EXPECT_GT(full, 1.0f);
    // An offset of 0.15 is about 7.5 % of the limb, just past the 5 % minimum, so the hint acts
    // only in part. The 0.5 used for the full turn is over 20 %, while 0.05 is only 2.5 %.
    const float fading = turn(0.15f, 1.0f);
    EXPECT_GT(fading, 0.0f);
    EXPECT_LT(fading, 0.9f * full);
    EXPECT_NEAR(turn(0.5f, 0.0f), 0.0f, 1e-5f);
}

TEST(HumanIKTest, GoalWeightsDecideWhatTheHumanoidPassMoves)
{
    rig_builder::HumanoidRig rig;
    kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    kinovar::SkeletonPose* global = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    kinovar::CopySkeletonPose(rig.ReferencePose(), *local);
    // Bend the left elbow a little.
    local->m_X[uint32_t(rig.Node(15))].q = IKAxisAngle(0.0f, 0.0f, 1.0f, -0.3f);
    kinovar::LocalToGlobal(rig.skeleton(), *local, *global);
    // The pass edits the local pose in place, so a copy is needed to show that nothing moved.
    const kinovar::SkeletonPose* before = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    kinovar::CopySkeletonPose(*local, *const_cast<kinovar::SkeletonPose*>(before));

    kinovar::HumanPose pose;
    // Goal 2 belongs to the left hand, bone 17. Only its position is set here; both weights keep
    // their default for the first run.
    pose.m_GoalArray[2].m_X.t = float4(-0.5f, 1.3f, 0.2f, 0.0f);
    kinovar::EvaluateHumanIK(rig.human(), pose, *local, *global, rig.ReferencePose());
    for (uint32_t i = 0; i < local->m_X.count; ++i)
        EXPECT_EQ(before->m_X[i], local->m_X[i]) << "weight 0 moves nothing, node " << i;

    // Position weight 1: the hand reaches the goal; rotation weight 1: its
    // global rotation is the goal's.
    pose.m_GoalArray[2].m_WeightT = 1.0f;
    pose.m_GoalArray[2].m_WeightR = 1.0f;
    pose.m_GoalArray[2].m_X.q = IKAxisAngle(0.6f, 0.0f, 0.8f, 0.9f);
    kinovar::EvaluateHumanIK(rig.human(), pose, *local, *global, rig.ReferencePose());
    // The checks read global positions, so these are rebuilt from the final local pose instead of
    // relying on what the pass left behind.
    kinovar::LocalToGlobal(rig.skeleton(), *local, *global);
    const kinovar::xform& hand = global->m_X[uint32_t(rig.Node(17))];
    EXPECT_NEAR(hand.t.x, -0.5f, 1e-3f);
    EXPECT_NEAR(hand.t.y, 1.3f, 1e-3f);
    EXPECT_NEAR(hand.t.z, 0.2f, 1e-3f);
    // The absolute value accepts q and -q alike, as both are the same rotation.
    EXPECT_NEAR(std::fabs(kinovar::math::dot(hand.q, pose.m_GoalArray[2].m_X.q)), 1.0f, 1e-4f);
}

// A look-at that turns the body carries the shoulders along: a hand goal
// in the same pass is reached from where the turned chest put the arm (the
// arm still hanging from its shoulder), and a foot's goal, below the
// unturned hips, is reached too.
TEST(HumanIKTest, GoalsAreReachedFromWhereTheLookAtTurnedTheBody)
{
    rig_builder::HumanoidRig rig;
    kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    kinovar::SkeletonPose* global = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    kinovar::CopySkeletonPose(rig.ReferencePose(), *local);
    // The elbow and, below, the knee start slightly bent, which gives each limb a plane to bend
    // in.
    local->m_X[uint32_t(rig.Node(15))].q = IKAxisAngle(0.0f, 0.0f, 1.0f, -0.3f);
    local->m_X[uint32_t(rig.Node(3))].q = IKAxisAngle(1.0f, 0.0f, 0.0f, 0.3f);
    kinovar::LocalToGlobal(rig.skeleton(), *local, *global);

    kinovar::HumanPose pose;
    pose.m_LookAtPosition = float4(3.0f, 1.7f, 3.0f, 0.0f);
    // The weights are clamp, body and head in x, y and z. Here only the body turns, which is what
    // moves the shoulders.
    pose.m_LookAtWeight = float4(0.0f, 1.0f, 0.0f, 0.0f);
    const float4 hand(-0.5f, 1.3f, 0.2f, 0.0f);
    // Taken by value before the pass changes the pose: a point about 0.09 from where the foot
    // stands, so the leg has to move to reach it.
    const float4 foot = global->m_X[uint32_t(rig.Node(5))].t + float4(0.05f, 0.05f, 0.05f, 0.0f);
    pose.m_GoalArray[2].m_X.t = hand;
    pose.m_GoalArray[2].m_WeightT = 1.0f;
    pose.m_GoalArray[0].m_X.t = foot;
    pose.m_GoalArray[0].m_WeightT = 1.0f;
    kinovar::EvaluateHumanIK(rig.human(), pose, *local, *global, rig.ReferencePose());
    EXPECT_GT(IKAngle(local->m_X[uint32_t(rig.Node(7))].q), 0.1f) << "the spine turned";
    // The limbs turn at their joints: the upper bones stay where they hang.
    for (uint32_t top : {13u, 1u})
    {
        // A local translation is relative to the parent. A turned chest may therefore carry the
        // upper arm through space, but this offset must stay as in the reference pose, or the arm
        // would have come off its shoulder.
        const float4 offset = local->m_X[uint32_t(rig.Node(top))].t - rig.ReferencePose().m_X[uint32_t(rig.Node(top))].t;
        EXPECT_NEAR(IKLength(offset), 0.0f, 1e-5f) << "bone " << top;
    }
    kinovar::LocalToGlobal(rig.skeleton(), *local, *global);
    for (const auto& [node, goal] : {std::pair<uint32_t, float4>{17, hand}, {5, foot}})
    {
        const float4 reached = global->m_X[uint32_t(rig.Node(node))].t;
        EXPECT_NEAR(reached.x, goal.x, 1e-3f) << "bone " << node;
        EXPECT_NEAR(reached.y, goal.y, 1e-3f) << "bone " << node;
        EXPECT_NEAR(reached.z, goal.z, 1e-3f) << "bone " << node;
    }
}

TEST(HumanIKTest, LookAtClampAndBodyShare)
{
    // The head looks along -y of its muscle frame: a post-rotation turning
    // -y onto +z makes the humanoid face +z.
    auto headTurn = [](float clamp, bool chest, float* spineTurn) {
        rig_builder::HumanoidRig rig;
        const kinovar::Axes* axes = rig.skeleton().GetAxes(rig.Node(10));
        kinovar::Axes facing = *axes;
        // Minus a quarter turn about x takes (0, -1, 0) to (0, 0, 1).
        facing.m_PostQ = IKAxisAngle(1.0f, 0.0f, 0.0f, -float(M_PI) * 0.5f);
        rig.SetAxes(rig.Node(10), facing);
        // Only the mapping is removed. The chest's node stays in the skeleton, so the spine still
        // carries the same hierarchy above it.
        if (!chest)
            rig.human().m_HumanBoneIndex[8] = -1;
        kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
        kinovar::SkeletonPose* global = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
        kinovar::CopySkeletonPose(rig.ReferencePose(), *local);
        kinovar::LocalToGlobal(rig.skeleton(), *local, *global);
        kinovar::HumanPose pose;
        pose.m_LookAtPosition = float4(3.0f, 1.7f, 3.0f, 0.0f);  // 45 degrees to the side
        // A non-null spineTurn gives the full weight to the body and none to the head; a null one
        // does the reverse. Each call thus measures one share alone.
        pose.m_LookAtWeight = float4(clamp, spineTurn != nullptr ? 1.0f : 0.0f, spineTurn != nullptr ? 0.0f : 1.0f, 0.0f);
        kinovar::EvaluateHumanIK(rig.human(), pose, *local, *global, rig.ReferencePose());
        if (spineTurn != nullptr)
            *spineTurn = IKAngle(local->m_X[uint32_t(rig.Node(7))].q);
        return IKAngle(local->m_X[uint32_t(rig.Node(10))].q);
    };
    EXPECT_NEAR(headTurn(1.0f, true, nullptr), 0.0f, 1e-4f) << "clamp 1: the target is put on the forward line";
    EXPECT_GT(headTurn(0.0f, true, nullptr), 0.3f) << "clamp 0: the target as given";

    float withChest = 0.0f, withoutChest = 0.0f;
    headTurn(0.0f, true, &withChest);
    headTurn(0.0f, false, &withoutChest);
    EXPECT_GT(withoutChest, 0.3f);
    // The ratio is checked, not the angles, so the result does not hang on how far the body turns
    // in total. The check above also keeps the divisor away from zero.
    EXPECT_NEAR(withChest / withoutChest, 0.5f, 0.1f) << "with a Chest the Spine takes about half the turn";
}

TEST(HumanAvatarStepsTest, PivotWeightFollowsTheFeetSpeedsWithinTheXZWeight)
{
    rig_builder::HumanoidRig rig;
    kinovar::memory::ChainedAllocator& blocks = rig.blocks();
    kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), nullptr,
                                                                   &rig.human(), nullptr, -1, kinovar::xform(), blocks);
    kinovar::AvatarMemory memory;
    kinovar::AvatarInput input;
    kinovar::AvatarWorkspace workspace;
    kinovar::MotionOutput motion;
    kinovar::MotionOutputReset(motion);
    // The feet are read from the goal pose, not the body pose, so the test moves a foot by editing
    // goals.
    kinovar::HumanPose body, goals;
    kinovar::AvatarOutput output;
    output.m_MotionOutput = &motion;
    output.m_HumanPose = &body;
    output.m_GoalHumanPose = &goals;

    // Still feet: 0.5.
    motion.deltaTime = 0.1f;
    motion.rootMotionXZWeight = 1.0f;
    kinovar::HumanApplyPivot(*avatar, input, memory, workspace, output);
    EXPECT_EQ(memory.m_PivotWeight, 0.5f);

    // Only the left foot moves: the share is 1, the weight 0.5 + 0.5 * xz.
    for (float xz : {1.0f, 0.5f, 0.0f})
    {
        SCOPED_TRACE(xz);
        motion.rootMotionXZWeight = xz;
        goals.m_GoalArray[0].m_X.t = float4(0.3f, 0.0f, 0.0f, 0.0f);
        kinovar::HumanApplyPivot(*avatar, input, memory, workspace, output);
        // The right foot's goal is never moved. The expected weights are 1 for xz 1, 0.75 for xz
        // 0.5, and 0.5 for xz 0, where the feet no longer count.
        EXPECT_FLOAT_EQ(memory.m_PivotWeight, 0.5f + 0.5f * xz);
    }
    // A zero delta time: no speeds, so the middle again; the first
    // evaluation applied no pivot correction to the velocity.
    motion.deltaTime = 0.0f;
    kinovar::HumanApplyPivot(*avatar, input, memory, workspace, output);
    EXPECT_EQ(memory.m_PivotWeight, 0.5f);
    EXPECT_EQ(motion.velocity, float4(0.0f, 0.0f, 0.0f, 0.0f));
    kinovar::DestroyAvatarConstant(avatar, blocks);
}

TEST(HumanAvatarStepsTest, AFootStaysPlantedWhileTheCharacterBarelyMoves)
{
    rig_builder::HumanoidRig rig;
    kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), nullptr,
                                                                   &rig.human(), nullptr, -1, kinovar::xform(),
                                                                   rig.blocks());
    kinovar::AvatarInput input;
    input.m_StabilizeFeet = true;
    input.m_DeltaTime = 0.1f;
    kinovar::AvatarMemory memory;
    // With the first evaluation behind it, the step may use the remembered foot. That one is at z
    // 0 with no turn, while each case's pose asks for z 0.05 and a turn of 0.1 radians.
    memory.m_FirstEval = false;
    memory.m_LeftFootX.t = float4(-0.2f, 0.0f, 0.0f, 0.0f);
    kinovar::AvatarWorkspace workspace;
    kinovar::MotionOutput motion;
    kinovar::MotionOutputReset(motion);

    struct Case
    {
        float avatarMove;  // per frame
        float footSpeed;
        float turnDegreesPerSecond;
        bool keepsPlace;
        bool keepsRotation;
    };
    // At 0.1 s a frame, a move of 0.009 is 0.09 per second and holds the foot, while 0.05 is 0.5
    // per second and lets it go. Place depends on the two speeds and rotation on the turn rate, so
    // each can be lost without the other.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, true, true},    {0.009f, 0.0f, 0.0f, true, true}, {0.0f, 0.1f, 0.0f, true, true},
        {0.0f, 0.0f, 9.0f, true, true},    {0.05f, 0.0f, 0.0f, false, true}, {0.0f, 0.5f, 0.0f, false, true},
        {0.0f, 0.0f, 30.0f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.avatarMove << " " << c.footSpeed << " " << c.turnDegreesPerSecond);
        workspace.m_AvatarX.t = float4(0.0f, 0.0f, c.avatarMove, 0.0f);
        // Degrees per second become radians for one 0.1 s frame: 30 gives about 0.052.
        workspace.m_AvatarX.q = IKAxisAngle(0.0f, 1.0f, 0.0f, c.turnDegreesPerSecond * float(M_PI) / 180.0f * 0.1f);
        motion.leftFootSpeed = c.footSpeed;
        // A fresh pose for each case, because the step writes its result into the goal it is
        // given.
        kinovar::HumanPose pose;
        pose.m_GoalArray[0].m_X.t = float4(-0.2f, 0.0f, 0.05f, 0.0f);
        pose.m_GoalArray[0].m_X.q = IKAxisAngle(0.0f, 1.0f, 0.0f, 0.1f);
        kinovar::StabilizeFoot(*avatar, input, memory, workspace, motion, pose, 0);
        EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, 1.0f);
        EXPECT_EQ(std::fabs(pose.m_GoalArray[0].m_X.t.z) < 1e-6f, c.keepsPlace);
        // An unturned foot has w equal to 1. The pose's own turn gives cos(0.05), about 0.99875,
        // which is far outside the tolerance.
        EXPECT_EQ(std::fabs(pose.m_GoalArray[0].m_X.q.w - 1.0f) < 1e-6f, c.keepsRotation);
    }

    // The first evaluation leaves the goal where the pose put it.
    memory.m_FirstEval = true;
    kinovar::HumanPose first;
    first.m_GoalArray[0].m_X.t = float4(-0.2f, 0.0f, 0.05f, 0.0f);
    kinovar::StabilizeFoot(*avatar, input, memory, workspace, motion, first, 0);
    EXPECT_EQ(first.m_GoalArray[0].m_X.t.z, 0.05f);
    kinovar::DestroyAvatarConstant(avatar, rig.blocks());
}

// The humanoid steps and the human pose functions are seams of the start-up
// census: filled once the engine has started, and each entry left empty is
// listed by name, as the player's start-up line lists it.
TEST(HumanoidSeamsTest, FilledAtStartUpAndEachEmptyEntryIsListed)
{
    // The list is collected anew on each call, so the answer follows the seams as they are at that
    // moment, including after they are emptied below.
    auto listed = [](const std::string& entry) {
        std::vector<std::string> empty;
        CollectEmptySeamEntries(empty);
        return std::find(empty.begin(), empty.end(), entry) != empty.end();
    };
    const char* const kStepEntries[] = {"applyHumanPivot", "retargetHumanPose", "evaluateIKStep", "writeSkeletonOutput"};
    const char* const kPoseEntries[] = {
        "evaluateHumanoidRootMotion", "humanPoseFromCurveValues", "humanPoseFromReference", "mirrorHumanPose",
        "subtractHumanPose",          "resetHumanPose",           "zeroHumanPose",          "copyHumanPose",
        "accumulateHumanPose",        "finishHumanPoseAccumulation", "applyHumanPoseMask",  "blendHumanPoseLayer",
        "addHumanPoseLayer",          "removeRootMotionBoneMotion"};
    for (const char* entry : kStepEntries)
        EXPECT_FALSE(listed(std::string("HumanoidAvatarSteps.") + entry)) << entry << " filled at start-up";
    for (const char* entry : kPoseEntries)
        EXPECT_FALSE(listed(std::string("HumanoidEvaluationFunctions.") + entry)) << entry << " filled at start-up";

    // The seams are shared by the whole process, so their contents are copied before being
    // cleared; tests that run later need them filled.
    const kinovar::HumanoidAvatarSteps steps = Seam<kinovar::HumanoidAvatarSteps>();
    const HumanoidEvaluationFunctions functions = Seam<HumanoidEvaluationFunctions>();
    Seam<kinovar::HumanoidAvatarSteps>() = {};
    Seam<HumanoidEvaluationFunctions>() = {};
    // This also backs the checks above: a misspelt name would pass there, as it is never listed,
    // but fails here.
    for (const char* entry : kStepEntries)
        EXPECT_TRUE(listed(std::string("HumanoidAvatarSteps.") + entry)) << entry;
    for (const char* entry : kPoseEntries)
        EXPECT_TRUE(listed(std::string("HumanoidEvaluationFunctions.") + entry)) << entry;
    // The checks above are EXPECTs, which do not leave the test on failure, so the restore is
    // reached even when one of them fails.
    Seam<kinovar::HumanoidAvatarSteps>() = steps;
    Seam<HumanoidEvaluationFunctions>() = functions;
}
