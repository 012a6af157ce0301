// The host's display on Mesa: a framebuffer object of its own that the
// engine's render targets take as their default target.
#include <gtest/gtest.h>

#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/GfxDevice/opengles/support/HeadlessContextGLES.h"
#include "tests/GfxDevice/opengles/support/TargetDeviceGLES.h"

// The display is created, compared with the device's own records, cleared and read back, then
// destroyed, so each later check relies on the steps before it.
TEST(DisplaySurfaceGLESTest, TheDisplayIsAFramebufferOfItsOwnAndTheDefaultTarget)
{
    // Declared first so that it is destroyed last: api and device go away while the context still
    // exists.
    HeadlessContextGLES context(3);
    if (!context.IsValid())
        GTEST_SKIP() << "no headless GLES context";
    CreateNativeTextureMaps();
    GraphicsCaps caps;
    ApiGLES api(caps);
    int32_t level = 2;
    ASSERT_TRUE(api.Init(level));
    TargetDeviceGLES device(api);
    device.Start();

    ASSERT_TRUE(TavixCreateMainDisplaySurfaceGLES(device, 32, 24));
    const GLuint framebuffer = TavixGetMainDisplayFramebufferGLES();
    EXPECT_NE(framebuffer, 0u) << "never EGL's framebuffer";
    RenderTargetsGLES& targets = device.GetTargets();
    // The render targets and the context's state cache each keep a default framebuffer, and both
    // must name the display's.
    EXPECT_EQ(targets.GetDefaultFramebuffer(), framebuffer);
    EXPECT_EQ(device.GetContextStates().DefaultFramebuffer(), framebuffer) << "what the state reset binds";

    const RenderSurfaceGLES* color = ToSurfaceGLES(TavixGetMainDisplayColorSurface());
    const RenderSurfaceGLES* depth = ToSurfaceGLES(TavixGetMainDisplayDepthSurface());
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(color->format, kFormatRGBA8GLES);
    EXPECT_TRUE(api.GetTranslate().HasDepthAndStencil(depth->format));
    EXPECT_EQ(color->width, 32);
    EXPECT_EQ(color->height, 24);
    EXPECT_EQ(color->backBuffer, 1);
    EXPECT_NE(color->renderbuffer, 0u);
    EXPECT_EQ(targets.GetDefaultColor().renderbuffer, color->renderbuffer) << "the device's back buffer";
    RenderTargetSetupGLES setup;
    // Init takes non-const pointers, hence the casts. A setup made of the display's own records
    // must resolve to the display's framebuffer, not to another one.
    setup.Init(const_cast<RenderSurfaceGLES*>(color), const_cast<RenderSurfaceGLES*>(depth));
    EXPECT_EQ(targets.GetFramebuffer(setup), framebuffer) << "rendering into the display's records";

    targets.SetActive(RenderTargetsGLES::kSlotDefault, true);
    targets.Clear(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(api.GetFramebufferBinding(0), framebuffer);
    std::vector<uint8_t> pixels(32 * 24 * 4, 0);
    // glReadPixels reads from the framebuffer bound for reading, so the display's is bound there
    // first.
    api.BindFramebuffer(1, framebuffer);
    api.glReadPixels(0, 0, 32, 24, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // 32 x 24 pixels of four bytes are 3072 bytes, so i / 4 is the pixel's number, 0 to 767. The
    // clear color (0, 1, 0, 1) reads back as 0, 255, 0, 255.
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 4)),
                  (std::vector<uint8_t>{0, 255, 0, 255}))
            << "pixel " << i / 4;
    // Unbound before the destruction, so that the binding does not name a framebuffer that is
    // gone.
    api.BindFramebuffer(1, 0);

    // From here on color and depth must not be read: they point to the records of the display
    // being destroyed.
    TavixDestroyMainDisplaySurfaceGLES(device);
    EXPECT_EQ(TavixGetMainDisplayFramebufferGLES(), 0u);
    EXPECT_EQ(targets.GetDefaultFramebuffer(), 0u);
    EXPECT_EQ(TavixGetMainDisplayColorSurface(), nullptr);
}
