/*
 * Pins the particle random numbers to fixed values: the state and first draw of seed zero, the
 * turning of raw words into floats and bytes, the wrap of seed plus offset, and the counter behind
 * unset seeds.
 */
#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/ParticleRandom.h"

TEST(ParticleRandom, SeedZeroGivesTheKnownWordsAndFirstDraw)
{
    ParticleRandom random(0);
    const uint32_t* state = random.GetState();
    EXPECT_EQ(0u, state[0]);
    EXPECT_EQ(1u, state[1]);
    EXPECT_EQ(1812433254u, state[2]);
    EXPECT_EQ(1900727103u, state[3]);
    EXPECT_EQ(1900725526u, random.Get());
}

TEST(ParticleRandom, FloatDrawsReachBothEndsExactly)
{
    EXPECT_EQ(1.0f, ParticleRandom::ToFloat(0x7FFFFFu));
    EXPECT_EQ(1.0f, ParticleRandom::ToFloat(0xFFFFFFFFu)); // only the low 23 bits count
    EXPECT_EQ(0.0f, ParticleRandom::ToFloat(0u));
    EXPECT_EQ(0.0f, ParticleRandom::ToFloat(0xFF800000u));
    // The byte comes from bits 15 to 22, the top eight of the 23 used.
    EXPECT_EQ(0xABu, ParticleRandom::ToByte(0xABu << 15));
}

TEST(ParticleRandom, AParticleStreamAddsTheOffsetModulo32Bits)
{
    // 0xFFFFFFFF + 5 wraps to 4.
    ParticleRandom expected(4);
    ParticleRandom stream = ParticleRandomStream(0xFFFFFFFFu, 5);
    EXPECT_EQ(expected.Get(), stream.Get());
    // Negative offsets wrap the same way.
    ParticleRandom wrapped = ParticleRandomStream(10u, -13);
    // 10 - 13 = -3, which is 0xFFFFFFFD as 32 bits.
    ParticleRandom reference(0xFFFFFFFDu);
    EXPECT_EQ(reference.Get(), wrapped.Get());
    EXPECT_EQ(ParticleRandomFloat(77u, 3), ParticleRandom(80u).GetFloat());
}

TEST(ParticleRandom, TheSeedCounterStartsAtOneAndCountsEachUse)
{
    // The counter outlives a test, so it is reset before and after.
    ResetParticleSeedCounterForTests();
    EXPECT_EQ(1u, ChooseParticleSeed(0));
    EXPECT_EQ(2u, ChooseParticleSeed(0));
    EXPECT_EQ(42u, ChooseParticleSeed(42)); // a fixed seed takes no counter value
    EXPECT_EQ(3u, GetNextParticleSeed());
    ResetParticleSeedCounterForTests();
    EXPECT_EQ(1u, GetNextParticleSeed());
}
