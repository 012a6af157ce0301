/*
 * Builds the two lookup tables at compile time and converts the floats that the base table marks
 * with 0. The inline conversion in the header tries kFloatToHalfBaseTable first and calls
 * FloatToHalfRoundedSlow only for those entries.
 */
#include "Runtime/Image/HalfFloat.h"

namespace
{
constexpr float BuildHalfToFloat(uint32_t half)
{
    const uint32_t sign = (half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    if (exponent == 31)
        return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
    // Adding 112 changes the exponent bias from 15 to 127. Half 0x3C00 has exponent 15, which
    // becomes 127, giving 1.0.
    if (exponent != 0)
        return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
    if (mantissa == 0)
        return std::bit_cast<float>(sign);
    // Subnormal: normalise until the implicit bit (bit 10) is set.
    uint32_t e = 113;
    // Each shift halves the scale to make up for doubling the mantissa. Mantissa 0x200 needs one
    // shift, so e ends at 112 and the value is 2^-15. A zero mantissa would never end the loop,
    // hence the earlier return.
    while ((mantissa & 0x400u) == 0)
    {
        mantissa <<= 1;
        --e;
    }
    return std::bit_cast<float>(sign | (e << 23) | ((mantissa & 0x3FFu) << 13));
}

constexpr std::array<float, 65536> MakeHalfToFloatTable()
{
    std::array<float, 65536> table{};
    for (uint32_t h = 0; h < 65536; ++h)
        table[h] = BuildHalfToFloat(h);
    return table;
}

constexpr std::array<uint16_t, 512> MakeFloatToHalfBaseTable()
{
    std::array<uint16_t, 512> table{};
    // The smallest entry is 1 << 10, so a normal exponent never yields the 0 that selects the slow
    // path.
    for (uint32_t e = 113; e <= 141; ++e)
    {
        table[e] = uint16_t((e - 112) << 10);
        table[e | 0x100] = uint16_t(((e - 112) << 10) | 0x8000);
    }
    return table;
}
}

extern constexpr std::array<float, 65536> kHalfToFloatTable = MakeHalfToFloatTable();
extern constexpr std::array<uint16_t, 512> kFloatToHalfBaseTable = MakeFloatToHalfBaseTable();

uint16_t FloatToHalfRoundedSlow(uint32_t bits)
{
    if ((bits & 0x7FFFFFFFu) == 0)
        return 0;
    const uint32_t sign = (bits >> 16) & 0x8000u;
    uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent < 102)
        return 0;
    if (exponent <= 112)
    {
        // Subnormal half: the first dropped bit rounds (ties away from zero).
        const uint32_t f = (mantissa | 0x800000u) >> (113 - exponent);
        // A carry out of the mantissa lands in the exponent field, turning the largest subnormal
        // into 0x400, the smallest normal half.
        return uint16_t(sign | (((f >> 13) & 0x7FFu) + ((f >> 12) & 1u)));
    }
    if (exponent == 255)
    {
        if (mantissa == 0)
            return uint16_t(sign | 0x7C00u);
        return uint16_t(sign | 0x7C00u | ((bits >> 13) & 0x3FFu));
    }
    // Exponents from 142 on: the largest half exponent, or overflow.
    if (mantissa & 0x1000u)
    {
        // From 0x7FE000 on, rounding up would overflow the mantissa, so it carries into the
        // exponent. For 65520 that moves exponent 142 to 143, which gives infinity below.
        if (mantissa < 0x7FE000u)
            mantissa += 0x2000u;
        else
        {
            mantissa = 0;
            exponent += 1;
        }
    }
    if (exponent - 112 >= 31)
        return uint16_t(sign | 0x7C00u);
    return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}
