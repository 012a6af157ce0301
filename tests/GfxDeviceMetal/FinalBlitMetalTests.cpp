/*
 * Runs the final blit on a Metal device and checks the commands it records, how often it builds a
 * pipeline, and what happens when the pipeline is refused. Each test starts a frame on the
 * fixture's display surfaces, then blits in one call or prepares and draws in two steps. The blit
 * state belongs to the test and is emptied before the device is deleted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "tests/GfxDeviceMetal/MetalDeviceTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
class FinalBlitMetalTest : public MetalDeviceFixture
{
protected:
    void TearDown() override
    {
        // The base teardown deletes the device, so the blit state is reset first, while the device
        // still exists.
        m_Blit.Reset();
        MetalDeviceFixture::TearDown();
    }
    MetalFinalBlitState m_Blit;
};
}

TEST_F(FinalBlitMetalTest, TheQuadCopiesWithoutAFlipAndEncodesOneDraw)
{
    StartFrame();
    RenderSurfaceHandle offscreen = MakeColorSurface(64, 32, 1);
    // A fresh ID with no texture yet. The blit puts the offscreen texture under it, which the
    // FindTexture check below reads back.
    const TextureID id = m_Device->CreateTextureID();
    MetalBlitToDisplaySurface(m_Blit, *m_Device, offscreen.object, m_DisplayColor, m_DisplayDepth, id);
    ASSERT_TRUE(m_Blit.vertexFunction);
    EXPECT_EQ("vprog", m_Blit.vertexFunction->name());
    EXPECT_EQ("fshader", m_Blit.fragmentFunction->name());
    float quad[16];
    std::memcpy(quad, m_Blit.vertexBuffer->contents(), sizeof(quad));
    // A vertex is four floats: x, y, u, v. Position y = 1 paired with v = 0 puts the texture's
    // first row at the top of the display, so nothing is flipped.
    EXPECT_EQ((std::vector<float>{-1, 1, 0, 0}), std::vector<float>(quad, quad + 4));  // top-left has uv (0, 0)
    EXPECT_EQ(AsMetalSurface(offscreen)->texture, m_Device->GetTextures().FindTexture(id));
    // Six indices over the quad's four corners draw it as two triangles.
    const std::vector<std::string> expected = {
        "renderCommandEncoderWithDescriptor:",
        "setRenderPipelineState: pipeline 'Final Blit'",
        "setCullMode: 0",
        "setVertexBuffer:offset:atIndex: buffer 0 0",
        "setFragmentTexture:atIndex: texture 0",
        "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount: 3 6 0 buffer 0 1",
        "endEncoding",
    };
    // Only the tail of the list is compared, so commands recorded before the blit don't matter.
    // The size check keeps the iterator subtraction inside the list.
    const std::vector<std::string> list = FrameCommands();
    ASSERT_GE(list.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(list.end() - ptrdiff_t(expected.size()), list.end()));
    m_Device->DeleteTexture(id);
}

TEST_F(FinalBlitMetalTest, ThePipelineIsBuiltOncePerDrawableFormat)
{
    StartFrame();
    EXPECT_TRUE(MetalFinalBlitPrepare(m_Blit, *m_Device, m_DisplayColor));
    // Another surface of the same format reuses the pipeline, so the count stays at 1. The sRGB
    // variant below is a different format and raises it to 2.
    RenderSurfaceBase* next = MakeDisplaySurface(true, MTLPixelFormatBGRA8Unorm);
    EXPECT_TRUE(MetalFinalBlitPrepare(m_Blit, *m_Device, next));
    EXPECT_EQ(1, MetalPipelineStateCreationCount());
    RenderSurfaceBase* srgb = MakeDisplaySurface(true, MTLPixelFormatBGRA8Unorm_sRGB);
    EXPECT_TRUE(MetalFinalBlitPrepare(m_Blit, *m_Device, srgb));
    EXPECT_EQ(2, MetalPipelineStateCreationCount());
    // Display surfaces made by a test are not in the fixture's list, so the test destroys them
    // itself, the platform part before the surface object.
    for (RenderSurfaceBase* surface : {next, srgb})
    {
        m_Device->DestroyRenderSurfacePlatform(surface);
        m_Device->DeallocRenderSurface(surface);
    }
}

TEST_F(FinalBlitMetalTest, ARefusedPipelineIsLoggedAndDrawsNothing)
{
    StartFrame();
    LogCapture log;
    MetalInjectPipelineRefusal("Invalid pixel format", "BGRA8 expected");
    // Prepare returns true even though the pipeline was refused, so its result does not tell
    // whether a draw will follow. The count of zero draws below does.
    EXPECT_TRUE(MetalFinalBlitPrepare(m_Blit, *m_Device, m_DisplayColor));
    MetalFinalBlitDraw(m_Blit, *m_Device, 0);
    EXPECT_NE(std::string::npos,
              log.Stop().find("Metal: Error creating pipeline state: Invalid pixel format\nBGRA8 expected\n"));
    EXPECT_EQ(0, CountCommands("drawIndexedPrimitives:"));
}
