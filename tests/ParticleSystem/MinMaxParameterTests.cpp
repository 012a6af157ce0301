/*
 * Checks curves and gradients that blend between a minimum and a maximum, on their own and after
 * being stored. A curve is evaluated from its keys or from fast forms made by RebuildOptimized,
 * and most curve tests compare the two or work out the expected value by hand. The fast forms
 * belong to the mode and keys at the time of the rebuild; a read rebuilds them, while a change of
 * mode does not. The storage tests send one record through three kinds of reading and compare the
 * bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    // A new curve already has keys of its own, so they are erased first; otherwise the new ones
    // would only be mixed in.
    curve.EraseKeys(0, curve.GetKeyCount());
    for (const Keyframe& key : keys)
        curve.AddKey(key);
}

// The slopes default to 0. Two such keys, 0 at time 0 and 1 at time 1, therefore give the smooth
// step 3t^2 - 2t^3 and not a straight line, which many expected values below rely on.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Both parameters in one stored record, as a module holds them.
struct StoredParameters
{
    MinMaxCurve curve;
    MinMaxGradient gradient;
    static const char* GetTypeString() { return "StoredParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "gradient");
    }
};

enum class Kind
{
    kBinary,
    kSwapped,
    kVersioned
};

// Reads the same bytes in one of three ways. The first two also check that the reader consumed the
// whole stream, so a missing or extra field fails even if the values look right.
void ReadKind(const std::vector<uint8_t>& bytes, const TypeTree& tree, StoredParameters& out, Kind kind)
{
    if (kind == Kind::kBinary)
        EXPECT_EQ(bytes.size(), ReadBytes<BinaryRead>(bytes, out));
    else if (kind == Kind::kSwapped)
    {
        // Swapped in a copy, because the caller goes on using the original bytes. The type tree is
        // needed to know the width of each value to swap.
        std::vector<uint8_t> swapped = bytes;
        EXPECT_EQ(bytes.size(), SwapStreamByTree(swapped, tree.Root(), 0));
        EXPECT_EQ(bytes.size(), ReadBytes<BinaryReadSwapped>(swapped, out));
    }
    else
        ReadVersioned(bytes, tree, out, "Test");
}
} // namespace

TEST(MinMaxCurve, TheDefaultIsOneEverywhere)
{
    const MinMaxCurve curve;
    EXPECT_FALSE(curve.IsOptimized());
    // Times outside 0 to 1 are included, and r makes no difference while there is only one value.
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 7.0f})
        for (float r : {0.0f, 0.5f, 1.0f})
            EXPECT_EQ(1.0f, curve.Evaluate(t, r));
}

TEST(MinMaxCurve, EachModeEvaluatesAsItsTableSays)
{
    MinMaxCurve twoConstants;
    // This mode uses only the first key of each curve. The later keys hold 9 so that reading them
    // by mistake would show. With the scalar 0.5 the ends are 1 and 2, and r = 0.5 gives 1.5.
    SetKeys(twoConstants.GetMinCurve(), {Key(0, 2), Key(0.5f, 9), Key(1, 9)});
    SetKeys(twoConstants.GetMaxCurve(), {Key(0, 4)});
    twoConstants.SetScalar(0.5f);
    twoConstants.SetMinMaxState(kMMCTwoConstants);
    twoConstants.RebuildOptimized();

    MinMaxCurve ramp;
    // At t = 0.25 the smooth step is 0.1875 - 0.03125 = 0.15625, and the scalar 2 makes it 0.3125,
    // as the table below expects.
    SetKeys(ramp.GetMaxCurve(), {Key(0, 0), Key(1, 1)});
    ramp.SetScalar(2.0f);
    ramp.SetMinMaxState(kMMCCurve);
    EXPECT_TRUE(ramp.RebuildOptimized());

    MinMaxCurve fourKeys = ramp;
    // Too many keys for a fast form. The curve below has only two, but the first is not at time 0,
    // which rules it out as well.
    SetKeys(fourKeys.GetMaxCurve(), {Key(0, 0), Key(0.3f, 1, 2, 2), Key(0.6f, 0.2f), Key(1, 1)});
    EXPECT_FALSE(fourKeys.RebuildOptimized());
    MinMaxCurve lateStart = ramp;
    SetKeys(lateStart.GetMaxCurve(), {Key(0.01f, 0), Key(1, 1)});
    EXPECT_FALSE(lateStart.RebuildOptimized());

    struct Case
    {
        const MinMaxCurve* curve;
        float t, r, expected;
    } cases[] = {
        {&twoConstants, 0.9f, 0.0f, 1.0f},
        {&twoConstants, 0.1f, 1.0f, 2.0f},
        {&twoConstants, 3.0f, 0.5f, 1.5f},
        {&ramp, 0.5f, 0.7f, 1.0f},
        {&ramp, 0.25f, 0.0f, 0.3125f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, c.curve->Evaluate(c.t, c.r)) << c.t << " " << c.r;
    // Without a fast form, Evaluate has to fall back to the keys and still apply the scalar 2.
    for (const MinMaxCurve* keyed : {&fourKeys, &lateStart})
        for (float t : {0.0f, 0.2f, 0.45f, 0.8f, 1.0f})
            EXPECT_FLOAT_EQ(keyed->GetMaxCurve().EvaluateUncached(t) * 2.0f, keyed->Evaluate(t, 0.3f)) << t;

    // Two curves blend by r, through the fast forms or the keys alike.
    MinMaxCurve twoCurves = ramp;
    SetKeys(twoCurves.GetMinCurve(), {Key(0, 1), Key(1, 3)});
    twoCurves.SetMinMaxState(kMMCTwoCurves);
    ASSERT_TRUE(twoCurves.RebuildOptimized());
    // At t = 0.5 the max curve gives 0.5 and the min curve 2, each times the scalar 2. The weight
    // r belongs to the max curve: 0.25 * 1 + 0.75 * 4 = 3.25.
    EXPECT_FLOAT_EQ(0.25f * (0.5f * 2.0f) + 0.75f * (2.0f * 2.0f), twoCurves.Evaluate(0.5f, 0.25f));
    EXPECT_FLOAT_EQ(twoCurves.EvaluateKeyed(0.3f, 0.25f), twoCurves.Evaluate(0.3f, 0.25f));
}

TEST(MinMaxCurve, UnusualStoredStatesAndEmptyCurvesStaySafe)
{
    MinMaxCurve curve;
    curve.SetScalar(3.0f);
    // An unknown mode evaluates to the plain scalar.
    curve.SetMinMaxState(7);
    EXPECT_EQ(3.0f, curve.Evaluate(0.5f, 0.5f));
    curve.SetMinMaxState(kMMCTwoConstants);
    // Removes the two default keys of each curve. Without a first key the constants count as 0
    // instead of being read from an empty list.
    curve.GetMinCurve().EraseKeys(0, 2);
    curve.GetMaxCurve().EraseKeys(0, 2);
    EXPECT_EQ(0.0f, curve.Evaluate(0.5f, 0.5f));
    EXPECT_TRUE(curve.FitsPiecewise());
    // A NaN scalar is passed through to the result, not replaced.
    curve.SetScalar(std::numeric_limits<float>::quiet_NaN());
    curve.SetMinMaxState(kMMCScalar);
    EXPECT_TRUE(std::isnan(curve.Evaluate(0.5f, 0.5f)));
}

TEST(MinMaxCurve, RangesComeFromTheKeyedCurvesTimesTheScalar)
{
    MinMaxCurve ramp;
    SetKeys(ramp.GetMaxCurve(), {Key(0, 0), Key(1, 1)});
    ramp.SetScalar(-1.0f);
    ramp.SetMinMaxState(kMMCCurve);
    float low, high;
    ramp.GetScalarRange(low, high);
    EXPECT_EQ(0.0f, low);
    // The curve's lowest and highest values are each multiplied by the scalar and not swapped
    // afterwards. With a negative scalar low is therefore above high, and callers must not rely on
    // their order.
    EXPECT_EQ(-1.0f, high);

    MinMaxCurve hump;
    // Both keys are 0, so the top lies between them: the slopes 4 and -4 give 4t(1 - t), which is
    // 1 at t = 0.5. A range taken from the key values alone would miss it.
    SetKeys(hump.GetMaxCurve(), {Key(0, 0, 0, 4), Key(1, 0, -4, 0)});
    hump.SetMinMaxState(kMMCCurve);
    hump.GetScalarRange(low, high);
    EXPECT_EQ(0.0f, low);
    EXPECT_FLOAT_EQ(1.0f, high);

    // Two curves widen the range with the min curve; one does not.
    hump.SetMinMaxState(kMMCTwoCurves);
    SetKeys(hump.GetMinCurve(), {Key(0, -2), Key(1, -2)});
    hump.GetScalarRange(low, high);
    EXPECT_EQ(-2.0f, low);
    // The min curve keeps its keys at -2, but the single-curve mode leaves them out of the range.
    hump.SetMinMaxState(kMMCCurve);
    hump.GetScalarRange(low, high);
    EXPECT_EQ(0.0f, low);
}

TEST(MinMaxCurve, IntegratedRangesAgreeWithAndWithoutFastForms)
{
    MinMaxCurve pair;
    // The max curve is 1 plus twice the smooth step and the min curve a constant -1. Their
    // integrals from 0 to t give the range.
    SetKeys(pair.GetMaxCurve(), {Key(0, 1), Key(1, 3)});
    SetKeys(pair.GetMinCurve(), {Key(0, -1), Key(1, -1)});
    pair.SetMinMaxState(kMMCTwoCurves);
    pair.SetScalar(2.0f);
    ASSERT_TRUE(pair.RebuildOptimized());
    float fastLow, fastHigh, fastDoubleLow, fastDoubleHigh;
    pair.GetIntegratedRange(fastLow, fastHigh);
    pair.GetDoubleIntegratedRange(fastDoubleLow, fastDoubleHigh);
    EXPECT_FLOAT_EQ(-2.0f, fastLow);
    EXPECT_FLOAT_EQ(4.0f, fastHigh); // 2 * (1 + (3 - 1) / 2)

    // Four keys on the same line: no fast form, the piecewise form instead
    // (whose last segment runs on to 1.01).
    MinMaxCurve keyed = pair;
    SetKeys(keyed.GetMaxCurve(), {Key(0, 1, 2, 2), Key(0.25f, 1.5f, 2, 2), Key(0.5f, 2, 2, 2), Key(1, 3, 2, 2)});
    ASSERT_FALSE(keyed.RebuildOptimized());
    float low, high;
    keyed.GetIntegratedRange(low, high);
    EXPECT_NEAR(-2.02f, low, 1e-4f);
    // The tolerance is wide because of that last segment: integrated up to 1.01 the line gives 2 *
    // (1.01 + 1.0201), about 4.06 instead of 4.
    EXPECT_NEAR(4.0f, high, 0.1f);
    float doubleLow, doubleHigh;
    keyed.GetDoubleIntegratedRange(doubleLow, doubleHigh);
    // The min curve (-2 after the scalar) gives -t^2 at the last sample.
    EXPECT_NEAR(-1.0f, fastDoubleLow, 1e-4f);
    EXPECT_NEAR(-1.0f, doubleLow, 1e-4f);
    EXPECT_NEAR(1.6f, fastDoubleHigh, 1e-4f);    // 2 (t^2/2 + 2 (t^4/4 - t^5/10)) at 1
    EXPECT_NEAR(5.0f / 3.0f, doubleHigh, 1e-4f); // 2 (t^2/2 + t^3/3) at 1
}

TEST(MinMaxCurve, ConstantModesIntegrateTheirConstants)
{
    // Constant and two-constant modes evaluate without the curves' later
    // keys; their integrals follow what they evaluate to.
    MinMaxCurve constant;
    // The mode is still the default scalar one, so these keys are ignored. The constant is 2, its
    // integral 2t reaches 2 and its double integral t^2 reaches 1.
    SetKeys(constant.GetMaxCurve(), {Key(0, 0), Key(1, 4)});
    constant.SetScalar(2.0f);
    constant.RebuildOptimized();
    MinMaxCurve twoConstants = constant;
    twoConstants.SetMinMaxState(kMMCTwoConstants);
    // The first keys times the scalar give -2 for the minimum and 0 for the maximum. The integrals
    // therefore run from -2 to 0 and from -1 to 0.
    SetKeys(twoConstants.GetMinCurve(), {Key(0, -1), Key(1, 7)});
    twoConstants.RebuildOptimized();
    struct Case
    {
        const MinMaxCurve* curve;
        float low, high, doubleLow, doubleHigh;
    };
    for (const Case& c : {Case{&constant, 0, 2, 0, 1}, Case{&twoConstants, -2, 0, -1, 0}})
    {
        float low, high;
        c.curve->GetIntegratedRange(low, high);
        EXPECT_FLOAT_EQ(c.low, low);
        EXPECT_FLOAT_EQ(c.high, high);
        c.curve->GetDoubleIntegratedRange(low, high);
        EXPECT_FLOAT_EQ(c.doubleLow, low);
        EXPECT_FLOAT_EQ(c.doubleHigh, high);
        TwoPieceCubic maxFast, minFast;
        ASSERT_TRUE(c.curve->GetFastIntegrationForms(maxFast, minFast));
        PiecewiseCubic maxPiece, minPiece;
        c.curve->GetPiecewiseIntegrationForms(maxPiece, minPiece);
        for (const float t : {0.0f, 0.3f, 1.0f})
        {
            // The forms already contain the scalar, so they equal Evaluate without another
            // multiplication. r = 0 picks the minimum and r = 1 the maximum.
            EXPECT_EQ(c.curve->Evaluate(t, 0.0f), minFast.Evaluate(t));
            EXPECT_EQ(c.curve->Evaluate(t, 1.0f), maxPiece.Evaluate(t));
        }
    }
    // A keyed curve without fast forms has no fast pair.
    MinMaxCurve keyed;
    keyed.SetMinMaxState(kMMCCurve);
    SetKeys(keyed.GetMaxCurve(), {Key(0, 0), Key(0.2f, 1), Key(0.4f, 0), Key(1, 1)});
    ASSERT_FALSE(keyed.RebuildOptimized());
    TwoPieceCubic maxFast, minFast;
    // False tells the caller to use the piecewise forms instead.
    EXPECT_FALSE(keyed.GetFastIntegrationForms(maxFast, minFast));
}

TEST(MinMaxGradient, ModesColoursAndTables)
{
    // The weight counts in 256ths: 255 * 128 / 256 is 127.5, cut to 0x7F. The lowest byte is 0xFF
    // at both ends and must stay so.
    EXPECT_EQ(0x7F0000FFu, LerpPackedColor(0x000000FFu, 0xFF0000FFu, 128));

    MinMaxGradient colors;
    colors.SetMinColor(ColorRGBA32(10, 20, 30, 40));
    colors.SetMaxColor(ColorRGBA32(200, 100, 50, 250));
    colors.SetMinMaxState(kMMGTwoColors);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40).GetUInt32(), colors.Evaluate(0.5f, 0));
    colors.SetMinMaxState(kMMGColor);
    // With a single colour the weight is ignored: 0 would pick the minimum, yet the max colour
    // comes back. The unknown mode 9 acts the same way.
    EXPECT_EQ(ColorRGBA32(200, 100, 50, 250).GetUInt32(), colors.Evaluate(0.5f, 0));
    colors.SetMinMaxState(9);
    EXPECT_EQ(ColorRGBA32(200, 100, 50, 250).GetUInt32(), colors.Evaluate(0.5f, 77));

    MinMaxGradient gradients;
    gradients.SetMinMaxState(kMMGTwoGradients);
    gradients.GetMinGradient().GetKey(0) = ColorRGBA32(0, 0, 0, 255);
    gradients.GetMinGradient().GetKey(1) = ColorRGBA32(255, 0, 0, 0);
    MergedGradient maxTable, minTable;
    gradients.PrepareTables(maxTable, minTable);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        EXPECT_EQ(gradients.GetMinGradient().Evaluate(t).GetUInt32(), gradients.Evaluate(t, 0)) << t;
        const uint32_t direct = gradients.Evaluate(t, 100);
        const uint32_t tabled = gradients.EvaluateFromTables(maxTable, minTable, t, 100);
        // Compared byte by byte, because the table may round a channel differently by 1, and one
        // step in a high byte would be a huge difference in the packed number.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int((direct >> shift) & 0xFF), int((tabled >> shift) & 0xFF), 1) << t;
    }

    // The per-particle table lookup answers exactly what the table's own does.
    GradientNEW keyed;
    // Times are 16-bit, with 65535 as the end. The uneven spacing and the separate alpha times
    // make the merged table hold segments of different lengths.
    const uint16_t times[4] = {0, 7000, 40000, 65535};
    for (int i = 0; i < 4; ++i)
    {
        keyed.GetKey(i) = ColorRGBA32(uint8_t(60 * i), uint8_t(250 - 70 * i), 9, uint8_t(255 - 80 * i));
        keyed.GetColorTime(i) = times[i];
    }
    keyed.SetNumColorKeys(4);
    keyed.GetAlphaTime(1) = 30000;
    keyed.GetAlphaTime(2) = 65535;
    keyed.SetNumAlphaKeys(3);
    MergedGradient keyedTable;
    MergedGradient::Build(keyed, keyedTable);
    // Steps of 97 give 676 sample times across the range. Here the match must be exact, unlike in
    // the comparison above.
    for (uint32_t t = 0; t <= 65535; t += 97)
        EXPECT_EQ(MergedGradient::Evaluate(keyedTable, t).GetUInt32(), LookUpGradientTable(keyedTable, t)) << t;

    GradientNEW pinned;
    for (int i = 0; i < 2; ++i)
    {
        // With every key at the same time there is no span to interpolate over. Both lookups must
        // then agree on all bits set, not on the key colour.
        pinned.GetColorTime(i) = 3000;
        pinned.GetAlphaTime(i) = 3000;
        pinned.GetKey(i) = ColorRGBA32(1, 2, 3, 4);
    }
    MergedGradient pinnedTable;
    MergedGradient::Build(pinned, pinnedTable);
    EXPECT_EQ(0xFFFFFFFFu, MergedGradient::Evaluate(pinnedTable, 3000).GetUInt32());
    EXPECT_EQ(0xFFFFFFFFu, LookUpGradientTable(pinnedTable, 3000));
}

TEST(MinMaxParameters, RoundTripsThroughEveryKindAndTreeOrder)
{
    StoredParameters stored;
    // The values are chosen to differ from the defaults, so a field that is skipped on reading
    // shows up.
    SetKeys(stored.curve.GetMaxCurve(), {Key(0, 0.5f, 1, 2), Key(0.4f, -1), Key(1, 3)});
    SetKeys(stored.curve.GetMinCurve(), {Key(0, 7)});
    stored.curve.SetScalar(-2.5f);
    stored.curve.SetMinMaxState(kMMCTwoCurves);
    stored.gradient.SetMinColor(ColorRGBA32(1, 2, 3, 4));
    stored.gradient.SetMaxColor(ColorRGBA32(250, 150, 50, 5));
    stored.gradient.GetMaxGradient().GetKey(0) = ColorRGBA32(9, 8, 7, 6);
    stored.gradient.SetMinMaxState(kMMGTwoGradients);
    const std::vector<uint8_t> bytes = WriteBytes(stored);
    TypeTree tree;
    GenerateTypeTree(stored, "Test", tree, 0);

    std::vector<std::string> curveFields, gradientFields;
    TypeTreeIterator curveNode = tree.Root().Children();
    for (TypeTreeIterator it = curveNode.Children(); !it.IsNull(); it = it.Next())
        curveFields.push_back(it.GetName());
    EXPECT_STREQ("MinMaxCurve", curveNode.GetType());
    // The names and their order are the stored format: a renamed or moved field would no longer
    // match existing data, so this list guards it.
    EXPECT_EQ((std::vector<std::string>{"scalar", "maxCurve", "minCurve", "minMaxState"}), curveFields);
    TypeTreeIterator gradientNode = curveNode.Next();
    for (TypeTreeIterator it = gradientNode.Children(); !it.IsNull(); it = it.Next())
    {
        gradientFields.push_back(it.GetName());
        // The colour is stored as a type of its own with version 2 and a first child named rgba.
        if (gradientFields.back() == "minColor")
        {
            EXPECT_STREQ("ColorRGBA", it.GetType());
            EXPECT_EQ(2, it->m_Version);
            EXPECT_STREQ("rgba", it.Children().GetName());
        }
    }
    EXPECT_EQ((std::vector<std::string>{"maxGradient", "minGradient", "minColor", "maxColor", "minMaxState"}), gradientFields);

    for (Kind kind : {Kind::kBinary, Kind::kSwapped, Kind::kVersioned})
    {
        StoredParameters read;
        ReadKind(bytes, tree, read, kind);
        EXPECT_EQ(-2.5f, read.curve.GetScalar()) << int(kind);
        EXPECT_EQ(kMMCTwoCurves, read.curve.GetMinMaxState()) << int(kind);
        // The written curve was never rebuilt, so these fast forms come from the read itself.
        // Curves of three keys and of one key both have them.
        EXPECT_TRUE(read.curve.IsOptimized()) << int(kind);
        EXPECT_EQ(3, read.curve.GetMaxCurve().GetKeyCount()) << int(kind);
        EXPECT_EQ(2.0f, read.curve.GetMaxCurve().GetKey(0).outSlope) << int(kind);
        EXPECT_EQ(7.0f, read.curve.GetMinCurve().GetKey(0).value) << int(kind);
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), read.gradient.GetMinColor()) << int(kind);
        EXPECT_EQ(ColorRGBA32(250, 150, 50, 5), read.gradient.GetMaxColor()) << int(kind);
        EXPECT_EQ(ColorRGBA32(9, 8, 7, 6), read.gradient.GetMaxGradient().GetKey(0)) << int(kind);
        EXPECT_EQ(kMMGTwoGradients, read.gradient.GetMinMaxState()) << int(kind);
        // Writing the read record again must give the same bytes, which covers the fields not
        // compared one by one above.
        EXPECT_EQ(bytes, WriteBytes(read)) << int(kind);
    }
}

TEST(MinMaxParameters, AReadRebuildsTheFastFormsOfTheModeItRead)
{
    StoredParameters stored;
    SetKeys(stored.curve.GetMaxCurve(), {Key(0, 0), Key(1, 1)});
    // A flat min curve at 5 is far from anything the max curve reaches, so the checks below show
    // which curve answered.
    SetKeys(stored.curve.GetMinCurve(), {Key(0, 5), Key(1, 5)});
    stored.curve.SetMinMaxState(kMMCCurve);
    stored.curve.SetMinMaxState(kMMCCurve);
    const std::vector<uint8_t> bytes = WriteBytes(stored);
    StoredParameters read;
    ReadBytes<BinaryRead>(bytes, read);
    ASSERT_TRUE(read.curve.IsOptimized());
    // Switching to two curves without a rebuild keeps the max curve's min form.
    read.curve.SetMinMaxState(kMMCTwoCurves);
    // r = 0 asks for the minimum, but the form from the read is still the max curve's, 0.5 at t =
    // 0.5. After the rebuild the same call gives 5, so a change of mode needs a rebuild.
    EXPECT_FLOAT_EQ(0.5f, read.curve.Evaluate(0.5f, 0.0f));
    read.curve.RebuildOptimized();
    EXPECT_FLOAT_EQ(5.0f, read.curve.Evaluate(0.5f, 0.0f));

    // A stored mode outside 0-3 is written back as it was read.
    stored.curve.SetMinMaxState(12);
    const std::vector<uint8_t> oddBytes = WriteBytes(stored);
    StoredParameters odd;
    ReadBytes<BinaryRead>(oddBytes, odd);
    EXPECT_EQ(12, odd.curve.GetMinMaxState());
    // Mode 12 evaluates as the plain scalar, here still the default 1, while the number itself is
    // kept for writing.
    EXPECT_EQ(1.0f, odd.curve.Evaluate(0.5f, 0.5f));
    EXPECT_EQ(oddBytes, WriteBytes(odd));
}
