// Value arrays, masks and weights: parts by type, defaults, the copies, the
// mask operations, value lookups and the attribute table; and their blends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/AnimationAttributes.h"
#include "Runtime/Director/Memory/ValueArrayBlend.h"
#include "Runtime/Director/Memory/ValueArrays.h"
#include "Runtime/Utilities/Crc32.h"

using kinovar::float4;
using kinovar::ValueArray;
using kinovar::ValueArrayConstant;
using kinovar::ValueArrayMask;

namespace
{
// A value table of the given types (IDs 100 + position, indices by type).
class ValueTable
{
public:
    // The constant is created in the body because m_Allocator is declared after it, so an
    // initializer for it would run before the allocator exists.
    explicit ValueTable(std::vector<uint32_t> types) : m_Allocator(kMemAnimation)
    {
        constant = kinovar::CreateValueArrayConstant(kinovar::kValueNoType, uint32_t(types.size()), m_Allocator);
        // One running index per type. Bool, trigger, float gives 0, 1, 0, since a trigger takes
        // its number from the bool counter. Type numbers of 16 and above get index 0 instead of
        // reaching past the array.
        uint32_t next[16] = {};
        for (uint32_t i = 0; i < types.size(); ++i)
        {
            const uint32_t part = types[i] == kinovar::kValueTrigger ? kinovar::kValueBool : types[i];
            constant->m_ValueArray[i] = {100 + i, 0, types[i], part < 16 ? next[part]++ : 0};
        }
    }
    ~ValueTable()
    {
        for (ValueArray* values : m_Values)
            kinovar::DestroyValueArray(values, m_Allocator);
        for (ValueArrayMask* mask : m_Masks)
            kinovar::DestroyValueArrayMask(mask, m_Allocator);
        for (kinovar::ValueArrayWeight* weights : m_Weights)
            kinovar::DestroyValueArrayWeight(weights, m_Allocator);
        kinovar::DestroyValueArrayConstant(constant, m_Allocator);
    }
    // The vector keeps pointers, so a reference handed out earlier stays valid when later calls
    // make it grow. The arrays live until the table is destroyed.
    ValueArray& Values() { return *m_Values.emplace_back(kinovar::CreateValueArray(*constant, m_Allocator)); }
    ValueArrayMask& Mask(bool flag = false)
    {
        ValueArrayMask& mask = *m_Masks.emplace_back(kinovar::CreateValueArrayMask(*constant, m_Allocator));
        kinovar::FillValueArrayMask(mask, flag);
        return mask;
    }
    kinovar::ValueArrayWeight& Weights() { return *m_Weights.emplace_back(kinovar::CreateValueArrayWeight(*constant, m_Allocator)); }

    ValueArrayConstant* constant;

private:
    kinovar::memory::KinovarAllocator m_Allocator;
    std::vector<ValueArray*> m_Values;
    std::vector<ValueArrayMask*> m_Masks;
    std::vector<kinovar::ValueArrayWeight*> m_Weights;
};

void ExpectNear4(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// The same rotation whatever the sign.
void ExpectSameRotation(const float4& actual, const float4& expected)
{
    // For unit quaternions the dot product is 1 when they are equal and -1 when one is the other
    // negated, so its magnitude covers both. Both arguments need unit length for this to mean the
    // same rotation.
    EXPECT_NEAR(std::fabs(kinovar::math::dot(actual, expected)), 1.0f, 1e-5f);
}
}

TEST(ValueArray, PartsFollowTheTypesAndStartAtTheirDefaults)
{
    // Types 2, 5 and kValueNoType must add nothing to the counts checked below: two bools from the
    // bool and the trigger, and one float and one int.
    ValueTable table({kinovar::kValueBool, kinovar::kValueTrigger, kinovar::kValueFloat, kinovar::kValueInt,
                      kinovar::kValuePosition, kinovar::kValueRotation, kinovar::kValueScale, 2, 5, kinovar::kValueNoType});
    ValueArray& values = table.Values();
    EXPECT_EQ(values.m_BoolValues.count, 2u) << "bools and triggers share one part";
    EXPECT_EQ(values.m_FloatValues.count + values.m_IntValues.count, 2u);
    EXPECT_EQ(values.m_PositionValues[0], float4(0, 0, 0, 0));
    EXPECT_EQ(values.m_QuaternionValues[0], float4(0, 0, 0, 1));
    EXPECT_EQ(values.m_ScaleValues[0], float4(1, 1, 1, 1));
    for (const ValueArrayMask* mask : {&table.Mask()})
    {
        EXPECT_EQ(mask->m_BoolValues.count, 0u) << "no bool flags";
        EXPECT_EQ(mask->m_FloatValues.count, 1u);
    }
    EXPECT_EQ(table.Weights().m_BoolValues.count, 0u);
    EXPECT_EQ(table.Weights().m_QuaternionValues[0], 0.0f);
}

TEST(ValueArray, CopiesTakeTheCommonPrefixTheMaskedAndTheMappedValues)
{
    ValueTable three({1, 1, 1, 4}), five({1, 1, 1, 1, 1, 4});
    ValueArray& small = three.Values();
    ValueArray& large = five.Values();
    for (uint32_t i = 0; i < 5; ++i)
        large.m_FloatValues[i] = float(i + 1);
    large.m_BoolValues[0] = true;
    // Three floats against five: the copy stops at the shorter part, so 1, 2 and 3 arrive and the
    // last two of the source are ignored. Bools are copied here too, unlike in the masked copy.
    kinovar::CopyValueArray(large, small);
    EXPECT_EQ(std::vector<float>(small.m_FloatValues.begin(), small.m_FloatValues.end()), (std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(small.m_BoolValues[0]);

    // Masked: floats where flagged, bools never.
    ValueArray& masked = five.Values();
    ValueArrayMask& mask = five.Mask();
    mask.m_FloatValues[1] = true;
    large.m_BoolValues[0] = true;
    kinovar::CopyValueArrayMasked(large, masked, mask);
    EXPECT_EQ(masked.m_FloatValues[1], 2.0f);
    EXPECT_EQ(masked.m_FloatValues[2], 0.0f);
    EXPECT_FALSE(masked.m_BoolValues[0]) << "bools are left";

    // Mapped: -1 and a type mismatch leave the target.
    ValueTable source({1, 3, 6}), target({1, 1, 3});
    ValueArray& from = source.Values();
    ValueArray& to = target.Values();
    from.m_FloatValues[0] = 7.0f;
    from.m_IntValues[0] = 9;
    // One entry per target value, naming the source value to read: the first float is left alone,
    // the second takes source 0 (7) and the int takes source 1 (9).
    const int32_t byTarget[3] = {-1, 0, 1};
    kinovar::CopyValueArrayByTargetMap(*source.constant, from, *target.constant, to, byTarget);
    EXPECT_EQ(to.m_FloatValues[0], 0.0f) << "map entry -1";
    EXPECT_EQ(to.m_FloatValues[1], 7.0f);
    EXPECT_EQ(to.m_IntValues[0], 9);
    ValueArray& other = target.Values();
    // One entry per source value, naming the target to write: the float goes to target 1, while
    // the int is sent to a float and the position to an int, so those two are skipped and both
    // targets keep 0.
    const int32_t bySource[3] = {1, 0, 2};
    kinovar::CopyValueArrayBySourceMap(*source.constant, from, *target.constant, other, bySource);
    EXPECT_EQ(other.m_FloatValues[1], 7.0f);
    EXPECT_EQ(other.m_FloatValues[0], 0.0f) << "an int entry never fills a float";
    EXPECT_EQ(other.m_IntValues[0], 0) << "a position never fills an int";
}

TEST(ValueArray, MaskOperationsAndLookups)
{
    ValueTable table({1, 1, 3, 7});
    ValueArrayMask& mask = table.Mask();
    mask.m_FloatValues[0] = true;
    mask.m_QuaternionValues[0] = true;
    ValueArrayMask& copy = table.Mask();
    kinovar::CopyValueArrayMask(copy, mask);
    kinovar::InvertValueArrayMask(copy);
    kinovar::InvertValueArrayMask(copy);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(copy.m_FloatValues[i], mask.m_FloatValues[i]) << "inverted twice";
    ValueArrayMask& all = table.Mask(true);
    // Before the AND, this mask has float 0 off, float 1 and the rotation on; the other has float
    // 0 and the rotation on. Of the flags checked, the rotation alone is set in both and survives.
    all.m_FloatValues[0] = false;
    kinovar::AndValueArrayMask(all, mask);
    EXPECT_FALSE(all.m_FloatValues[0]);
    EXPECT_FALSE(all.m_FloatValues[1]);
    EXPECT_TRUE(all.m_QuaternionValues[0]);
    kinovar::ClearValueArrayMask(all);
    EXPECT_FALSE(all.m_QuaternionValues[0]);

    EXPECT_EQ(kinovar::FindValueIndex(static_cast<const ValueArrayConstant*>(nullptr), 100), -1);
    ValueTable empty({});
    EXPECT_EQ(kinovar::FindValueIndex(empty.constant, 100), -1);
    // IDs run from 100 to 103 by position, so this makes entries 1 and 3 share 101, and the lookup
    // must return the lower index.
    table.constant->m_ValueArray[3].m_ID = 101;
    EXPECT_EQ(kinovar::FindValueIndex(table.constant, 101), 1) << "the first entry with the ID";

    EXPECT_EQ(kinovar::GetAnimationAttributeID(43), 2105523844u);
    // The ID is the CRC-32 of the attribute name without its terminator, hence the length 13. The
    // literal above pins the value itself, so a change to the hash shows up even if both sides of
    // this line move together.
    EXPECT_EQ(kinovar::GetAnimationAttributeID(43), ComputeCrc32("GravityWeight", 13));
    EXPECT_STREQ(kinovar::GetAnimationAttributeTable()[102].name, "DynamicCurve");
    EXPECT_EQ(kinovar::GetAnimationAttributeID(92), ComputeCrc32("PositionX", 9));
}

// Fills and inversions go over a created mask's parts as one run, a word at
// a time and then by halves: parts of 9, 3, 2, 1 and 2 flags take every
// width, and each flag is reached once.
TEST(ValueArray, MaskFillsAndInversionsReachEveryFlag)
{
    std::vector<uint32_t> types(9, kinovar::kValueFloat);
    for (auto [type, count] : {std::pair{kinovar::kValueInt, 3}, std::pair{kinovar::kValuePosition, 2},
                               std::pair{kinovar::kValueRotation, 1}, std::pair{kinovar::kValueScale, 2}})
        types.insert(types.end(), size_t(count), uint32_t(type));
    ValueTable table(types);
    ValueArrayMask& mask = table.Mask(true);
    // The parts are walked in this order with one running number: ints 0 to 2, floats 3 to 11,
    // positions 12 and 13, the rotation 14, scales 15 and 16.
    std::vector<kinovar::BlobArray<bool>*> parts = {&mask.m_IntValues, &mask.m_FloatValues, &mask.m_PositionValues,
                                                    &mask.m_QuaternionValues, &mask.m_ScaleValues};
    uint32_t n = 0;
    for (kinovar::BlobArray<bool>* part : parts)
        for (uint32_t i = 0; i < part->count; ++i, ++n)
        {
            // Checks the fill, then replaces the flag by a pattern with one in three set (0, 3, 6,
            // 9, 12, 15), so an inversion that skips a flag or reaches it twice is seen.
            ASSERT_TRUE((*part)[i]) << n;
            (*part)[i] = n % 3 == 0;
        }
    // Guards the loops: a part that came out empty would otherwise pass with nothing checked.
    ASSERT_EQ(n, 17u);
    kinovar::InvertValueArrayMask(mask);
    n = 0;
    for (kinovar::BlobArray<bool>* part : parts)
        for (uint32_t i = 0; i < part->count; ++i, ++n)
            EXPECT_EQ((*part)[i], n % 3 != 0) << n;
    kinovar::ClearValueArrayMask(mask);
    for (kinovar::BlobArray<bool>* part : parts)
        for (uint32_t i = 0; i < part->count; ++i)
            EXPECT_FALSE((*part)[i]);
}

TEST(ValueArrayDeathTest, AnIndexPastItsPartIsAsserted)
{
    ValueTable source({1}), target({1});
    // The float part holds one value, so index 4 lies past its end. Death is expected in debug
    // builds only; elsewhere EXPECT_DEBUG_DEATH just runs the statement.
    source.constant->m_ValueArray[0].m_Index = 4;
    ValueArray& from = source.Values();
    ValueArray& to = target.Values();
    const int32_t map[1] = {0};
    EXPECT_DEBUG_DEATH(kinovar::CopyValueArrayByTargetMap(*source.constant, from, *target.constant, to, map),
                       "a value index past its part");
}

namespace
{
// Tables of one position, one quaternion, one scale, one float and one int.
class BlendFixture : public ::testing::Test
{
protected:
    // These defaults differ from what a new array holds, except the rotation, which stays the
    // identity, so a test can tell a default from an untouched value. None of the inputs uses the
    // int 11.
    BlendFixture() : table({6, 7, 8, 1, 3}), defaults(table.Values())
    {
        defaults.m_PositionValues[0] = float4(1, 2, 3, 0);
        defaults.m_ScaleValues[0] = float4(1, 2, 3, 0);
        defaults.m_FloatValues[0] = 1.0f;
        defaults.m_IntValues[0] = 11;
    }
    // Each call makes a new array, so several inputs can be in use at once. Scale repeats the
    // position, which is why both are expected to come out the same.
    ValueArray& Input(const float4& position, const float4& rotation, float value, int32_t integer)
    {
        ValueArray& input = table.Values();
        input.m_PositionValues[0] = position;
        input.m_QuaternionValues[0] = rotation;
        input.m_ScaleValues[0] = position;
        input.m_FloatValues[0] = value;
        input.m_IntValues[0] = integer;
        return input;
    }

    // Must stay declared before defaults, whose initializer calls table.Values().
    ValueTable table;
    ValueArray& defaults;
};
}

TEST_F(BlendFixture, AccumulationCompletesWithDefaultsAndAlignsRotations)
{
    const float4 p(5, 5, 5, 0);
    const float4 q = kinovar::math::normalize4(float4(0.1f, 0.7f, 0.1f, 0.7f));
    ValueArray& sum = table.Values();
    kinovar::ValueArrayWeight& weights = table.Weights();
    ValueArrayMask& written = table.Mask();
    ValueArrayMask& all = table.Mask(true);
    // The two positions sum to 0.25 * 5 + 0.25 * 5 = 2.5 at a total weight of 0.5; finishing adds
    // the missing 0.5 of the default (1, 2, 3), giving (3, 3.5, 4). The float goes the same way:
    // 2.5 + 0.5 * 1 = 3.
    kinovar::AccumulateValueArray(sum, weights, written, Input(p, q, 5.0f, 1), all, 0.25f);
    kinovar::AccumulateValueArray(sum, weights, written, Input(p, -q, 5.0f, 2), all, 0.25f);
    kinovar::FinishValueArrayAccumulation(sum, written, weights, &defaults);
    ExpectNear4(sum.m_PositionValues[0], float4(3, 3.5f, 4, 0));
    ExpectNear4(sum.m_ScaleValues[0], float4(3, 3.5f, 4, 0));
    EXPECT_FLOAT_EQ(sum.m_FloatValues[0], 3.0f);
    EXPECT_EQ(sum.m_IntValues[0], 1) << "of equal weights the first input";
    // q, then -q aligned to it, then the identity default: normalized.
    ExpectNear4(sum.m_QuaternionValues[0], kinovar::math::normalize4(0.5f * q + float4(0, 0, 0, 0.5f)));

    // q and -q alone at equal weights give q.
    ValueArray& rotations = table.Values();
    ValueArrayMask& rotationsWritten = table.Mask();
    kinovar::AccumulateValueArray(rotations, weights, rotationsWritten, Input(p, q, 0, 3), all, 0.5f);
    kinovar::AccumulateValueArray(rotations, weights, rotationsWritten, Input(p, -q, 0, 4), all, 0.5f);
    kinovar::AccumulateValueArray(rotations, weights, rotationsWritten, Input(p, q, 0, 5), all, 0.75f);
    // With -q aligned, the rotations add up to 1.75 q, and finishing brings that to unit length
    // even though no defaults are passed.
    kinovar::FinishValueArrayAccumulation(rotations, rotationsWritten, weights, nullptr);
    ExpectNear4(rotations.m_QuaternionValues[0], q);
    EXPECT_EQ(rotations.m_IntValues[0], 5) << "the input of the largest weight";

    // Nothing written: flags and contents stay.
    ValueArray& untouched = table.Values();
    ValueArrayMask& none = table.Mask();
    untouched.m_FloatValues[0] = 42.0f;
    // The mask is empty though the weight is full: no value counts as written, so finishing does
    // not add the defaults either and 42 stays.
    kinovar::AccumulateValueArray(untouched, weights, none, Input(p, q, 1, 1), table.Mask(), 1.0f);
    kinovar::FinishValueArrayAccumulation(untouched, none, weights, &defaults);
    EXPECT_EQ(untouched.m_FloatValues[0], 42.0f);
    EXPECT_FALSE(none.m_FloatValues[0]);
}

TEST_F(BlendFixture, LayersOverrideOrAddOverTheValuesBelow)
{
    const float4 q = kinovar::math::normalize4(float4(0.3f, 0.2f, 0.1f, 0.9f));
    struct Case
    {
        float weight;
        bool additive;
        int32_t expectedInt;
    };
    // Ints cannot be mixed, so an override takes the layer's int only above one half: 7 at 0.5, 8
    // at 0.51. The additive cases here keep the int below.
    for (const Case& c : {Case{0.5f, false, 7}, Case{0.51f, false, 8}, Case{0.5f, true, 7}, Case{0.0f, true, 7}})
    {
        SCOPED_TRACE(testing::Message() << c.weight << (c.additive ? " additive" : " override"));
        ValueArray& below = Input(float4(2, 2, 2, 0), q, 2.0f, 7);
        ValueArray& layer = Input(float4(4, 0, 0, 0), kinovar::math::quatIdentity(), 4.0f, 8);
        ValueArrayMask& notWritten = table.Mask(false);
        kinovar::BlendValueArrayLayer(defaults, layer, table.Mask(true), c.additive, below, notWritten, c.weight);
        EXPECT_EQ(below.m_IntValues[0], c.expectedInt);
        if (c.additive && c.weight == 0.0f)
        {
            EXPECT_EQ(below.m_FloatValues[0], 2.0f);
            ExpectNear4(below.m_PositionValues[0], float4(2, 2, 2, 0));
            ExpectSameRotation(below.m_QuaternionValues[0], q);
        }
        EXPECT_EQ(notWritten.m_FloatValues[0], false);
    }
    // A value no layer wrote is based on the default, and one the layer does
    // not write keeps its flag.
    ValueArray& values = table.Values();
    // With every flag set, the zeros in the new array are ignored: the position goes from the
    // default (1, 2, 3) half way to (3, 4, 5), giving (2, 3, 4), where starting from zero would
    // give (1.5, 2, 2.5).
    ValueArrayMask& notWritten = table.Mask(true);
    ValueArrayMask& layerMask = table.Mask(true);
    layerMask.m_ScaleValues[0] = false;
    kinovar::BlendValueArrayLayer(defaults, Input(float4(3, 4, 5, 0), q, 3.0f, 9), layerMask, false, values, notWritten,
                                  0.5f);
    ExpectNear4(values.m_PositionValues[0], float4(2, 3, 4, 0));
    EXPECT_EQ(values.m_IntValues[0], 11) << "at 0.5 the value below, here the default";
    EXPECT_TRUE(notWritten.m_ScaleValues[0]);
}

TEST_F(BlendFixture, ReferencesSubtractAndLoopsBlendFromNothing)
{
    const float4 q = kinovar::math::normalize4(float4(0.3f, -0.2f, 0.1f, 0.9f));
    ValueArray& values = Input(float4(1, 2, 3, 0), q, 2.0f, 3);
    ValueArray& reference = Input(float4(1, 2, 3, 0), q, 2.0f, 4);
    ValueArray& unchanged = Input(float4(1, 2, 3, 0), q, 2.0f, 3);
    ValueArrayMask& all = table.Mask(true);
    // The same array is both the second and the third argument, and the last argument is 0, so the
    // nines must not show in the result.
    kinovar::ApplyValueArrayLoopBlend(Input(float4(9, 9, 9, 0), -q, 9, 9), unchanged, unchanged, all, 0.0f);
    ExpectNear4(unchanged.m_PositionValues[0], float4(1, 2, 3, 0));
    ExpectSameRotation(unchanged.m_QuaternionValues[0], q);
    EXPECT_EQ(unchanged.m_FloatValues[0], 2.0f);

    // Equal values leave zero, and a rotation taken against itself leaves the identity. The ints
    // differ, 3 against 4, so a subtraction would show as -1.
    kinovar::SubtractValueArrayReference(reference, values, all);
    EXPECT_EQ(values.m_PositionValues[0], float4(0, 0, 0, 0));
    EXPECT_EQ(values.m_FloatValues[0], 0.0f);
    ExpectNear4(values.m_QuaternionValues[0], float4(0, 0, 0, 1));
    EXPECT_EQ(values.m_IntValues[0], 3) << "ints are not changed";
}

// Floats are blended four at a time and the rest one by one: every lane of
// a run of seven follows its own flags and weight as a single float would.
TEST(ValueArrayBlend, FloatRunsFollowEachValuesFlagsAndWeight)
{
    constexpr uint32_t kCount = 7;
    ValueTable table(std::vector<uint32_t>(kCount, kinovar::kValueFloat));
    ValueArray& defaults = table.Values();
    ValueArray& layer = table.Values();
    // Together with the flags below, three pairings occur, each both in the first four values and
    // in the last three: written over a missing base, written over a present one, and not written
    // over a missing one.
    const bool layerWrites[kCount] = {true, false, true, true, false, true, true};
    const bool belowUnwritten[kCount] = {true, true, false, false, true, false, true};
    ValueArrayMask& layerMask = table.Mask();
    for (uint32_t i = 0; i < kCount; ++i)
    {
        defaults.m_FloatValues[i] = 100.0f + float(i);
        layer.m_FloatValues[i] = 10.0f + float(i);
        layerMask.m_FloatValues[i] = layerWrites[i];
    }
    for (const auto& [weight, additive] : {std::pair{0.25f, false}, std::pair{1.0f, false}, std::pair{0.5f, true}})
    {
        SCOPED_TRACE(testing::Message() << weight << (additive ? " additive" : " override"));
        ValueArray& values = table.Values();
        ValueArrayMask& notWritten = table.Mask();
        for (uint32_t i = 0; i < kCount; ++i)
        {
            values.m_FloatValues[i] = float(i);
            notWritten.m_FloatValues[i] = belowUnwritten[i];
        }
        kinovar::BlendValueArrayLayer(defaults, layer, layerMask, additive, values, notWritten, weight);
        for (uint32_t i = 0; i < kCount; ++i)
        {
            // At 0.25, float 0 starts from its default, 100 + 0.25 * (10 - 100) = 77.5, and float
            // 2 from the value below, 2 + 0.25 * (12 - 2) = 4.5. Added at 0.5 they give 105 and 8.
            const float base = belowUnwritten[i] ? 100.0f + float(i) : float(i);
            const float top = 10.0f + float(i);
            // A value the layer does not write keeps what it held, even where it is flagged as
            // unwritten: the default is not filled in.
            const float expected = !layerWrites[i] ? float(i)
                                   : additive      ? base + weight * top
                                   : weight < 1.0f ? base + weight * (top - base)
                                                   : top;
            EXPECT_EQ(values.m_FloatValues[i], expected) << "float " << i;
            EXPECT_EQ(notWritten.m_FloatValues[i], belowUnwritten[i] && !layerWrites[i]) << "float " << i;
        }
    }

    // Completion: a written value of weight below 1 gains the rest of the
    // default, the others stay as summed.
    ValueArray& sum = table.Values();
    ValueArrayMask& written = table.Mask();
    kinovar::ValueArrayWeight& weights = table.Weights();
    // Float 0 gains 0.75 * 100 and ends at 75; float 2 gains 0.5 * 102 and ends at 53. Float 3, at
    // 1.5, is not scaled back, and float 4, at 0 but not written, stays 4.
    const float summed[kCount] = {0.25f, 1.0f, 0.5f, 1.5f, 0.0f, 0.75f, 0.3f};
    for (uint32_t i = 0; i < kCount; ++i)
    {
        sum.m_FloatValues[i] = float(i);
        weights.m_FloatValues[i] = summed[i];
        written.m_FloatValues[i] = layerWrites[i];
    }
    kinovar::FinishValueArrayAccumulation(sum, written, weights, &defaults);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        const float expected =
            layerWrites[i] && summed[i] < 1.0f ? float(i) + (1.0f - summed[i]) * (100.0f + float(i)) : float(i);
        EXPECT_EQ(sum.m_FloatValues[i], expected) << "float " << i;
    }
}
