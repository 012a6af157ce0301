#include "Runtime/Math/Random.h"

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
