// The body of a humanoid rig (centre of mass, body rotation), folding and
// applying muscles, goal hints, and the human pose turned into a skeleton
// pose, on the rig builder's humanoid.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Human/HumanBody.h"
#include "Runtime/Director/Human/HumanNames.h"
#include "Runtime/Director/Human/MuscleSpace.h"
#include "tests/Animator/Support/RigBuilder.h"

using kinovar::float4;

namespace
{
void ExpectBodyNear(const float4& expected, const float4& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void ExpectBodyQuatNear(const float4& expected, const float4& actual, float tolerance = 1e-5f)
{
    const float sign = kinovar::math::dot(expected, actual) < 0.0f ? -1.0f : 1.0f;
    ExpectBodyNear(expected, actual * sign, tolerance);
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance);
}

bool BodyIsFinite(const float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

float4 BodyAxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// A global pose of the humanoid with every mapped bone placed by hand.
struct BodyFixture
{
    rig_builder::HumanoidRig rig;
    kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    kinovar::SkeletonPose* global = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());

    BodyFixture() { kinovar::LocalToGlobal(rig.skeleton(), rig.ReferencePose(), *global); }
    float4& At(uint32_t bone) { return global->m_X[uint32_t(rig.Node(bone))].t; }
};
}

TEST(HumanBodyTest, LegsAndArmsAlongTheAxesGiveTheRootsInverseRotation)
{
    BodyFixture body;
    body.At(1) = float4(-1.0f, 0.0f, 0.0f, 0.0f);
    body.At(2) = float4(1.0f, 0.0f, 0.0f, 0.0f);
    body.At(13) = float4(-1.0f, 2.0f, 0.0f, 0.0f);
    body.At(14) = float4(1.0f, 2.0f, 0.0f, 0.0f);
    const float4 rootQ = BodyAxisAngle(0.0f, 1.0f, 0.0f, 0.7f);
    body.rig.human().m_RootX.q = rootQ;
    ExpectBodyQuatNear(kinovar::math::quatConj(rootQ), kinovar::ComputeBodyRotation(body.rig.human(), *body.global));

    // The whole frame turned a quarter about y (right along -z) turns the
    // body rotation with it.
    body.rig.human().m_RootX.q = kinovar::math::quatIdentity();
    body.At(1) = float4(0.0f, 0.0f, 1.0f, 0.0f);
    body.At(2) = float4(0.0f, 0.0f, -1.0f, 0.0f);
    body.At(13) = float4(0.0f, 2.0f, 1.0f, 0.0f);
    body.At(14) = float4(0.0f, 2.0f, -1.0f, 0.0f);
    ExpectBodyQuatNear(BodyAxisAngle(0.0f, 1.0f, 0.0f, float(M_PI) * 0.5f),
                       kinovar::ComputeBodyRotation(body.rig.human(), *body.global));
}

TEST(HumanBodyTest, MassCentresFollowTheMappedNeighbours)
{
    BodyFixture body;
    kinovar::Human& human = body.rig.human();
    const kinovar::SkeletonPose& global = *body.global;
    const float4 spine = body.At(7), chest = body.At(8), armL = body.At(13), armR = body.At(14);
    ExpectBodyNear((spine + chest) * 0.5f, kinovar::BoneMassCentre(human, global, 7));
    // No shoulders: the chest stands between itself and the upper arms.
    ExpectBodyNear((chest + armL + armR) * (1.0f / 3.0f), kinovar::BoneMassCentre(human, global, 8));
    // A lower arm stands between the upper arm and the hand.
    ExpectBodyNear((armL + body.At(17)) * 0.5f, kinovar::BoneMassCentre(human, global, 15));
    ExpectBodyNear(body.At(10), kinovar::BoneMassCentre(human, global, 10));

    human.m_HumanBoneIndex[8] = -1;
    ExpectBodyNear(spine * 0.1f + (armL + armR) * 0.45f, kinovar::BoneMassCentre(human, global, 7));
}

TEST(HumanBodyTest, BodyCentreIsTheMassWeightedMeanOrTheHipsWithoutMass)
{
    BodyFixture body;
    kinovar::Human& human = body.rig.human();
    for (float& mass : human.m_HumanBoneMass)
        mass = 0.0f;
    // All the weight on the head: the centre is the head.
    human.m_HumanBoneMass[10] = 2.0f;
    ExpectBodyNear(body.At(10), kinovar::ComputeBodyX(human, *body.global).t);

    // Weightless mapped bones: the hips stand for the centre, no NaN.
    human.m_HumanBoneMass[10] = 0.0f;
    const kinovar::xform x = kinovar::ComputeBodyX(human, *body.global);
    EXPECT_TRUE(BodyIsFinite(x.t) && BodyIsFinite(x.q));
    ExpectBodyNear(body.At(0), x.t);

    // A rig collapsed to one point still has a rotation.
    for (uint32_t i = 0; i < body.global->m_X.count; ++i)
        body.global->m_X[i].t = float4();
    EXPECT_TRUE(BodyIsFinite(kinovar::ComputeBodyX(human, *body.global).q));
}

TEST(HumanBodyTest, UnmappedBonesFoldTheirMusclesIntoNeighbours)
{
    BodyFixture body;
    kinovar::Human& human = body.rig.human();
    kinovar::HumanPose pose;
    for (uint32_t i = 0; i < kinovar::HumanPose::kDoFCount; ++i)
        pose.m_DoFArray[i] = 0.01f * float(i + 1);
    const kinovar::HumanPose before = pose;

    // The humanoid has Neck and Chest, but no shoulders.
    kinovar::FoldUnmappedBoneMuscles(human, pose);
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(before.m_DoFArray[i], pose.m_DoFArray[i]) << i;
    EXPECT_FLOAT_EQ(before.m_DoFArray[36] + 0.15f * before.m_DoFArray[34], pose.m_DoFArray[36]);
    EXPECT_FLOAT_EQ(before.m_DoFArray[37] + 0.28125f * before.m_DoFArray[35], pose.m_DoFArray[37]);
    EXPECT_FLOAT_EQ(before.m_DoFArray[45] + 0.15f * before.m_DoFArray[43], pose.m_DoFArray[45]);
    EXPECT_FLOAT_EQ(before.m_DoFArray[46] + 0.28125f * before.m_DoFArray[44], pose.m_DoFArray[46]);
    for (uint32_t i : {34u, 35u, 43u, 44u})
        EXPECT_EQ(0.0f, pose.m_DoFArray[i]) << i;

    pose = before;
    human.m_HumanBoneIndex[8] = -1;
    human.m_HumanBoneIndex[9] = -1;
    kinovar::FoldUnmappedBoneMuscles(human, pose);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(before.m_DoFArray[i] + before.m_DoFArray[3 + i], pose.m_DoFArray[i]);
        EXPECT_FLOAT_EQ(before.m_DoFArray[9 + i] + before.m_DoFArray[6 + i], pose.m_DoFArray[9 + i]);
        EXPECT_EQ(0.0f, pose.m_DoFArray[3 + i]);
        EXPECT_EQ(0.0f, pose.m_DoFArray[6 + i]);
    }
}

TEST(HumanBodyTest, BodyAndFingerMusclesTurnTheirNodes)
{
    BodyFixture body;
    kinovar::Human& human = body.rig.human();
    kinovar::HumanPose pose;
    pose.m_DoFArray[39] = 0.5f; // Left Forearm Stretch (z)
    pose.m_DoFArray[40] = -0.25f; // Left Forearm Twist (x)
    kinovar::ApplyBodyMuscles(human, pose, *body.local);
    kinovar::SkeletonPose* expected = kinovar::CreateSkeletonPose(body.rig.skeleton(), body.rig.blocks());
    kinovar::MusclesToRotation(body.rig.skeleton(), *expected, float4(-0.25f, 0.0f, 0.5f, 0.0f), body.rig.Node(15));
    ExpectBodyQuatNear(expected->m_X[uint32_t(body.rig.Node(15))].q, body.local->m_X[uint32_t(body.rig.Node(15))].q);
    // The Hips (bone 0) are never turned by muscles.
    EXPECT_EQ(kinovar::math::quatIdentity(), body.local->m_X[uint32_t(body.rig.Node(0))].q);

    // Fingers: phalanx 0 takes (0, Spread, 1 Stretched), the others their
    // own stretch; absent bones are skipped.
    kinovar::Hand hand;
    hand.m_HandBoneIndex[3] = body.rig.Node(16); // Index Proximal
    hand.m_HandBoneIndex[5] = body.rig.Node(18); // Index Distal
    kinovar::HandPose fingers;
    for (uint32_t i = 0; i < kinovar::HandPose::kDoFCount; ++i)
        fingers.m_DoFArray[i] = 0.05f * float(i);
    kinovar::ApplyFingerMuscles(hand, body.rig.skeleton(), fingers, *body.local);
    kinovar::MusclesToRotation(body.rig.skeleton(), *expected, float4(0.0f, 0.25f, 0.2f, 0.0f), body.rig.Node(16));
    kinovar::MusclesToRotation(body.rig.skeleton(), *expected, float4(0.0f, 0.0f, 0.35f, 0.0f), body.rig.Node(18));
    for (uint32_t bone : {16u, 18u})
        ExpectBodyQuatNear(expected->m_X[uint32_t(body.rig.Node(bone))].q,
                           body.local->m_X[uint32_t(body.rig.Node(bone))].q);
}

TEST(HumanBodyTest, GoalHintsAndAxesAndTheTranslationBones)
{
    BodyFixture body;
    kinovar::Human& human = body.rig.human();
    human.m_Scale = 2.0f;
    ExpectBodyNear(body.At(15), kinovar::ComputeGoalHint(human, *body.global, 2));
    ExpectBodyNear(body.At(16), kinovar::ComputeGoalHint(human, *body.global, 3));
    // A foot at rest: the knee pushed a quarter of the scale along -y of
    // the foot; turned a quarter about x, along -z.
    ExpectBodyNear(body.At(3) - float4(0.0f, 0.5f, 0.0f, 0.0f), kinovar::ComputeGoalHint(human, *body.global, 0));
    body.global->m_X[uint32_t(body.rig.Node(6))].q = BodyAxisAngle(1.0f, 0.0f, 0.0f, float(M_PI) * 0.5f);
    ExpectBodyNear(body.At(4) - float4(0.0f, 0.0f, 0.5f, 0.0f), kinovar::ComputeGoalHint(human, *body.global, 1));

    ExpectBodyQuatNear(float4(0.5f, -0.5f, 0.5f, 0.5f), kinovar::GoalAxisRotation(1));
    ExpectBodyQuatNear(float4(0.707107f, 0.0f, 0.707107f, 0.0f), kinovar::GoalAxisRotation(2));

    const int32_t bones[] = {7, 8, 9, 1, 2, 11, 12};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(bones[i], kinovar::TranslationDoFBone(i)) << i;
    for (int32_t i : {-1, 7, 100})
        EXPECT_EQ(-1, kinovar::TranslationDoFBone(i)) << i;
}

TEST(HumanBodyTest, HumanPoseToSkeletonPosePutsTheBodyOnThePoseRoot)
{
    BodyFixture body;
    kinovar::Human& human = body.rig.human();
    human.m_Scale = 1.5f;
    kinovar::HumanPose pose;
    pose.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    pose.m_RootX.q = BodyAxisAngle(0.0f, 0.0f, 1.0f, 0.3f);
    pose.m_DoFArray[39] = 0.5f;
    kinovar::xform root;
    root.t = float4(1.0f, 0.0f, 2.0f, 0.0f);
    root.q = BodyAxisAngle(0.0f, 1.0f, 0.0f, 0.4f);
    kinovar::HumanPose working;
    kinovar::HumanPoseToSkeletonPose(human, pose, nullptr, root, working, *body.local, *body.global);

    // The skeleton root carries the scaled pose root under root, and the
    // body of the resulting pose sits exactly there.
    kinovar::xform scaled = pose.m_RootX;
    scaled.t = scaled.t * 1.5f;
    const kinovar::xform expectedRoot = kinovar::math::xformMul(root, scaled);
    ExpectBodyNear(expectedRoot.t, body.local->m_X[0].t);
    kinovar::LocalToGlobal(body.rig.skeleton(), *body.local, *body.global);
    const kinovar::xform placed = kinovar::ComputeBodyX(human, *body.global);
    ExpectBodyNear(expectedRoot.t, placed.t, 1e-4f);
    ExpectBodyQuatNear(expectedRoot.q, placed.q, 1e-4f);
    EXPECT_FLOAT_EQ(0.5f, kinovar::RotationToMuscles(body.rig.skeleton(), *body.local, body.rig.Node(15)).z);

    // The left foot's goal is carried from the sole to the ankle: by the
    // foot's length along its x axis.
    kinovar::xform goal = kinovar::math::xformMul(root, kinovar::xform());
    goal.t += kinovar::math::quatRotate(goal.q, float4(-0.1f, 0.0f, 0.0f, 0.0f));
    ExpectBodyNear(goal.t, working.m_GoalArray[0].m_X.t);
    ExpectBodyNear(root.t, working.m_GoalArray[2].m_X.t);
}

TEST(HumanBodyTest, ASecondPoseDrivesTheBonesAndGoalsButNotTheHips)
{
    BodyFixture body;
    kinovar::Human& human = body.rig.human();
    kinovar::HumanPose pose;
    pose.m_DoFArray[39] = 0.5f;
    pose.m_DoFArray[0] = 0.4f; // Spine Front-Back bends the body
    kinovar::HumanPose second = pose;
    second.m_DoFArray[39] = -0.5f;
    second.m_DoFArray[0] = 0.0f;
    second.m_GoalArray[3].m_X.t = float4(0.0f, 2.0f, 0.0f, 0.0f);
    kinovar::HumanPose working;
    kinovar::HumanPoseToSkeletonPose(human, pose, nullptr, kinovar::xform(), working, *body.local, *body.global);
    const kinovar::xform hipsFromPose = body.local->m_X[uint32_t(body.rig.Node(0))];

    kinovar::HumanPoseToSkeletonPose(human, pose, &second, kinovar::xform(), working, *body.local, *body.global);
    EXPECT_EQ(hipsFromPose, body.local->m_X[uint32_t(body.rig.Node(0))]);
    const kinovar::Skeleton& skeleton = body.rig.skeleton();
    EXPECT_NEAR(-0.5f, kinovar::RotationToMuscles(skeleton, *body.local, body.rig.Node(15)).z, 1e-5f);
    EXPECT_NEAR(0.0f, kinovar::RotationToMuscles(skeleton, *body.local, body.rig.Node(7)).z, 1e-5f);
    ExpectBodyNear(float4(0.0f, 2.0f, 0.0f, 0.0f), working.m_GoalArray[3].m_X.t);
}

TEST(HumanBodyTest, WeightlessRigStaysFiniteThroughTheWholeStep)
{
    BodyFixture body;
    kinovar::Human& human = body.rig.human();
    for (float& mass : human.m_HumanBoneMass)
        mass = 0.0f;
    human.m_HasTDoF = true;
    kinovar::HumanPose pose;
    pose.m_TDoFArray[0] = float4(0.1f, 0.0f, 0.0f, 0.0f);
    kinovar::HumanPose working;
    kinovar::HumanPoseToSkeletonPose(human, pose, nullptr, kinovar::xform(), working, *body.local, *body.global);
    for (uint32_t i = 0; i < body.local->m_X.count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(BodyIsFinite(body.local->m_X[i].t) && BodyIsFinite(body.local->m_X[i].q));
    }
}
