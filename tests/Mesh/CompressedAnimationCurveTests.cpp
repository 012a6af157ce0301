// Compressed rotation curves: times in hundredths, quaternions in 32 bits,
// slopes at 6 bits (in-slopes only while every key's slopes agree), and
// damaged records giving keys they can back up and one error.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The captured log is reached through static calls and so is shared between tests; clearing it
// first lets a test count its own messages from zero.
class CompressedCurveTest : public testing::Test
{
protected:
    void SetUp() override { LogCapture::Clear(); }
    LogCapture capture;
};

typedef AnimationCurveQuaternion::Keyframe QuatKey;

// Gives both slopes the same value, so a curve built from such keys takes the short form of 4
// slope floats per key unless a test changes one half afterwards.
QuatKey Key(float time, Quaternionf value, Quaternionf slope = Quaternionf(0, 0, 0, 0))
{
    QuatKey key(time, value);
    key.inSlope = key.outSlope = slope;
    return key;
}

// Appends straight to the key array in the order given, so callers list their keys by rising time.
AnimationCurveQuaternion Curve(std::initializer_list<QuatKey> keys)
{
    AnimationCurveQuaternion curve;
    for (const QuatKey& key : keys)
        curve.GetKeysForEditing().push_back(key);
    return curve;
}

// Reads item i as a little-endian word whatever the host's byte order. Nothing checks i: m_Data
// must hold at least 4 * (i + 1) bytes.
uint32_t Word(const PackedBitVectorQuat& v, uint32_t i)
{
    const uint8_t* b = v.m_Data.data() + 4 * i;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
} // namespace

TEST(PackedBitVectorQuat, CodesTheLargestComponentAndRebuildsItFromUnitLength)
{
    // One quaternion for each case of the code: largest component w, a negative largest component,
    // a four-way tie in size, and a plain mix of two components.
    const Quaternionf quats[] = {{0, 0, 0, 1}, {0, 0, -1, 0}, {0.5f, 0.5f, -0.5f, 0.5f}, {0.6f, 0, 0.8f, 0}};
    PackedBitVectorQuat packed;
    packed.PackQuats(quats, 4);
    ASSERT_EQ(4u, packed.m_NumItems);
    ASSERT_EQ(16u, packed.m_Data.size());

    // Identity: code 3, x (the component after w) in 9 bits, y and z in 10.
    const uint32_t identity = Word(packed, 0);
    EXPECT_EQ(3u, identity & 7);
    // The range -1 .. 1 is spread over 0 .. 511, which puts zero at 255.5; it is stored as 255. In
    // 10 bits zero falls at 511.5 and is stored as 511.
    EXPECT_EQ(255u, (identity >> 3) & 511);
    EXPECT_EQ(511u, (identity >> 12) & 1023);
    EXPECT_EQ(511u, (identity >> 22) & 1023);
    // The low two bits name the component and the third bit is set when it is negative: z is 2,
    // and 2 + 4 = 6.
    EXPECT_EQ(6u, Word(packed, 1) & 7);
    EXPECT_EQ(0u, Word(packed, 2) & 7) << "ties keep the earlier component";

    Quaternionf back[4];
    ASSERT_TRUE(packed.UnpackQuats(back));
    // Zero does not come back as zero: 255 / 255.5 - 1 is about -0.002, and 511 / 511.5 - 1 about
    // -0.001. The rebuilt w is therefore slightly under 1 for the identity.
    const float x = float(255.0 / 255.5 - 1.0), yz = float(511.0 / 511.5 - 1.0);
    EXPECT_EQ(x, back[0].x);
    EXPECT_EQ(yz, back[0].y);
    EXPECT_EQ(yz, back[0].z);
    EXPECT_EQ(std::sqrt(1.0f - (x * x + yz * yz + yz * yz)), back[0].w);
    EXPECT_LT(back[0].w, 1.0f);
    EXPECT_GT(back[0].w, 0.99999f);
    EXPECT_NEAR(-1.0f, back[1].z, 1e-5f);
    // One 9-bit step is 2 / 511, about 0.0039, so the tolerance lets a code be rounded down by
    // nearly a whole step.
    for (int q = 2; q < 4; ++q)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(quats[q][c], back[q][c], 0.004f) << q << "," << c;

    // Short bytes are refused; three stored components beyond unit length
    // rebuild the largest as 0, never NaN.
    PackedBitVectorQuat shortData = packed;
    // Four items of 32 bits need 16 bytes, so 15 is one short.
    shortData.m_Data.resize(15);
    EXPECT_FALSE(shortData.UnpackQuats(back));
    PackedBitVectorQuat overLength;
    overLength.m_NumItems = 1;
    // Each top code decodes to 1, which makes the rest 1 - 3 = -2; a square root of that would be
    // NaN.
    overLength.m_Data = {0xFB, 0xFF, 0xFF, 0xFF}; // code 3, every component at its top code
    ASSERT_TRUE(overLength.UnpackQuats(back));
    EXPECT_EQ(0.0f, back[0].w);
}

TEST_F(CompressedCurveTest, CurveRoundTripsTimesExactlyAndValuesClosely)
{
    const Quaternionf turn(0, 0.70710678f, 0, 0.70710678f);
    const Quaternionf slope(0.1f, -0.2f, 0.3f, 0.05f);
    AnimationCurveQuaternion curve = Curve({Key(0.0f, Quaternionf()), Key(0.5f, turn, slope), Key(1.25f, Quaternionf(), slope)});
    // The two wrap modes differ so that swapping them on the way through would show.
    curve.SetPreInfinity(kCurveWrapRepeat);
    curve.SetPostInfinity(kCurveWrapPingPong);

    CompressedAnimationCurve record;
    record.CompressQuatCurve(curve, "Hips/Spine");
    uint32_t differences[3];
    // The times 0, 50 and 125 hundredths are stored as steps from the key before: 0, 50 and 75.
    ASSERT_TRUE(record.m_Times.UnpackInts(differences));
    EXPECT_EQ(0u, differences[0]);
    EXPECT_EQ(50u, differences[1]);
    EXPECT_EQ(75u, differences[2]);
    EXPECT_EQ(12u, record.m_Slopes.m_NumItems) << "equal in- and out-slopes store 4 floats per key";
    EXPECT_EQ(6u, record.m_Slopes.m_BitSize);

    AnimationCurveQuaternion back;
    CurvePathString path;
    ASSERT_TRUE(record.DecompressQuatCurve(back, path));
    EXPECT_EQ("Hips/Spine", path);
    EXPECT_EQ(kCurveWrapRepeat, back.GetPreInfinity());
    EXPECT_EQ(kCurveWrapPingPong, back.GetPostInfinity());
    ASSERT_EQ(3, back.GetKeyCount());
    const float times[] = {0.0f, 0.5f, 1.25f};
    for (int i = 0; i < 3; ++i)
    {
        // Exact equality holds because these times are whole hundredths; the steps 50 + 75 add up
        // to 125, which is 1.25 again.
        EXPECT_EQ(times[i], back.GetKey(i).time);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(curve.GetKey(i).value[c], back.GetKey(i).value[c], 0.003f);
            // 64 levels over the slopes' common range, -0.2 .. 0.3.
            EXPECT_NEAR(curve.GetKey(i).inSlope[c], back.GetKey(i).inSlope[c], 0.5f / 63 / 2 + 1e-6f);
            // Only in-slopes were stored, so the out-slope has to be filled from the same number.
            EXPECT_EQ(back.GetKey(i).inSlope[c], back.GetKey(i).outSlope[c]);
        }
    }
    EXPECT_EQ("", LogCapture::Text());
}

TEST_F(CompressedCurveTest, OneChangedOutSlopeStoresBothHalves)
{
    AnimationCurveQuaternion curve = Curve({Key(0.0f, Quaternionf()), Key(1.0f, Quaternionf())});
    // One differing half in one key switches the whole record to 8 floats per key, so 2 keys store
    // 16, key 0 included although its own slopes agree.
    curve.GetKeysForEditing()[1].outSlope.y = 1.0f;
    CompressedAnimationCurve record;
    record.CompressQuatCurve(curve, "");
    EXPECT_EQ(16u, record.m_Slopes.m_NumItems);

    AnimationCurveQuaternion back;
    CurvePathString path;
    ASSERT_TRUE(record.DecompressQuatCurve(back, path));
    // The slopes span 0 .. 1, so both values sit at the ends of the 6-bit range and come back
    // exactly.
    EXPECT_EQ(0.0f, back.GetKey(1).inSlope.y);
    EXPECT_EQ(1.0f, back.GetKey(1).outSlope.y);
    EXPECT_EQ(0.0f, back.GetKey(0).outSlope.y);
}

TEST_F(CompressedCurveTest, KeysBeforeZeroComeBackStartingAtZero)
{
    // The spacing of 0.75 survives but the start does not: -0.5 and 0.25 return as 0 and 0.75.
    AnimationCurveQuaternion curve = Curve({Key(-0.5f, Quaternionf()), Key(0.25f, Quaternionf())});
    CompressedAnimationCurve record;
    record.CompressQuatCurve(curve, "");
    AnimationCurveQuaternion back;
    CurvePathString path;
    ASSERT_TRUE(record.DecompressQuatCurve(back, path));
    EXPECT_EQ(0.0f, back.GetKey(0).time);
    EXPECT_EQ(0.75f, back.GetKey(1).time);
}

TEST_F(CompressedCurveTest, DamagedRecordsGiveWhatTheyCanAndOneError)
{
    // Equal slopes store 3 * 4 = 12 floats. The last key's slope of 1 makes the zero-slope check
    // below meaningful in the cases that keep all three keys.
    AnimationCurveQuaternion source =
        Curve({Key(0.0f, Quaternionf()), Key(0.5f, Quaternionf()), Key(1.0f, Quaternionf(), Quaternionf(1, 1, 1, 1))});
    CompressedAnimationCurve good;
    good.CompressQuatCurve(source, "Root");

    struct Case
    {
        const char* name;
        void (*damage)(CompressedAnimationCurve&);
        int keys; // every case also comes back with zero slopes
    } cases[] = {
        {"fewer values", [](CompressedAnimationCurve& r) { r.m_Values.m_NumItems = 2; }, 2},
        {"fewer times", [](CompressedAnimationCurve& r) { r.m_Times.m_NumItems = 1; }, 1},
        {"slopes neither 4 nor 8 per key", [](CompressedAnimationCurve& r) { r.m_Slopes.m_NumItems = 11; }, 3},
        {"short values", [](CompressedAnimationCurve& r) { r.m_Values.m_Data.resize(11); }, 0},
        {"short times", [](CompressedAnimationCurve& r) { r.m_Times.m_Data.clear(); }, 0},
        {"short slopes", [](CompressedAnimationCurve& r) { r.m_Slopes.m_Data.resize(2); }, 0},
        {"huge counts of bit size 0",
         [](CompressedAnimationCurve& r) {
             // Items of 0 bits need no bytes, so the data length cannot bound these counts. The
             // three values do, and three keys come back.
             r.m_Times.m_NumItems = r.m_Slopes.m_NumItems = 0xFFFFFFFFu;
             r.m_Times.m_BitSize = r.m_Slopes.m_BitSize = 0;
         },
         3},
        {"huge counts the values cannot hold",
         [](CompressedAnimationCurve& r) {
             r.m_Times.m_NumItems = 0xFFFFFFFFu;
             r.m_Times.m_BitSize = r.m_Slopes.m_BitSize = 0;
             // 0x10000000 values of 32 bits are 2^33 bits, which wraps to 0 in 32-bit arithmetic.
             // The slope count is exactly 4 per value, so it looks consistent, and only the 12
             // bytes really present show the damage.
             r.m_Values.m_NumItems = 0x10000000u;
             r.m_Slopes.m_NumItems = 0x40000000u;
         },
         0},
    };
    for (const Case& c : cases)
    {
        LogCapture::Clear();
        // Each case damages its own copy, so no damage carries over to the next.
        CompressedAnimationCurve record = good;
        c.damage(record);
        // Starts with a key at 9 so that a leftover key would show in the count or in the first
        // time.
        AnimationCurveQuaternion back = Curve({Key(9.0f, Quaternionf())});
        CurvePathString path;
        EXPECT_FALSE(record.DecompressQuatCurve(back, path)) << c.name;
        EXPECT_EQ(1u, LogCapture::Messages().size()) << c.name;
        // Fatal on a mismatch, since the reads below index keys by this count.
        ASSERT_EQ(c.keys, back.GetKeyCount()) << c.name;
        EXPECT_EQ("Root", path) << c.name;
        if (c.keys == 0)
            continue;
        EXPECT_EQ(0.0f, back.GetKey(0).time) << c.name;
        EXPECT_EQ(0.0f, back.GetKey(c.keys - 1).outSlope.x) << c.name;
    }
}

TEST_F(CompressedCurveTest, InfiniteSlopesAndTimesPackWithoutUndefinedConversions)
{
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope gives an infinite range, and 1e30 seconds is far past 32 bits of
    // hundredths. Converting such a float to an integer is undefined in C++, so packing has to
    // limit it first.
    AnimationCurveQuaternion curve = Curve({Key(0.0f, Quaternionf(), Quaternionf(inf, 0, 0, 0)), Key(1e30f, Quaternionf())});
    CompressedAnimationCurve record;
    record.CompressQuatCurve(curve, "");
    AnimationCurveQuaternion back;
    CurvePathString path;
    EXPECT_TRUE(record.DecompressQuatCurve(back, path));
    ASSERT_EQ(2, back.GetKeyCount());
    // The time step is held at the largest 32-bit value, which is about 42.9 million seconds. The
    // slopes' values are left unchecked.
    EXPECT_EQ(float(double(0xFFFFFFFFu) * 0.01), back.GetKey(1).time);
}
