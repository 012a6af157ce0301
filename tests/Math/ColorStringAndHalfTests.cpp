/*
 * Runs tables of known inputs and results through colour parsing and float-to-half conversion,
 * then checks spherical harmonics coefficients after light is added. The conversion is run twice
 * for each value, with the default tables and with a local set that starts out zeroed.
 */
#include "Runtime/Math/ColorString.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ParseColorString, ReadsHexDigitsAndNames)
{
    struct Case
    {
        const char* text;
        ColorRGBA32 color;
    };
    // A single digit is doubled, so 8 becomes 0x88, which is 136, and a missing alpha means 255.
    // Names match in either case.
    const Case cases[] = {
        {"#F80", ColorRGBA32(255, 136, 0, 255)},       {"#F808", ColorRGBA32(255, 136, 0, 136)},
        {"#ff880080", ColorRGBA32(255, 136, 0, 128)},  {"#0a0B0c", ColorRGBA32(10, 11, 12, 255)},
        {"RED", ColorRGBA32(255, 0, 0, 255)},          {"Grey", ColorRGBA32(128, 128, 128, 255)},
        {"lightblue", ColorRGBA32(173, 216, 230, 255)}, {"magenta", ColorRGBA32(255, 0, 255, 255)},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 color;
        EXPECT_TRUE(ParseColorString(c.text, color)) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
    }
}

TEST(ParseColorString, RefusesOtherTextAndLeavesWhite)
{
    for (const char* text : {"#12345", "#12345678A", "#GG0000", "#", "#12", "gray", "", "red ", "#ff00zz"})
    {
        // Starts from a colour that isn't white, so the check shows that a refused text overwrites
        // the output.
        ColorRGBA32 color(1, 2, 3, 4);
        EXPECT_FALSE(ParseColorString(text, color)) << text;
        EXPECT_EQ(color.GetUInt32(), 0xFFFFFFFFu) << text;
    }
}

TEST(FloatToHalf, TruncatesThroughTheTables)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Low mantissa bits are dropped: 1 + 1/2048 lies halfway to the next half and falls back to 1.
    // Below the normal range the result counts steps of 2^-24, so 2^-15 is 512 of them, 0x0200.
    const Case cases[] = {
        {1.0f, 0x3C00}, {65504.0f, 0x7BFF}, {65536.0f, 0x7C00}, {1e-8f, 0x0000}, {-2.0f, 0xC000},
        {-0.0f, 0x8000}, {65519.0f, 0x7BFF},                        // truncated, not rounded up
        {1.0f + 1.0f / 2048.0f, 0x3C00}, {std::ldexp(1.0f, -24), 0x0001}, {std::ldexp(1.0f, -15), 0x0200},
        {std::numeric_limits<float>::infinity(), 0x7C00}, {nan, 0x7E00},
    };
    FloatToHalfTables lazy{};
    for (const Case& c : cases)
    {
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
        EXPECT_EQ(FloatToHalf(lazy, c.value), c.half) << c.value;
    }
    EXPECT_EQ(lazy.initialised, 1);
}

TEST(SphericalHarmonicsL2, DirectionalLightAlongZFillsOnlyTheZonalCoefficients)
{
    SphericalHarmonicsL2 sh;
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    const float k = 2.956793f;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_FLOAT_EQ(sh.GetCoefficient(c, 0), k * 0.282094806f * 0.28209478f);
        EXPECT_FLOAT_EQ(sh.GetCoefficient(c, 2), k * 0.48860252f * 0.32573497f);
        EXPECT_FLOAT_EQ(sh.GetCoefficient(c, 6), k * 0.94617468f * (2.0f / 3.0f) * 0.07884789f);
        // These terms carry a factor that is zero for a direction along z, whereas coefficient 6
        // keeps z * z - 1/3, the 2/3 above.
        for (int i : {1, 3, 4, 5, 7, 8})
            EXPECT_EQ(sh.GetCoefficient(c, i), 0.0f) << c << " " << i;
    }
}

TEST(SphericalHarmonicsL2, AccumulatesAmbientWeightedAndFirstOrderData)
{
    SphericalHarmonicsL2 a;
    a.AddAmbient(ColorRGBAf(1, 2, 3, 0));
    // Per channel: constant, x, y, z.
    const float l1[12] = {1, 10, 20, 30, 2, 0, 0, 0, 3, 0, 0, 0};
    // Input order x, y, z lands in coefficients 3, 1, 2. The y term is 2 * 0.5 * 20 = 20, and the
    // constant is 1 + 0.5 * 1 = 1.5.
    a.AddWeightedL1(l1, 0.5f);
    EXPECT_EQ(a.GetCoefficient(0, 0), 1.5f);
    EXPECT_EQ(a.GetCoefficient(0, 1), 20.0f); // 2 x y term
    EXPECT_EQ(a.GetCoefficient(0, 2), 30.0f); // 2 x z term
    EXPECT_EQ(a.GetCoefficient(0, 3), 10.0f); // 2 x x term
    EXPECT_EQ(a.GetCoefficient(2, 0), 4.5f);

    SphericalHarmonicsL2 b;
    b.AddWeighted(a, 2.0f);
    b += a;
    EXPECT_EQ(b.GetCoefficient(0, 1), 60.0f);
    b.SetZero();
    for (float v : b.sh)
        EXPECT_EQ(v, 0.0f);
}
