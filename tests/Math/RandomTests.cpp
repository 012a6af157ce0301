/*
 * Pins the generator to fixed draws for two seeds, checks the conversion of 32 bits to a float
 * below one, and checks that the global generator is seeded from the clock.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "Runtime/Math/Random.h"

TEST(Rand, SeedingAndSequenceMatchTheXorshiftReference)
{
    Rand rand(0);
    EXPECT_EQ(0u, rand.x);
    EXPECT_EQ(1u, rand.y);
    EXPECT_EQ(1812433254u, rand.z);
    EXPECT_EQ(1900727103u, rand.w);
    // Values worked out independently of this code.
    const uint32_t fromZero[] = {1900725526u, 1900725046u, 559298752u, 107093222u};
    // With seed 0, x is 0 and the first draw is just w ^ (w >> 19): 1900727103 ^ 3625 =
    // 1900725526.
    for (uint32_t expected : fromZero)
        EXPECT_EQ(expected, rand.Get());

    rand.SetSeed(12345);
    const uint32_t fromSeed[] = {692788716u, 3673367756u, 558115199u};
    for (uint32_t expected : fromSeed)
        EXPECT_EQ(expected, rand.Get());
}

TEST(Rand, FloatUsesTheLow23BitsAndStaysBelowOne)
{
    EXPECT_EQ(0.0f, Rand::ToFloat(0xFF800000u));
    EXPECT_EQ(0.5f, Rand::ToFloat(0x00400000u));
    EXPECT_EQ(1.0f - 1.0f / 8388608.0f, Rand::ToFloat(0x007FFFFFu));
    EXPECT_LT(Rand::ToFloat(0xFFFFFFFFu), 1.0f);
}

TEST(Rand, GlobalGeneratorIsSeededFromTheClockBeforeMain)
{
    Rand& global = GetGlobalRandom();
    const uint32_t now = uint32_t(std::time(nullptr));
    EXPECT_LE(global.x, now);
    // x holds the seed only until the first draw; the hour allows for a long run before this test.
    EXPECT_GE(global.x + 3600u, now);
    EXPECT_EQ(global.x * 1812433253u + 1u, global.y);

    // Reseeding starts the sequence of the current second.
    global.Get();
    InitializeGlobalRandom();
    EXPECT_GE(global.x, now);
    EXPECT_EQ(global.x * 1812433253u + 1u, global.y);
}
