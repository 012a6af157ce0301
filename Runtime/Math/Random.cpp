#include "Runtime/Math/Random.h"

#include <bit>
#include <ctime>

namespace
{
// Constant-initialised: no other static initialiser can see it unseeded-then-reset.
constinit Rand s_GlobalRandom;

// Seeds the generator before main, whatever order the other static
// initialisers run in (the state needs no construction of its own).
struct GlobalRandomSeeder
{
    GlobalRandomSeeder() { InitializeGlobalRandom(); }
} s_GlobalRandomSeeder;
}

Rand& GetGlobalRandom()
{
    return s_GlobalRandom;
}

void InitializeGlobalRandom()
{
    s_GlobalRandom.SetSeed(uint32_t(std::time(nullptr)));
}

float RandomRange(Rand& rand, float min, float max)
{
    const float t = float(rand.Get() & 0x007FFFFFu) * std::bit_cast<float>(0x34000001u);
    return t * min + (1.0f - t) * max;
}

int32_t RandomRange(Rand& rand, int32_t min, int32_t max)
{
    if (min == max)
        return min;
    const uint32_t value = rand.Get();
    if (min < max)
        return int32_t(uint32_t(min) + value % (uint32_t(max) - uint32_t(min)));
    return int32_t(uint32_t(min) - value % (uint32_t(min) - uint32_t(max)));
}
