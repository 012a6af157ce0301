#pragma once
// 16-bit half floats of the half texture formats, converted through tables
// that are constant data (built by the compiler), so every thread may use
// them from the first instruction on.
//
// HalfToFloat is exact (subnormals, infinities and NaNs included).
// FloatToHalfRounded rounds to the nearest half, ties away from zero; both
// zeros and values below 2^-25 give +0, values from 65520 on give infinity,
// NaNs keep the top ten mantissa bits (a NaN with none set becomes
// infinity). It is not the truncating conversion that vertex and pixel
// writers use elsewhere in the engine.

#include <array>
#include <bit>
#include <cstdint>

// Every half bit pattern's float.
extern const std::array<float, 65536> kHalfToFloatTable;
// Indexed by the float's sign and biased exponent (its top 9 bits): the half
// sign and exponent bits for float exponents 113-141 (normal halves), 0 for
// every other exponent.
extern const std::array<uint16_t, 512> kFloatToHalfBaseTable;

inline float HalfToFloat(uint16_t half) { return kHalfToFloatTable[half]; }

// The rare inputs: exponents outside the table's normal range.
uint16_t FloatToHalfRoundedSlow(uint32_t bits);

inline uint16_t FloatToHalfRounded(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t base = kFloatToHalfBaseTable[bits >> 23];
    if (base != 0)
        return uint16_t(base + (((bits & 0x7FFFFFu) + 0x1000u) >> 13));
    return FloatToHalfRoundedSlow(bits);
}
