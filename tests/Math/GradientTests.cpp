/*
 * Checks gradient evaluation on a 16-bit time scale, the repair of key counts, and the merged
 * table built from a gradient. Colour and alpha have separate key times and counts but share the
 * colour stored per key. The merged table is compared with the gradient it was built from.
 */
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
GradientNEW BlackToWhite()
{
    // Key counts and times stay as constructed, which the tests take to be two keys at 0 and
    // 65535.
    GradientNEW g;
    g.GetKey(0) = ColorRGBA32(0, 0, 0, 255);
    g.GetKey(1) = ColorRGBA32(255, 255, 255, 255);
    return g;
}
} // namespace

TEST(GradientNEW, InterpolatesInFixedPointRoundingDown)
{
    const GradientNEW g = BlackToWhite();
    // 255 * 32768 / 65535 is about 127.502, cut to 127.
    EXPECT_EQ(g.Evaluate(32768u), ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(g.Evaluate(0u), ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(g.Evaluate(65535u), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.Evaluate(0.5f), ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(g.Evaluate(-3.0f), ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(g.Evaluate(std::nanf("")), ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(g.Evaluate(7.0f), ColorRGBA32(255, 255, 255, 255));
}

TEST(GradientNEW, AlphaKeysReplaceTheColourAlpha)
{
    GradientNEW g = BlackToWhite();
    // Alpha keys 0 -> 200 over [16384, 49152]; the colour keys' own alpha is ignored.
    g.GetKey(0).a = 0;
    g.GetKey(1).a = 200;
    g.GetAlphaTime(0) = 16384;
    g.GetAlphaTime(1) = 49152;
    EXPECT_EQ(g.Evaluate(0u).a, 0);
    // Halfway between the alpha times: (32768 - 16384) / 32768 of 200 is 100.
    EXPECT_EQ(g.Evaluate(32768u).a, 100);
    EXPECT_EQ(g.Evaluate(65535u).a, 200);
    // Colour still runs over the full range with the colour part's alpha gone.
    EXPECT_EQ(g.Evaluate(32768u).r, 127);
}

TEST(GradientNEW, ReadRepairRaisesMissingKeysAndCapsCountsAtEight)
{
    GradientNEW g;
    g.GetKey(0) = ColorRGBA32(10, 20, 30, 40);
    g.GetKey(1) = ColorRGBA32(1, 2, 3, 4);
    g.GetColorTime(0) = 500;
    g.SetNumColorKeys(1);
    g.SetNumAlphaKeys(200);
    g.RepairKeyCounts();
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetNumAlphaKeys(), 8);
    // The lone colour is copied to key 1 without its alpha, which belongs to the alpha keys and
    // stays 4; the times are stretched from 500 to the whole range.
    EXPECT_EQ(g.GetKey(1), ColorRGBA32(10, 20, 30, 4));
    EXPECT_EQ(g.GetColorTime(0), 0);
    EXPECT_EQ(g.GetColorTime(1), 65535);
    EXPECT_EQ(g.Evaluate(40000u).r, 10);

    g.SetNumAlphaKeys(0);
    g.RepairKeyCounts();
    EXPECT_EQ(g.GetKey(1).a, 40);
    EXPECT_EQ(g.GetAlphaTime(1), 65535);
}

TEST(MergedGradient, AgreesWithDirectEvaluationAndHoldsEachTimeOnce)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 200; ++round)
    {
        GradientNEW g;
        const int colors = 2 + round % 7, alphas = 2 + (round / 7) % 7;
        for (int i = 0; i < 8; ++i)
            g.GetKey(i) = ColorRGBA32(uint32_t(rng()));
        // Ascending times, often shared between the two kinds.
        uint16_t t = 0;
        // At most seven steps below 8000 are added before the last key, 55993 in total, so the
        // 16-bit time can't wrap and fall out of order.
        for (int i = 0; i < colors; ++i, t = uint16_t(t + rng() % 8000))
            g.GetColorTime(i) = t;
        uint16_t alphaTimes[8];
        // Copies a colour time in about half the cases so that the merge meets shared times; the
        // sort restores ascending order.
        for (int i = 0; i < alphas; ++i)
            alphaTimes[i] = i < colors && rng() % 2 ? g.GetColorTime(i) : uint16_t(rng() % 65536);
        std::sort(alphaTimes, alphaTimes + alphas);
        for (int i = 0; i < alphas; ++i)
            g.GetAlphaTime(i) = alphaTimes[i];
        g.SetNumColorKeys(colors);
        g.SetNumAlphaKeys(alphas);

        MergedGradient table;
        MergedGradient::Build(g, table);
        for (uint32_t i = 0; i < table.count; ++i)
        {
            if (i > 0)
            {
                EXPECT_LT(table.times[i - 1], table.times[i]);
            }
            EXPECT_EQ(MergedGradient::Evaluate(table, table.times[i]), g.Evaluate(table.times[i])) << round << " " << i;
        }
    }
}

TEST(MergedGradient, KeysAtOneTimeGiveOneEntryAndWhite)
{
    GradientNEW g = BlackToWhite();
    g.GetColorTime(1) = 0;
    g.GetAlphaTime(1) = 0;
    MergedGradient table;
    MergedGradient::Build(g, table);
    // Four keys share time 0, so only one distinct time is left.
    EXPECT_EQ(table.count, 1u);
    EXPECT_EQ(MergedGradient::Evaluate(table, 1234u), ColorRGBA32(255, 255, 255, 255));
}
