#pragma once
// Rand: a xorshift generator with 128 bits of state, and the process-wide
// instance behind the scripting random calls.
//
// The global generator is seeded from the wall clock while the process
// starts (before any script runs), so two runs give different sequences
// unless scripts reseed it. It is not synchronised: main-thread script calls
// read and advance it in place.

#include <cstdint>

class Rand
{
public:
    constexpr explicit Rand(uint32_t seed = 0) : x(0), y(0), z(0), w(0) { SetSeed(seed); }

    // x = seed; y, z and w each 1812433253 times the previous word plus 1
    // (modulo 2^32).
    constexpr void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    // The next 32-bit value.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // A float in [0, 1): the low 23 bits of the next value times 2^-23.
    // The factor is exactly 2^-23: the decimal 1.192093e-7 rounds to the
    // float just above it, which takes the largest value to 1.0.
    float GetFloat() { return ToFloat(Get()); }
    static float ToFloat(uint32_t value) { return float(value & 0x007FFFFFu) * (1.0f / 8388608.0f); }

    uint32_t x, y, z, w;
};

// A float from min to max, both ends included: the low 23 bits of the next
// value times the float just above 2^-23 (bits 0x34000001) give t in [0, 1],
// and the result is t * min + (1 - t) * max.
float RandomRange(Rand& rand, float min, float max);
// For min < max a value in [min, max), for max < min one in (max, min]
// (unsigned remainders, wrapping arithmetic); min == max gives min without
// stepping the generator.
int32_t RandomRange(Rand& rand, int32_t min, int32_t max);

// The process-wide generator.
Rand& GetGlobalRandom();
// Seeds the global generator from the calendar time in seconds (truncated to
// 32 bits). Runs once as a static initialiser; callable again to reseed.
void InitializeGlobalRandom();
