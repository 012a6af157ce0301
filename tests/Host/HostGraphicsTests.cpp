/*
 * Checks how the host picks a graphics API from the build settings and what it reports about the
 * current OpenGL ES context and Metal. The context query and the Metal switch are process-wide, so
 * the tests that set them put them back at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/TavixAppController.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "tests/GfxDevice/opengles/support/HeadlessContextGLES.h"

TEST(HostGraphics, BuildSettingsListMapsToAPIsAndTheFirstThatStartsWins)
{
    // 16 maps to 4, 11 to 3 and 8 to 2; other numbers are dropped. List order decides, not the
    // highest API: {8, 11} becomes {2, 3} and 2 is chosen. A chosen value of 0 means none.
    const struct
    {
        std::vector<int32_t> renderers;
        bool metal;
        std::vector<int32_t> apis;
        int32_t chosen;
    } cases[] = {
        {{16, 11, 8}, false, {4, 3, 2}, 3},  // Metal unavailable: OpenGL ES 3
        {{16, 11, 8}, true, {4, 3, 2}, 4},
        {{8, 11}, false, {2, 3}, 2},
        {{16}, false, {4}, 0},                // nothing could start
        {{17, 4, 99}, false, {2}, 2},         // nothing mapped: OpenGL ES 2
        {{}, false, {2}, 2},
        {{8, 11, 16, 8}, false, {2, 3, 4}, 2}, // at most three entries are read
    };
    for (const auto& c : cases)
    {
        int32_t apis[3] = {};
        // The limit of 3 matches the array's size, so count never leads past its end.
        const int32_t count = MapGraphicsAPIs(c.renderers, 3, apis);
        EXPECT_EQ(std::vector<int32_t>(apis, apis + count), c.apis);
        EXPECT_EQ(ChooseRenderingAPI(apis, count, c.metal), c.chosen);
    }
}

TEST(HostGraphics, OpenGLESContextQueryAnswersTheCurrentEGLContext)
{
    InstallHostGraphics();
    EXPECT_EQ(GetCurrentContextGLES(), nullptr);
    {
        HeadlessContextGLES context(3);
        ASSERT_TRUE(context.IsValid());
        EXPECT_EQ(TavixGetCurrentEAGLContext(), context.GetContext());
        EXPECT_EQ(GetCurrentContextGLES(), context.GetContext());
    }
    // The context was destroyed with its block, so the query must not keep answering with the old
    // pointer.
    EXPECT_EQ(GetCurrentContextGLES(), nullptr);
    SetCurrentContextQueryGLES(nullptr);
}

TEST(HostGraphics, TheMetalDeviceAndBundleExistOnlyWhereMetalIsOn)
{
    SetHostMetalAvailable(false);
    EXPECT_EQ(nullptr, TavixGetMetalDevice());
    EXPECT_EQ(nullptr, TavixGetMetalBundle());
    SetHostMetalAvailable(true);
    EXPECT_NE(nullptr, TavixGetMetalDevice());
    EXPECT_NE(nullptr, TavixGetMetalBundle());
    SetHostMetalAvailable(false);
}
