// Whole human pose operations: masks, mirror, layers, accumulation and the
// pose read from clip curve values.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Director/Human/HumanPoseOperations.h"

namespace
{
// A pose with distinct values everywhere.
kinovar::HumanPose HumanPoseOpsSample(float seed)
{
    // The fields not set below, among them the root's scale, keep their default values, so two
    // samples with different seeds still agree there.
    kinovar::HumanPose pose;
    // With w fixed at 1 before normalizing, the length is at least 1. No seed can lead to a
    // division by zero, and w stays positive.
    auto quat = [](float a, float b, float c) {
        return kinovar::math::normalize4(kinovar::float4(a, b, c, 1.0f));
    };
    pose.m_RootX.t = kinovar::float4(seed, 2.0f * seed, -seed, 0.0f);
    pose.m_RootX.q = quat(0.1f * seed, 0.2f, -0.3f);
    for (uint32_t k = 0; k < 4; ++k)
    {
        pose.m_GoalArray[k].m_X.t = kinovar::float4(float(k) + seed, 1.0f, -float(k), 0.0f);
        pose.m_GoalArray[k].m_X.q = quat(0.3f, -0.1f * float(k), 0.2f * seed);
        // A weight other than the default 0 lets the tests tell a copied weight from one that was
        // left alone.
        pose.m_GoalArray[k].m_WeightT = 0.5f;
    }
    for (uint32_t j = 0; j < 52; ++j)
        pose.m_DoFArray[j] = std::sin(float(j) + seed);
    // Only the left hand depends on the seed. The right hand holds the same values in every
    // sample, so a blend of two samples shows nothing there.
    for (uint32_t i = 0; i < 20; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = 0.01f * float(i) + seed;
        pose.m_RightHandPose.m_DoFArray[i] = -0.02f * float(i);
    }
    for (uint32_t k = 0; k < 7; ++k)
        pose.m_TDoFArray[k] = kinovar::float4(0.1f * float(k), seed, 0.3f, 0.0f);
    return pose;
}

// Leaves out the scales and the goal weights, so a test that cares about them has to check them
// itself. Quaternions are compared component by component, which means that q and -q count as
// different here.
void ExpectPosesNear(const kinovar::HumanPose& a, const kinovar::HumanPose& b, float tolerance)
{
    auto near4 = [&](const kinovar::float4& x, const kinovar::float4& y) {
        EXPECT_NEAR(x.x, y.x, tolerance);
        EXPECT_NEAR(x.y, y.y, tolerance);
        EXPECT_NEAR(x.z, y.z, tolerance);
        EXPECT_NEAR(x.w, y.w, tolerance);
    };
    near4(a.m_RootX.t, b.m_RootX.t);
    near4(a.m_RootX.q, b.m_RootX.q);
    for (uint32_t k = 0; k < 4; ++k)
    {
        near4(a.m_GoalArray[k].m_X.t, b.m_GoalArray[k].m_X.t);
        near4(a.m_GoalArray[k].m_X.q, b.m_GoalArray[k].m_X.q);
    }
    for (uint32_t j = 0; j < 52; ++j)
        EXPECT_NEAR(a.m_DoFArray[j], b.m_DoFArray[j], tolerance) << j;
    for (uint32_t i = 0; i < 20; ++i)
    {
        EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i], tolerance);
        EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i], tolerance);
    }
    for (uint32_t k = 0; k < 7; ++k)
        near4(a.m_TDoFArray[k], b.m_TDoFArray[k]);
}
}

TEST(HumanPoseOperationsTest, MirrorTwiceGivesThePoseBackAndSwapsSides)
{
    const kinovar::HumanPose original = HumanPoseOpsSample(0.7f);
    kinovar::HumanPose pose = original;
    kinovar::MirrorHumanPose(pose);
    // Left and right partners lie a fixed step apart within a limb, 9 between 34 and 43 and 8
    // between 18 and 26. Muscles on the body's middle have no partner: 1 changes sign and 0 stays
    // as it is.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[34], original.m_DoFArray[43]);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[18], original.m_DoFArray[26]);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[1], -original.m_DoFArray[1]);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], original.m_DoFArray[0]);
    // Goals swap in pairs and x changes sign. With seed 0.7 goal 1 has x = 1.7, so goal 0 ends
    // with -1.7.
    EXPECT_FLOAT_EQ(pose.m_GoalArray[0].m_X.t.x, -original.m_GoalArray[1].m_X.t.x);
    EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[3], original.m_RightHandPose.m_DoFArray[3]);
    EXPECT_FLOAT_EQ(pose.m_TDoFArray[3].y, original.m_TDoFArray[4].y);
    kinovar::MirrorHumanPose(pose);
    // The second mirror must also bring back each quaternion's sign, because the comparison does
    // not treat q and -q as equal.
    ExpectPosesNear(original, pose, 1e-5f);
}

TEST(HumanPoseOperationsTest, MaskedCopiesResetTheClearedParts)
{
    const kinovar::HumanPose source = HumanPoseOpsSample(1.0f);
    kinovar::HumanPose full;
    kinovar::CopyHumanPoseMasked(full, source, kinovar::FullHumanPoseMask());
    // Tolerance 0 asks for equal values, since a copy under the full mask has no arithmetic that
    // could round.
    ExpectPosesNear(source, full, 0.0f);
    EXPECT_EQ(full.m_GoalArray[0].m_WeightT, 0.0f) << "weights are never copied";

    kinovar::HumanPoseMask mask = kinovar::FullHumanPoseMask();
    // Bit 0 stands for the root and body muscle j has bit 1 + j, so the next line clears muscle 5.
    // Hands, translation DoFs and goals are addressed from their named first bits.
    mask.Set(0, false);
    mask.Set(1 + 5, false);
    mask.Set(kinovar::kHumanPoseMaskLeftHandBit, false);
    mask.Set(kinovar::kHumanPoseMaskTDoFBit + 2, false);
    mask.Set(kinovar::kHumanPoseMaskGoalBit + 3, false);
    // The destination starts with other values on purpose. A cleared part that reads as zero or
    // identity afterwards was reset by the copy, not merely skipped.
    kinovar::HumanPose out = HumanPoseOpsSample(3.0f);
    kinovar::CopyHumanPoseMasked(out, source, mask);
    EXPECT_EQ(out.m_RootX, kinovar::xform());
    EXPECT_EQ(out.m_DoFArray[5], 0.0f);
    EXPECT_EQ(out.m_DoFArray[6], source.m_DoFArray[6]);
    EXPECT_EQ(out.m_LeftHandPose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(out.m_RightHandPose.m_DoFArray[1], source.m_RightHandPose.m_DoFArray[1]);
    EXPECT_EQ(out.m_TDoFArray[2], kinovar::float4());
    EXPECT_EQ(out.m_GoalArray[3].m_X, kinovar::xform());
    // Goal 2 is the neighbour of the cleared goal 3 and shows that a bit affects its own goal
    // alone.
    EXPECT_EQ(out.m_GoalArray[2].m_X, source.m_GoalArray[2].m_X);

    kinovar::HumanPose applied = source;
    // The in-place form resets the same parts but has no second pose to read, so the weights that
    // came with the pose remain at 0.5.
    kinovar::ApplyHumanPoseMask(applied, mask);
    EXPECT_EQ(applied.m_RootX, kinovar::xform());
    EXPECT_EQ(applied.m_DoFArray[6], source.m_DoFArray[6]);
    EXPECT_EQ(applied.m_GoalArray[0].m_WeightT, 0.5f) << "weights stay";
}

TEST(HumanPoseOperationsTest, SubtractAddAndScale)
{
    const kinovar::HumanPose a = HumanPoseOpsSample(0.4f);
    kinovar::HumanPose diff;
    kinovar::SubtractHumanPose(diff, a, a);
    // A default-constructed pose is the identity: zero translations and muscles, and rotations of
    // (0, 0, 0, 1).
    kinovar::HumanPose identity;
    ExpectPosesNear(identity, diff, 1e-5f);
    // The difference of two equal scales is 1, not 0, as scales combine by factors.
    // ExpectPosesNear does not look at scales, hence the separate check.
    EXPECT_EQ(diff.m_RootX.s, kinovar::float4(1.0f, 1.0f, 1.0f, 1.0f));

    // a - b added back onto b gives a.
    const kinovar::HumanPose b = HumanPoseOpsSample(-0.9f);
    kinovar::SubtractHumanPose(diff, a, b);
    kinovar::HumanPose sum;
    // The base comes first and the difference second. Rotations do not commute, so keep this order
    // in step with the one used in the subtraction.
    kinovar::AddHumanPose(sum, b, diff);
    ExpectPosesNear(a, sum, 1e-5f);

    kinovar::HumanPose scaled;
    // Weight 0 has to give the identity rotation. Multiplying the quaternion's components by 0
    // would leave a zero quaternion, which is no rotation at all.
    kinovar::ScaleHumanPose(scaled, a, 0.0f);
    ExpectPosesNear(identity, scaled, 1e-6f);
}

TEST(HumanPoseOperationsTest, LayersBlendOnlyPositiveWeightsAndCopyAtFull)
{
    const kinovar::HumanPose input = HumanPoseOpsSample(2.0f);
    const kinovar::HumanPose base = HumanPoseOpsSample(-1.0f);
    kinovar::HumanPoseMask mask = kinovar::FullHumanPoseMask();
    // Bit 1 is body muscle 0, which must therefore keep the base's value in the blends below.
    mask.Set(1, false);
    // NaN fails every ordered comparison, so a test for w > 0 turns it away, while an early return
    // on w <= 0 would let it through and spread NaN over the pose.
    for (float w : {0.0f, -1.0f, std::nanf("")})
    {
        kinovar::HumanPose out = base;
        kinovar::BlendHumanPoseLayer(out, input, mask, w);
        kinovar::AddHumanPoseLayer(out, input, mask, w);
        ExpectPosesNear(base, out, 0.0f);
    }
    kinovar::HumanPose out = base;
    // A weight above 1 acts as a full copy and does not extrapolate. Root x becomes exactly 2,
    // where blending on with 1.5 would give -1 + 1.5 * 3 = 3.5.
    kinovar::BlendHumanPoseLayer(out, input, mask, 1.5f);
    EXPECT_EQ(out.m_RootX, input.m_RootX);
    EXPECT_EQ(out.m_DoFArray[1], input.m_DoFArray[1]);
    EXPECT_EQ(out.m_DoFArray[0], base.m_DoFArray[0]) << "bit 1 clear";

    out = base;
    // At a partial weight the layer moves from the base towards the input. Root x goes from -1 to
    // -1 + 0.25 * 3 = -0.25.
    kinovar::BlendHumanPoseLayer(out, input, mask, 0.25f);
    EXPECT_FLOAT_EQ(out.m_DoFArray[3], 0.75f * base.m_DoFArray[3] + 0.25f * input.m_DoFArray[3]);
    EXPECT_FLOAT_EQ(out.m_RootX.t.x, base.m_RootX.t.x + 0.25f * (input.m_RootX.t.x - base.m_RootX.t.x));

    out = base;
    // An additive layer keeps the whole base and puts the weighted input on top, so the base's
    // share is not reduced as it is in a blend.
    kinovar::AddHumanPoseLayer(out, input, mask, 0.5f);
    EXPECT_FLOAT_EQ(out.m_DoFArray[3], base.m_DoFArray[3] + 0.5f * input.m_DoFArray[3]);
    EXPECT_EQ(out.m_RootX.s, base.m_RootX.s);
}

TEST(HumanPoseOperationsTest, AccumulationFillsTheMissingWeightWithIdentity)
{
    const kinovar::HumanPose input = HumanPoseOpsSample(0.5f);
    // Starts from unrelated values, so anything ZeroHumanPose missed would show up in the sums.
    kinovar::HumanPose sum = HumanPoseOpsSample(9.0f);
    kinovar::ZeroHumanPose(sum);
    // Rotations are cleared to four zeros and not to the identity, because an identity left in the
    // sum would act as an extra input with weight 1.
    EXPECT_EQ(sum.m_RootX.q, kinovar::float4());
    kinovar::HumanPose flipped = input;
    // The negated quaternion is the same rotation. Added as it stands, 0.5 * q - 0.5 * q would
    // cancel to zero, so the accumulation has to align signs first.
    flipped.m_RootX.q = -input.m_RootX.q;
    kinovar::AccumulateHumanPose(sum, input, 0.5f);
    kinovar::AccumulateHumanPose(sum, flipped, 0.5f);
    kinovar::FinishHumanPoseAccumulation(sum, 1.0f);
    EXPECT_NEAR(sum.m_RootX.q.x, input.m_RootX.q.x, 1e-5f) << "q and -q add up, total 1 only normalizes";
    EXPECT_NEAR(sum.m_DoFArray[7], input.m_DoFArray[7], 1e-6f);

    kinovar::ZeroHumanPose(sum);
    kinovar::AccumulateHumanPose(sum, input, 0.25f);
    // The weights reach only 0.25, and the missing 0.75 is filled with the identity, which for a
    // rotation means 0.75 added to w before normalizing.
    kinovar::FinishHumanPoseAccumulation(sum, 0.25f);
    const kinovar::float4 expected =
        kinovar::math::normalize4(input.m_RootX.q * 0.25f + kinovar::float4(0.0f, 0.0f, 0.0f, 0.75f));
    EXPECT_NEAR(sum.m_RootX.q.w, expected.w, 1e-5f);
    // The identity's muscles are 0, so the fill adds nothing to them. Muscle 7 is sin(7.5), about
    // 0.938, and ends near 0.235.
    EXPECT_NEAR(sum.m_DoFArray[7], 0.25f * input.m_DoFArray[7], 1e-6f) << "not divided by the total";
}

TEST(HumanPoseOperationsTest, PoseFromCurveValuesDefaultsMissingCurves)
{
    // m_IndexArray gives, for each human curve, its position in the values. Curves that get no
    // index below count as missing.
    kinovar::ClipMuscleConstant constant;
    const float values[] = {0.5f, 0.25f, 3.0f, 7.0f};
    // The slots follow from the sizes: body muscles start at 42, the left hand at 42 + 52 = 94,
    // and the translation DoFs at 94 + 20 + 20 = 134.
    constant.m_IndexArray[7] = 0;    // RootT.x
    constant.m_IndexArray[42] = 1;   // first body muscle
    constant.m_IndexArray[94] = 2;   // first left finger muscle
    constant.m_IndexArray[134] = 3;  // first translation DoF x
    // Index 99 is not below the count of 4, so the curve must be treated as missing instead of
    // being read from beyond the array. Muscle 1 then reads 0.
    constant.m_IndexArray[43] = 99;  // past the values
    // The pose starts filled, which proves that missing curves are overwritten with defaults and
    // do not keep old values.
    kinovar::HumanPose pose = HumanPoseOpsSample(4.0f);
    kinovar::HumanPoseFromCurveValues(constant, values, 4, pose);
    EXPECT_EQ(pose.m_RootX.t, kinovar::float4(0.5f, 0.0f, 0.0f, 0.0f));
    // A missing rotation defaults to w = 1. Four zeros would not be a valid rotation.
    EXPECT_EQ(pose.m_RootX.q, kinovar::float4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(pose.m_GoalArray[2].m_X.q, kinovar::float4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(pose.m_DoFArray[0], 0.25f);
    EXPECT_EQ(pose.m_DoFArray[1], 0.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[0], 3.0f);
    EXPECT_EQ(pose.m_TDoFArray[0], kinovar::float4(7.0f, 0.0f, 0.0f, 0.0f));

    // From a delta the pose takes the first number, the start. The 9 in second place must not
    // appear anywhere.
    const kinovar::ValueDelta deltas[] = {{2.0f, 9.0f}, {1.0f, 9.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    kinovar::HumanPoseFromCurveValues(constant, deltas, 4, pose);
    EXPECT_EQ(pose.m_RootX.t.x, 2.0f);

    // An additive clip's reference: its stored reference values, else the
    // starts of its deltas.
    kinovar::memory::ChainedAllocator blocks(4096);
    kinovar::ResizeBlobArray(constant.m_ValueArrayDelta, 4, &blocks);
    for (uint32_t i = 0; i < 4; ++i)
        constant.m_ValueArrayDelta[i] = deltas[i];
    // The reference array is still empty here, so the deltas' starts are used and root x is 2.
    kinovar::HumanPoseFromReference(constant, pose);
    EXPECT_EQ(pose.m_RootX.t.x, 2.0f);
    kinovar::ResizeBlobArray(constant.m_ValueArrayReferencePose, 4, &blocks);
    for (uint32_t i = 0; i < 4; ++i)
        constant.m_ValueArrayReferencePose[i] = values[i];
    // Once reference values exist they win over the deltas, and root x changes from 2 to 0.5.
    kinovar::HumanPoseFromReference(constant, pose);
    EXPECT_EQ(pose.m_RootX.t.x, 0.5f);
    EXPECT_EQ(pose.m_DoFArray[0], 0.25f);
}
