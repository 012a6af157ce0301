#pragma once
// Float to half-precision conversion through two 256-entry tables indexed by
// the float's exponent. Mantissa bits below the kept ones are dropped
// (truncation, no rounding): values too small become signed zero, values
// beyond the half range infinity, and NaN stays NaN when one of its upper
// ten mantissa bits is set. (The pixel-format code has its own, rounding
// conversion.)
//
// The engine's tables are built at compile time, so every thread may
// convert at any moment without a first-use race.

#include <cstdint>
#include <cstring>

struct FloatToHalfTables
{
    uint16_t base[256];
    uint8_t shift[256];
    uint8_t initialised;
};

// Fills the tables and sets the initialised byte.
constexpr void BuildFloatToHalfTables(FloatToHalfTables& tables)
{
    for (int i = 0; i < 256; ++i)
    {
        const int e = i - 127;
        if (e < -24)
        {
            tables.base[i] = 0;
            tables.shift[i] = 24;
        }
        else if (e < -14)
        {
            tables.base[i] = uint16_t(0x0400 >> (-e - 14));
            tables.shift[i] = uint8_t(-e - 1);
        }
        else if (e <= 15)
        {
            tables.base[i] = uint16_t((e + 15) << 10);
            tables.shift[i] = 13;
        }
        else if (e < 128)
        {
            tables.base[i] = 0x7C00;
            tables.shift[i] = 24;
        }
        else
        {
            tables.base[i] = 0x7C00;
            tables.shift[i] = 13;
        }
    }
    tables.initialised = 1;
}

constexpr FloatToHalfTables MakeFloatToHalfTables()
{
    FloatToHalfTables tables{};
    BuildFloatToHalfTables(tables);
    return tables;
}

inline constexpr FloatToHalfTables kFloatToHalfTables = MakeFloatToHalfTables();

// The conversion itself: half = base[e] | sign | (mantissa >> shift[e]).
inline uint16_t ConvertFloatToHalf(const FloatToHalfTables& tables, float value)
{
    uint32_t f;
    std::memcpy(&f, &value, sizeof(f));
    const uint32_t e = (f >> 23) & 255;
    return uint16_t(tables.base[e] | ((f >> 16) & 0x8000) | ((f & 0x7FFFFF) >> tables.shift[e]));
}

// Converts with the given tables, building them first when they are not.
// The caller owns the tables and their thread safety.
inline uint16_t FloatToHalf(FloatToHalfTables& tables, float value)
{
    if (tables.initialised == 0)
        BuildFloatToHalfTables(tables);
    return ConvertFloatToHalf(tables, value);
}

// Converts with the engine's tables.
inline uint16_t FloatToHalf(float value) { return ConvertFloatToHalf(kFloatToHalfTables, value); }
