// The render-target code driven by the OpenGL ES device itself: the
// blitter binding its state objects and viewport through the device, and a
// render texture destroyed while active.
#include <vector>

#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/ContextStatesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "tests/GfxDevice/opengles/device/DeviceTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Keeps every render texture a test makes and releases them while the device still exists, because
// the surfaces, their framebuffers and their GL textures are all freed through it.
class DeviceTargetsTest : public DeviceGLESTest
{
protected:
    void SetUp() override
    {
        CreateNativeTextureMaps();
        DeviceGLESTest::SetUp();
    }
    void TearDown() override
    {
        for (RenderSurfaceGLES* surface : m_Surfaces)
        {
            // The ID is read before the surface is destroyed, so deleting the texture does not
            // depend on what the surface holds afterwards. The surface's memory goes last, since
            // both steps before it work on its contents.
            const TextureID texture = surface->textureID;
            Targets().DestroySurface(surface, nullptr);
            DeleteTexture(texture);
            device->DeallocRenderSurface(surface);
        }
        DeviceGLESTest::TearDown();
    }

    RenderTargetsGLES& Targets() { return device->GetTargets(); }

    RenderSurfaceGLES* RenderTexture(int32_t width, int32_t height)
    {
        RenderSurfaceGLES* surface = ToSurfaceGLES(device->AllocRenderSurface(true));
        // Registered before anything can fail, so TearDown frees the surface even when the colour
        // storage cannot be made. The check below is an EXPECT because a fatal ASSERT cannot be
        // used in a function that returns a value.
        m_Surfaces.push_back(surface);
        surface->textureID = device->CreateTextureID();
        surface->width = width;
        surface->height = height;
        surface->depth = 1;
        surface->samples = 1;
        surface->dim = kTexDim2D;
        EXPECT_TRUE(CreateColorSurfaceGLES(*device, *surface, kFormatRGBA8GLES));
        return surface;
    }

    // The device's texture deletion is the texture issue's; until then the
    // test deletes its GL textures itself.
    void DeleteTexture(TextureID texture)
    {
        // Erasing the record yields the GL name it held. Zero means there is nothing to delete.
        GLuint name = EraseTextureRecordGLES(texture);
        if (name != 0)
            Api().DeleteTexture(name);
    }

    std::vector<uint8_t> Read(RenderSurfaceGLES* surface)
    {
        // Four bytes per pixel, so an 8 by 8 surface gives 256. Rows are then multiples of four
        // bytes, which matches GL's default pack alignment and leaves no padding between them.
        std::vector<uint8_t> pixels(size_t(surface->width) * size_t(surface->height) * 4, 0);
        Api().BindFramebuffer(1, Targets().GetColorFramebuffer(surface));
        Api().glReadPixels(0, 0, surface->width, surface->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        Api().BindFramebuffer(1, 0);
        return pixels;
    }

private:
    std::vector<RenderSurfaceGLES*> m_Surfaces;
};
}

TEST_F(DeviceTargetsTest, BlitterDrawsThroughTheDeviceStateAndRestoresTheViewport)
{
    // Left half red, right half green; the right half goes over the target.
    const int32_t width = 16, height = 8;
    std::vector<uint8_t> source(size_t(width) * height * 4);
    for (int32_t i = 0; i < width * height; ++i)
    {
        // Columns 0 to 7 are red and 8 to 15 green: i = 24 is column 8 of the second row, hence
        // green.
        const bool right = i % width >= width / 2;
        const uint8_t pixel[4] = {uint8_t(right ? 0 : 255), uint8_t(right ? 255 : 0), 0, 255};
        std::copy(pixel, pixel + 4, source.begin() + i * 4);
    }
    // This texture is not part of a render surface, so TearDown does not know it and the test
    // deletes it at the end.
    const TextureID texture = device->CreateTextureID();
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(texture);
    record->name = Api().CreateTexture(kTexDim2D, kFormatRGBA8GLES, 1, width, height, 1);
    Api().UploadTextureSubImage(record->name, kTexDim2D, kFormatRGBA8GLES, 0, 0, 0, 0, width, height, 1,
                                int32_t(source.size()), source.data());
    Api().GenerateMipmap(record->name, kTexDim2D);  // complete whatever the minification filter

    RenderSurfaceGLES* target = RenderTexture(8, 8);
    RenderTargetSetupGLES setup;
    setup.Init(target, nullptr);
    Targets().SetActiveSetup(setup);
    Targets().Prepare();
    // Both rectangles are smaller than the 8 by 8 target: the viewport covers 4 of its 64 pixels
    // and the scissor 16. The blit fills the target only if neither limits it, and both must be in
    // force again afterwards.
    device->SetViewport(RectInt(1, 1, 2, 2));
    device->SetScissorRect(RectInt(0, 0, 4, 4));
    // A culling, depth-testing, blending state bound before: the blitter's own
    // states replace it.
    GfxBlendState blend;
    blend.srcBlend = 5;
    blend.dstBlend = 6;
    device->SetBlendState(device->CreateBlendState(blend));
    GfxRasterState raster;
    raster.cullMode = kCullFront;
    device->SetRasterState(device->CreateRasterState(raster));

    // The source rectangle starts at x = 8 and is 8 by 8, the green half. It maps one to one onto
    // the target, so no red is filtered in at the border.
    Targets().Blitter().BlitRect(*device, width, height, texture, 8, 0, 8, 8, 0, 0, 8, 8);
    EXPECT_EQ(device->GetViewport(), RectInt(1, 1, 2, 2));
    EXPECT_TRUE(device->IsScissorEnabled());
    GLint viewport[4] = {};
    // Asks GL itself, since the device's own record of the viewport could be right while the
    // context still has the blitter's.
    Api().glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 1, 2, 2}));

    device->DisableScissor();
    const std::vector<uint8_t> pixels = Read(target);
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 4)),
                  (std::vector<uint8_t>{0, 255, 0, 255}))
            << "pixel " << i / 4;
    DeleteTexture(texture);
}

TEST_F(DeviceTargetsTest, DestroyingTheActiveRenderTextureLeavesTheDefaultTargetActive)
{
    RenderSurfaceGLES* target = RenderTexture(8, 8);
    RenderTargetSetupGLES setup;
    setup.Init(target, nullptr);
    Targets().SetActiveSetup(setup);
    Targets().Prepare();
    // Taken before the destruction so that the texture ID is still at hand for the deletion below.
    RenderSurfaceGLES copy = *target;
    LogCapture log;
    Targets().DestroySurface(target, device->GetContextStates());
    EXPECT_TRUE(log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object, device->GetBackBufferColorSurface().object);
    // The default framebuffer must really be bound in GL, not just be noted as the next target.
    EXPECT_EQ(Api().GetFramebufferBinding(0), device->GetDefaultFramebuffer());
    DeleteTexture(copy.textureID);
    // The surface is still in the fixture's list and TearDown will go over it again. With the ID
    // cleared it does not ask for the texture that was just deleted.
    target->textureID = 0;
}
