/*
 * Exercises key editing, segment search, wrapping and evaluation of animation curves. Tests build
 * a curve through MakeCurve and AddKey or, when they need duplicate or non-finite keys, write the
 * key array directly through GetKeysForEditing. Evaluate works through a cache kept in the curve,
 * so some tests make a call merely to fill it and then check what a later call or an edit does
 * with it. EvaluateUncached serves as the second opinion, and a seeded random test compares the
 * two.
 */
#include "Runtime/Math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Also the time a reset cache is expected to hold, so tests compare GetCache().time with it to see
// whether a reset took place.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Fails the calling test if a key is refused, so the list may not hold two keys at one time.
// gtest's ASSERT macros can't be used here because the function returns a value.
AnimationCurve MakeCurve(const std::vector<Keyframe>& keys, int32_t pre = kCurveWrapClamp, int32_t post = kCurveWrapClamp)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        EXPECT_GE(curve.AddKey(key), 0);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}
} // namespace

TEST(AnimationCurve, NoKeysGiveZeroAndOneKeyItsValueForEveryWrapMode)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(empty.Evaluate(kInf), 0.0f);
    for (int32_t mode : {int32_t(kCurveWrapPingPong), int32_t(kCurveWrapRepeat), int32_t(kCurveWrapClamp), 7})
    {
        AnimationCurve single = MakeCurve({Key(2.0f, 3.5f, 1.0f, -1.0f)}, mode, mode);
        for (float t : {-100.0f, 2.0f, 2.5f, 1e9f, -kInf, kNaN})
        {
            EXPECT_EQ(single.Evaluate(t), 3.5f) << mode << " " << t;
            EXPECT_EQ(single.EvaluateUncached(t), 3.5f) << mode << " " << t;
        }
    }
}

TEST(AnimationCurve, PingPongMirrorsOutsideTheRange)
{
    // The slopes differ at the two ends, so mirroring and repeating give different values: -0.25
    // mirrors to 0.25 but would repeat to 0.75. Time 2.25 lies one whole there-and-back trip of
    // length 2 further on, hence 0.25 again.
    AnimationCurve curve = MakeCurve({Key(0.0f, 1.0f, 0.0f, 2.0f), Key(1.0f, 4.0f, -1.0f, 0.0f)},
                                     kCurveWrapPingPong, kCurveWrapPingPong);
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.25f), curve.Evaluate(0.25f));
    EXPECT_FLOAT_EQ(curve.Evaluate(1.25f), curve.Evaluate(0.75f));
    EXPECT_FLOAT_EQ(curve.Evaluate(2.25f), curve.Evaluate(0.25f));
    EXPECT_FLOAT_EQ(curve.WrapTimeToRange(-0.25f), 0.25f);
    EXPECT_FLOAT_EQ(curve.WrapTimeToRange(1.25f), 0.75f);
}

TEST(AnimationCurve, PositiveInfiniteSlopeStepsTheSegmentNegativeDoesNot)
{
    struct Case
    {
        float leftOut, rightIn;
        bool stepped;
    };
    const Case cases[] = {{kInf, 0.0f, true}, {0.0f, kInf, true}, {kInf, kInf, true}, {-kInf, 0.0f, false}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Key(0.0f, 1.0f, 0.0f, c.leftOut), Key(1.0f, 5.0f, c.rightIn, 0.0f)});
        for (float t : {0.0f, 0.3f, 0.99f})
        {
            if (c.stepped)
            {
                EXPECT_EQ(curve.Evaluate(t), 1.0f) << t;
                EXPECT_EQ(curve.EvaluateUncached(t), 1.0f) << t;
            }
            else
            {
                EXPECT_NE(curve.Evaluate(0.5f), 1.0f);
                EXPECT_NE(curve.EvaluateUncached(0.5f), 1.0f);
            }
        }
        // The key after the step still holds its own value.
        EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
    }
}

TEST(AnimationCurve, KeysAtOneTimeFormAShortSegmentWithFiniteCoefficients)
{
    AnimationCurve curve;
    // AddKey refuses an occupied time, so the pair at 1.0 is written into the array directly and
    // the caches are reset by hand.
    curve.GetKeysForEditing() = {Key(0.0f, 0.0f), Key(1.0f, 2.0f, 0.0f, 1.0f), Key(1.0f, 6.0f), Key(2.0f, 6.0f)};
    curve.InvalidateCache();
    int32_t lhs, rhs;
    // Given 1 as a hint, the search keeps the zero-length segment between keys 1 and 2, which the
    // hintless search below does not return.
    curve.FindSegment(1, 1.0f, lhs, rhs);
    ASSERT_EQ(lhs, 1);
    ASSERT_EQ(rhs, 2);
    AnimationCurve::Cache cache;
    curve.BuildSegmentCache(lhs, rhs, 0.0f, cache);
    // Dividing by the segment's length of zero would put infinities or NaN here. The constant
    // term, coeff[3], is still the left key's value of 2.
    for (float c : cache.coeff)
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(cache.coeff[3], 2.0f);
    EXPECT_EQ(cache.time, cache.timeEnd);
    // Searching without a hint steps past the pair.
    curve.FindSegment(-1, 1.0f, lhs, rhs);
    EXPECT_EQ(lhs, 2);
    EXPECT_EQ(curve.Evaluate(1.0f), 6.0f);
}

TEST(AnimationCurve, AddKeyAtAnOccupiedTimeIsRefusedButResetsTheCaches)
{
    AnimationCurve curve = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)});
    // The return value is the index the key was sorted into: 0.5 goes between the two keys at 1,
    // 2.0 after three keys at 3, and -1.0 to the front at 0.
    EXPECT_EQ(curve.AddKey(Key(0.5f, 9.0f)), 1);
    EXPECT_EQ(curve.AddKey(Key(2.0f, 9.0f)), 3);
    EXPECT_EQ(curve.AddKey(Key(-1.0f, 9.0f)), 0);
    curve.Evaluate(0.25f);
    // Proves the cache was filled; otherwise the reset expected after the refused key would hold
    // without AddKey doing anything.
    ASSERT_NE(curve.GetCache().time, kInf);

    EXPECT_EQ(curve.AddKey(Key(1.0f, 7.0f)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 5);
    // Times are now -1, 0, 0.5, 1 and 2, so index 3 is the occupied key, which keeps value 1
    // instead of taking 7.
    EXPECT_EQ(curve.GetKey(3).value, 1.0f);
    EXPECT_EQ(curve.GetCache().time, kInf);
    EXPECT_EQ(curve.GetCache().index, 0);
}

TEST(AnimationCurve, EraseKeysRemovesTheRangeAndClampsIt)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2), Key(3, 3), Key(4, 4)});
    // The end index is exclusive: keys 1 and 2 go, leaving times 0, 3 and 4. The next call has its
    // end cut to 3 and removes only time 4, and -5 to 0 is an empty range that removes nothing.
    curve.EraseKeys(1, 3);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).time, 3.0f);
    curve.EraseKeys(2, 100);
    curve.EraseKeys(-5, 0);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 3.0f);
}

TEST(AnimationCurve, StripInvalidKeysDropsNonFiniteTimesAndValuesInOrder)
{
    AnimationCurve curve;
    curve.GetKeysForEditing() = {Key(0, 0), Key(1, kInf), Key(2, 2), Key(3, 3), Key(kNaN, 4), Key(-kInf, 5)};
    curve.StripInvalidKeys();
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
    EXPECT_EQ(curve.GetKey(2).time, 3.0f);

    const Keyframe given[] = {Key(3, 3), Key(kNaN, 1), Key(1, 1), Key(2, 2)};
    curve.Assign(given, given + 4);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 1.0f);
    EXPECT_EQ(curve.GetKey(2).time, 3.0f);
}

TEST(AnimationCurve, ScaleTimeAxisStretchesTheShape)
{
    AnimationCurve curve = MakeCurve({Key(0, 1, 0, 3), Key(2, -1, 0.5f, -2), Key(3, 4, 1, 0)});
    AnimationCurve scaled = curve;
    scaled.ScaleTimeAxis(2.5f);
    for (float t = 0.0f; t <= 3.0f; t += 0.125f)
        EXPECT_NEAR(scaled.Evaluate(t * 2.5f), curve.Evaluate(t), 1e-4f) << t;
}

TEST(AnimationCurve, ClampedEndsHoldTheEndValuesEvenAtInfiniteTimes)
{
    AnimationCurve curve = MakeCurve({Key(1, 2, 0, 1), Key(3, 5, -1, 0)});
    for (float t : {0.5f, -999.0f, -1e30f, -kInf})
        EXPECT_EQ(curve.Evaluate(t), 2.0f) << t;
    for (float t : {3.0f, 10.0f, 1e30f, kInf})
        EXPECT_EQ(curve.Evaluate(t), 5.0f) << t;
    // What an infinite time leaves in the cache serves later times too.
    curve.Evaluate(-kInf);
    EXPECT_EQ(curve.Evaluate(0.0f), 2.0f);
    curve.Evaluate(kInf);
    EXPECT_EQ(curve.Evaluate(4.0f), 5.0f);
}

TEST(AnimationCurve, KeysSharingOneTimeWrapWithoutNaN)
{
    AnimationCurve curve;
    // First and last time coincide, so the range to wrap into has length zero; a remainder or
    // division by it would be NaN, which compares unequal to 2.
    curve.GetKeysForEditing() = {Key(1, 2), Key(1, 2)};
    for (int32_t mode : {int32_t(kCurveWrapPingPong), int32_t(kCurveWrapRepeat), 5})
    {
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        EXPECT_EQ(curve.Evaluate(4.0f), 2.0f) << mode;
        EXPECT_EQ(curve.Evaluate(-4.0f), 2.0f) << mode;
    }
}

// The cached cubic and the uncached Hermite form are two computations of one
// curve: they agree everywhere except at the last key's time under repeat,
// where the cached path wraps to the first key.
TEST(AnimationCurve, CachedAndUncachedPathsAgreeOnRandomCurves)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // A gap of at least 0.1 keeps the times ascending and distinct, which MakeCurve needs.
    std::uniform_real_distribution<float> spacing(0.1f, 1.0f);
    for (int round = 0; round < 200; ++round)
    {
        std::vector<Keyframe> keys;
        float time = unit(rng) * 5.0f;
        const int count = 2 + round % 7;
        for (int i = 0; i < count; ++i)
        {
            keys.push_back(Key(time, unit(rng) * 3.0f, unit(rng) * 2.0f, unit(rng) * 2.0f));
            time += spacing(rng);
        }
        // Nine successive rounds go through the nine pairs of modes: round 5 gives pre 2 and post
        // 1.
        const int32_t pre = round % 3, post = (round / 3) % 3;
        AnimationCurve curve = MakeCurve(keys, pre, post);
        const float begin = keys.front().time, end = keys.back().time, range = end - begin;

        std::vector<float> times;
        for (const Keyframe& key : keys)
            times.push_back(key.time);
        std::uniform_real_distribution<float> anywhere(begin - 2.5f * range, end + 2.5f * range);
        for (int i = 0; i < 60; ++i)
            times.push_back(anywhere(rng));
        // Walk forwards and backwards so the hinted search takes every path.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (float t : times)
            {
                const float cached = curve.Evaluate(t);
                if (t == end && post == kCurveWrapRepeat)
                {
                    EXPECT_NEAR(cached, keys.front().value, 1e-4f);
                    continue;
                }
                EXPECT_NEAR(cached, curve.EvaluateUncached(t), 2e-3f)
                    << "round " << round << " t " << t << " pre " << pre << " post " << post;
            }
            std::sort(times.begin(), times.end(), [pass](float a, float b) { return pass == 0 ? a < b : a > b; });
        }
    }
}

TEST(AnimationCurve, VectorAndQuaternionCurvesKeepKeysAndResetBothCaches)
{
    AnimationCurveVec3 positions;
    KeyframeTpl<Vector3f> key(1.0f, Vector3f(1, 2, 3));
    key.outSlope = Vector3f(2, 2, 2);
    EXPECT_EQ(positions.AddKey(key), 0);
    EXPECT_EQ(positions.AddKey(key), -1);
    // Doubling the time axis moves the key from 1 to 2 and halves its slope from 2 to 1, since the
    // same rise now takes twice as long.
    positions.ScaleTimeAxis(2.0f);
    EXPECT_EQ(positions.GetKey(0).time, 2.0f);
    EXPECT_EQ(positions.GetKey(0).outSlope, Vector3f(1, 1, 1));
    EXPECT_EQ(positions.GetCache().time, kInf);

    AnimationCurveQuaternion rotations;
    rotations.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf::identity()));
    rotations.InvalidateCache();
    EXPECT_EQ(rotations.GetCache().index, 0);
    EXPECT_EQ(rotations.GetCache().time, kInf);
    EXPECT_EQ(rotations.GetKeyCount(), 1);
}
