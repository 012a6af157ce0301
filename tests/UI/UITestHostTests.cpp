// The host's own services seen from native code: a failing C# assertion
// names its file and line; ReadPixel reads the display with the lower left
// corner at (0, 0).
#include <gtest/gtest.h>

#include <string>

#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/UI/UITestHost.h"

TEST(UITestHost, AFailingAssertionNamesItsFileAndLine)
{
    std::string failure;
    EXPECT_FALSE(RunManagedTest("UIRunnerProbe.FailsAnAssertion", failure));
    EXPECT_NE(failure.find("stepped time: expected <0.375 (System.Single)>, was <0.5 (System.Single)>"),
              std::string::npos)
        << failure;
    EXPECT_NE(failure.find("HostProbes.cs:30"), std::string::npos) << failure;
}

TEST(UITestHost, ReadPixelReadsTheDisplayFromItsLowerLeftCorner)
{
    ASSERT_TRUE(SetUITestScreen(8, 4, 96.0f));
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    ASSERT_NE(device, nullptr);
    ApiGLES& api = device->GetApi();
    api.BindFramebuffer(0, TavixGetMainDisplayFramebufferGLES());
    api.glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    api.glClear(GL_COLOR_BUFFER_BIT);
    // Only the lower left pixel red.
    api.glEnable(GL_SCISSOR_TEST);
    api.glScissor(0, 0, 1, 1);
    api.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    api.glClear(GL_COLOR_BUFFER_BIT);
    api.glDisable(GL_SCISSOR_TEST);
    device->InvalidateState();

    const struct
    {
        int32_t x, y;
        ColorRGBA32 expected;
    } cases[] = {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 255, 0, 255}}, {0, 1, {0, 255, 0, 255}}, {7, 3, {0, 255, 0, 255}}};
    for (const auto& c : cases)
    {
        ColorRGBA32 pixel;
        ASSERT_TRUE(ReadUITestPixel(c.x, c.y, pixel)) << c.x << ", " << c.y;
        EXPECT_EQ(c.expected.GetUInt32(), pixel.GetUInt32()) << c.x << ", " << c.y;
    }
}
