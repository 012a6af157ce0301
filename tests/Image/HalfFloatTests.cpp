/*
 * Checks HalfToFloat and FloatToHalfRounded against slow reference conversions written in double
 * arithmetic, which holds every half and every float exactly. All 65536 halves are expanded and
 * compared, then converted back. The 32-bit floats are too many for that, so they are covered by a
 * table of edge values and by samples under each of the 512 sign and exponent combinations. The
 * random samples use a fixed seed and so repeat from run to run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "Runtime/Image/HalfFloat.h"

namespace
{
// binary16 by its definition, in double arithmetic.
double ReferenceHalfValue(uint16_t h)
{
    const int exponent = (h >> 10) & 31;
    const int mantissa = h & 1023;
    const double sign = (h & 0x8000) ? -1.0 : 1.0;
    // Subnormals have no implicit leading one: 0x0001 is 2^-24. Multiplying by sign keeps -0.0 for
    // 0x8000.
    if (exponent == 0)
        return sign * std::ldexp(double(mantissa), -24);
    if (exponent == 31)
        return mantissa == 0 ? sign * INFINITY : NAN;
    // The implicit one is 1024 in units of the mantissa: 0x3C00 has exponent 15 and mantissa 0,
    // giving 1024 * 2^-10 = 1.
    return sign * std::ldexp(double(1024 + mantissa), exponent - 25);
}

// Nearest half, ties away from zero; results of magnitude 0 are +0; NaNs
// keep their top ten mantissa bits.
uint16_t ReferenceFloatToHalf(float f)
{
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    if (std::isnan(f))
        return uint16_t(sign | 0x7C00 | ((bits >> 13) & 0x3FF));
    const double v = std::fabs(double(f));
    // 65520 lies halfway between 65504, the largest half, and 65536; a tie goes away from zero, so
    // infinity starts exactly here.
    if (v >= 65520.0)
        return uint16_t(sign | 0x7C00);
    if (v == 0.0)
        return 0;
    int e = 0;
    std::frexp(v, &e);
    // frexp returns a fraction in [0.5, 1), so e - 1 is the exponent of the 1.x form. The clamp to
    // -14 gives subnormals the fixed spacing 2^-24.
    const int exponent = std::max(e - 1, -14);
    const double ulp = std::ldexp(1.0, exponent - 10);
    // ulp is a power of two, so the division is exact. v is a magnitude, so rounding ties up means
    // away from zero for both signs.
    const double r = std::floor(v / ulp + 0.5) * ulp;
    if (r == 0.0)
        return 0;
    uint16_t magnitude;
    if (r < std::ldexp(1.0, -14))
        magnitude = uint16_t(r / std::ldexp(1.0, -24));
    else
    {
        // Rounding may have carried r into the next power of two, so its exponent is taken afresh.
        // For 32784 the ulp is 32, 1024.5 rounds to 1025 and r is 32800; e2 is 16, the exponent
        // field 30 and the mantissa 1, giving 0x7801.
        int e2 = 0;
        const double m = std::frexp(r, &e2);
        magnitude = uint16_t(((e2 - 1 + 15) << 10) | uint16_t((m * 2.0 - 1.0) * 1024.0));
    }
    return uint16_t(sign | magnitude);
}
}

TEST(HalfFloat, EveryHalfExpandsExactly)
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        const float f = HalfToFloat(uint16_t(h));
        const double expected = ReferenceHalfValue(uint16_t(h));
        if (std::isnan(expected))
        {
            ASSERT_TRUE(std::isnan(f)) << std::hex << h;
            // NaNs never compare equal, so the payload is checked by its bits: the half's ten
            // mantissa bits sit at the top of the float's 23.
            ASSERT_EQ((std::bit_cast<uint32_t>(f) >> 13) & 0x3FF, h & 0x3FF) << std::hex << h;
        }
        else
            ASSERT_EQ(double(f), expected) << std::hex << h;
        // -0.0 == 0.0 holds, so the value comparison above cannot see a lost sign.
        ASSERT_EQ(std::signbit(f), (h & 0x8000) != 0) << std::hex << h;
    }
}

TEST(HalfFloat, EveryHalfRoundTripsExceptNegativeZero)
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        const uint16_t back = FloatToHalfRounded(HalfToFloat(uint16_t(h)));
        ASSERT_EQ(back, h == 0x8000 ? 0x0000 : h) << std::hex << h;
    }
}

TEST(HalfFloat, RoundsToNearestTiesAwayFromZero)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65519.996f, 0x7BFF},
        {65520.0f, 0x7C00},
        {1e9f, 0x7C00},
        {-INFINITY, 0xFC00},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0001},                   // tie between 0 and the smallest subnormal
        {std::nextafter(std::ldexp(1.0f, -25), 0.0f), 0x0000},
        {-std::ldexp(1.0f, -26), 0x0000},                  // rounds to zero: +0, the sign dropped
        {-std::ldexp(1.0f, -25), 0x8001},
        {-0.0f, 0x0000},
        {std::ldexp(1.0f, -14), 0x0400},                   // smallest normal
        {std::ldexp(1.0f, -14) - std::ldexp(1.0f, -25), 0x0400},  // subnormal tie carrying into the exponent
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},            // tie in the table path
        {-(1.0f + std::ldexp(1.0f, -11)), 0xBC01},
        {std::nextafter(1.0f + std::ldexp(1.0f, -11), 0.0f), 0x3C00},
        {32768.0f + 16.0f, 0x7801},                        // tie at the largest exponent
        {std::bit_cast<float>(0x7FC00000u), 0x7E00},       // quiet NaN
        {std::bit_cast<float>(0xFF802000u), 0xFC01},       // NaN payload in the top ten bits
        {std::bit_cast<float>(0x7F800001u), 0x7C00},       // NaN without top bits becomes infinity
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalfRounded(c.value), c.half) << c.value;
}

TEST(HalfFloat, MatchesReferenceOverEveryExponent)
{
    std::mt19937 rng(44);
    for (uint32_t signAndExponent = 0; signAndExponent < 512; ++signAndExponent)
    {
        // A half drops 13 mantissa bits, so 0x1000 is a tie in the normal range, with neighbours
        // on either side. 0x3000 is a tie above an odd mantissa, and 0x7FF000 a tie that carries
        // into the exponent.
        const uint32_t mantissas[] = {0, 1, 0x0FFF, 0x1000, 0x1001, 0x2000 - 1, 0x3000, 0x7FDFFF, 0x7FE000,
                                      0x7FEFFF, 0x7FF000, 0x7FFFFF};
        for (uint32_t m : mantissas)
        {
            const float f = std::bit_cast<float>((signAndExponent << 23) | m);
            ASSERT_EQ(FloatToHalfRounded(f), ReferenceFloatToHalf(f)) << std::hex << std::bit_cast<uint32_t>(f);
        }
        for (int i = 0; i < 2000; ++i)
        {
            const float f = std::bit_cast<float>(uint32_t((signAndExponent << 23) | (rng() & 0x7FFFFF)));
            ASSERT_EQ(FloatToHalfRounded(f), ReferenceFloatToHalf(f)) << std::hex << std::bit_cast<uint32_t>(f);
        }
    }
}
