/*
 * Checks when the real-time environment is used: real-time lightmaps must be on, and baked mode
 * rules it out only while baked lightmaps are on.
 */
#include <gtest/gtest.h>

#include "Runtime/GI/GISettings.h"

TEST(GISettings, UsesRealtimeEnvironmentUnlessBakedOrRealtimeIsOff)
{
    struct Case
    {
        uint32_t mode;
        bool baked;
        bool realtime;
        bool expected;
    };
    // The columns are mode, baked, real-time and expected answer. The last two rows show that
    // real-time off wins in either mode.
    const Case cases[] = {
        {GISettings::kEnvironmentRealtime, true, true, true},
        {GISettings::kEnvironmentBaked, true, true, false},   // the environment lives in the baked lightmaps
        {GISettings::kEnvironmentBaked, false, true, true},   // baked mode without baked lightmaps
        {GISettings::kEnvironmentRealtime, true, false, false},
        {GISettings::kEnvironmentBaked, false, false, false},
    };
    // The defaults alone already choose it.
    EXPECT_TRUE(GISettings().UsesRealtimeEnvironment());
    for (const Case& c : cases)
    {
        GISettings settings;
        settings.m_EnvironmentLightingMode = c.mode;
        settings.m_EnableBakedLightmaps = c.baked;
        settings.m_EnableRealtimeLightmaps = c.realtime;
        EXPECT_EQ(c.expected, settings.UsesRealtimeEnvironment()) << c.mode << c.baked << c.realtime;
    }
}
