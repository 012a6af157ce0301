/*
 * Tests the list of native plug-ins: registering by name, finding by name, and reading back each
 * one's rendering callback and audio effect table by index. An index is the order of registration
 * and stays with its name. The list is global, so the fixture clears it before and after each
 * test, which lets every test count from index 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Modules/NativePluginRegistry.h"
#include "tests/Support/LogCapture.h"

namespace
{
std::string s_Events;
// The tests compare these callbacks by address to see which record was kept.
void RenderA(int32_t id) { s_Events += "A" + std::to_string(id) + " "; }
void RenderB(int32_t id) { s_Events += "B" + std::to_string(id) + " "; }

void* s_Effects[2] = {&s_Events, &s_Events};
int32_t TwoEffects(void*** definitions)
{
    *definitions = s_Effects;
    return 2;
}

class NativePluginRegistryTest : public testing::Test
{
protected:
    void SetUp() override { ClearNativePlugins(); }
    void TearDown() override { ClearNativePlugins(); }
};
}

TEST_F(NativePluginRegistryTest, StartsEmptyAndKeepsTheFirstRecordOfAName)
{
    NativePluginRenderingEvent events[4] = {};
    EXPECT_EQ(0, GetNativePluginCount());
    EXPECT_EQ(0, CopyNativePluginRenderingEvents(events, 4));

    EXPECT_EQ(0, RegisterNativePlugin("alpha", &RenderA, nullptr));
    EXPECT_EQ(1, RegisterNativePlugin("beta", nullptr, &TwoEffects));
    EXPECT_EQ(0, RegisterNativePlugin("alpha", &RenderB, &TwoEffects)) << "a known name keeps its record";
    EXPECT_EQ(2, GetNativePluginCount());
    EXPECT_EQ(1, FindNativePlugin("beta"));
    EXPECT_EQ(-1, FindNativePlugin("gamma"));

    // Rendering events by index, a library without one as null.
    ASSERT_EQ(2, CopyNativePluginRenderingEvents(events, 4));
    EXPECT_EQ(&RenderA, events[0]);
    EXPECT_EQ(nullptr, events[1]);
    // The second argument is the room in the array; with two plug-ins and room for one, only one
    // is copied and counted.
    EXPECT_EQ(1, CopyNativePluginRenderingEvents(events, 1));

    // Starts out non-null so that the null checked below proves the call wrote it.
    void** definitions = &s_Effects[0];
    EXPECT_EQ(0, GetNativePluginAudioEffectDefinitions(0, &definitions));
    EXPECT_EQ(nullptr, definitions);
    EXPECT_EQ(2, GetNativePluginAudioEffectDefinitions(1, &definitions));
    EXPECT_EQ(s_Effects, definitions);
    // Index 2 is one past the last plug-in; like -1, it gives no effects.
    EXPECT_EQ(0, GetNativePluginAudioEffectDefinitions(2, &definitions));
    EXPECT_EQ(0, GetNativePluginAudioEffectDefinitions(-1, &definitions));
}

TEST_F(NativePluginRegistryTest, RefusesBadNamesAndAFullList)
{
    LogCapture console;
    EXPECT_EQ(-1, RegisterNativePlugin(nullptr, &RenderA, nullptr));
    EXPECT_EQ(-1, RegisterNativePlugin("", &RenderA, nullptr));
    EXPECT_EQ(-1, RegisterNativePlugin(std::string(kMaxNativePluginNameLength + 1, 'n').c_str(), &RenderA, nullptr));
    // A name of exactly the maximum length is accepted and takes index 0, as the refused names
    // used up no entry. That is why the loop below starts at 1.
    EXPECT_EQ(0, RegisterNativePlugin(std::string(kMaxNativePluginNameLength, 'n').c_str(), &RenderA, nullptr));
    for (int32_t i = 1; i < kMaxNativePlugins; ++i)
        ASSERT_EQ(i, RegisterNativePlugin(("lib" + std::to_string(i)).c_str(), &RenderB, nullptr));
    EXPECT_EQ(-1, RegisterNativePlugin("one too many", &RenderA, nullptr));
    EXPECT_EQ(kMaxNativePlugins, GetNativePluginCount());
    EXPECT_NE(std::string::npos, console.Text().find("at most 64 plug-ins can be registered"));
    EXPECT_NE(std::string::npos, console.Text().find("needs a name"));
}
