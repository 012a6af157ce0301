/*
 * Gives the device tests their surfaces, target setups and ways to see what a frame did. Render
 * surfaces made through the helpers are listed and destroyed in teardown, while a further display
 * surface has to be destroyed by the test that makes it. Commands are read from the current
 * command buffer, so they are checked before CommitFrame hands it over, and pixels afterwards.
 */
#pragma once
// A Metal device per test over the stand-in, installed as the real device,
// with a display of its own: colour (BGRA8, flipped) and depth surfaces of
// 64 x 32 handed to the frame start, as the shell does. The capabilities
// are restored after the test.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/GfxDeviceMetal/MetalTestSupport.h"

class MetalDeviceFixture : public MetalFixture
{
protected:
    void SetUp() override
    {
        MetalFixture::SetUp();
        // The capabilities are global and the next call overwrites them, so the copy has to be
        // taken first.
        m_SavedCaps = GetGraphicsCaps();
        FillGraphicsCapsMetal("test", 1024);
        m_Device = TAVIX_NEW(GfxDeviceMetal, kMemGfxDevice)(GetMetalSystemDefaultDevice());
        // Both global device pointers are cleared again in TearDown before the device is deleted,
        // so neither is left pointing at freed memory.
        SetGfxDevice(m_Device);
        SetRealGfxDevice(m_Device);
        m_DisplayColor = MakeDisplaySurface(true, MTLPixelFormatBGRA8Unorm);
        m_DisplayDepth = MakeDisplaySurface(false, MTLPixelFormatDepth32Float);
    }
    // Surfaces go first because the device destroys them, then the device, and last the back-end
    // state in the base teardown. A derived fixture has to release whatever depends on the device
    // before it calls this.
    void TearDown() override
    {
        for (RenderSurfaceBase* surface : {m_DisplayColor, m_DisplayDepth})
        {
            m_Device->DestroyRenderSurfacePlatform(surface);
            m_Device->DeallocRenderSurface(surface);
        }
        for (RenderSurfaceHandle& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        TAVIX_DELETE(m_Device, kMemGfxDevice);
        GetGraphicsCaps() = m_SavedCaps;
        MetalFixture::TearDown();
    }

    // Builds a display surface by hand instead of through the device's surface creation: the
    // texture comes from the system device and the surface is filled in around it. The caller must
    // destroy the surface, first its platform part and then the object.
    RenderSurfaceBase* MakeDisplaySurface(bool isColor, MTLPixelFormat format, int32_t width = 64, int32_t height = 32)
    {
        MetalRef<MTLTextureDescriptor> descriptor;
        // Adopt takes over the reference that new returns, so the descriptor is released when the
        // function ends.
        descriptor.Adopt(new MTLTextureDescriptor());
        descriptor->width = uint64_t(width);
        descriptor->height = uint64_t(height);
        descriptor->pixelFormat = format;
        MTLTexture* texture = GetMetalSystemDefaultDevice()->newTextureWithDescriptor(descriptor.Get());
        const MetalSurfaceDesc desc = {width, height, 1, 1, 1};
        RenderSurfaceBase* surface =
            MetalFillRenderSurface(nullptr, isColor, kTexDim2D, MetalSurfaceTextureID(nullptr, texture), format, 0, desc);
        AsMetalSurface(surface)->texture = texture;  // takes the reference
        return surface;
    }
    // A render-texture surface destroyed after the test.
    RenderSurfaceHandle MakeColorSurface(int32_t width, int32_t height, int32_t samples, uint32_t flags = 0,
                                         int32_t format = 0)
    {
        // The list keeps one handle for teardown and the test gets a copy, so a test must not
        // destroy the surface itself.
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), width, height, samples, 1,
                                                                kTexDim2D, format, flags));
        return m_Surfaces.back();
    }
    RenderSurfaceHandle MakeDepthSurface(int32_t width, int32_t height, int32_t samples, int32_t depthFormat)
    {
        // Depth surfaces are created with texture ID 0, while colour surfaces get a fresh ID.
        m_Surfaces.push_back(
            m_Device->CreateRenderDepthSurface(0, width, height, samples, kTexDim2D, depthFormat, 0));
        return m_Surfaces.back();
    }
    // Describes a single colour target with an optional depth surface. The colour count stays 1
    // even for an empty handle. Load and store actions keep their defaults, and tests change them
    // in the returned copy.
    GfxRenderTargetSetup Targets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t mip = 0)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        setup.mipLevel = mip;
        return setup;
    }
    void StartFrame() { m_Device->StartFrame(m_DisplayColor, m_DisplayDepth); }
    // The recorded list of the frame so far (the current command buffer).
    std::vector<std::string> FrameCommands() const
    {
        // Without a current buffer the list is empty, so counts read zero instead of failing.
        MTLCommandBuffer* buffer = GetMetalBackendState().commandBuffer.Get();
        return buffer != nullptr ? DescribeMetalCommands(*buffer) : std::vector<std::string>();
    }
    // Counts the commands whose text starts with the prefix. Searching backwards from position 0
    // can match only at the start of a line, so the same words further inside a line are not
    // counted.
    int CountCommands(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& line : FrameCommands())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // Ends and commits the frame's buffer, so its actions run on the CPU.
    void CommitFrame()
    {
        // Metal requires encoding to have ended before a buffer is committed, so the pass is
        // closed first. If there is no buffer to hand over, nothing is committed.
        m_Device->EndRenderPass();
        if (MTLCommandBuffer* buffer = m_Device->PrepareCommitFrame())
            buffer->commit();
    }

    GfxDeviceMetal* m_Device = nullptr;
    RenderSurfaceBase* m_DisplayColor = nullptr;
    RenderSurfaceBase* m_DisplayDepth = nullptr;
    std::vector<RenderSurfaceHandle> m_Surfaces;
    GraphicsCaps m_SavedCaps;
};

// The first pixel (4 bytes) of a texture's level.
inline std::vector<uint8_t> MetalPixel(const MTLTexture* texture, uint64_t level = 0, uint64_t x = 0, uint64_t y = 0)
{
    // The size follows the format, for example 4 bytes for BGRA8, and the bytes come in memory
    // order: blue, green, red, alpha. The region is a single pixel, so the row length equals the
    // pixel size.
    std::vector<uint8_t> pixel(GetMTLPixelFormatLayout(texture->pixelFormat()).bytesPerBlock);
    texture->getBytes(pixel.data(), pixel.size(), MTLRegionMake2D(x, y, 1, 1), level);
    return pixel;
}
