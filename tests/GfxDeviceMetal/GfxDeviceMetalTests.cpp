/*
 * Drives a Metal graphics device through frames and checks both the state it reports and the
 * commands it records, from creation and frame counting to lazy passes, clears, mips, resolves and
 * flipped rectangles. Most tests start a frame, set targets, make a pass open and then look at the
 * result. Command lists are read from the current buffer before it is committed, while pixels are
 * read after the commit that runs the recorded work. Surfaces and the device come from the
 * fixture.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/ShellMetal.h"
#include "Runtime/Platform/Metal/MetalExecutor.h"
#include "tests/GfxDeviceMetal/MetalDeviceTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
class GfxDeviceMetalTest : public MetalDeviceFixture
{
};
}

TEST_F(GfxDeviceMetalTest, CreationNeedsTheShellsMetalDevice)
{
    // The shell seams are global, so they are saved here and put back before the other checks. An
    // empty set offers no Metal device, and creation then returns null after logging the screen
    // size.
    ShellSeamsMetal saved = Seam<ShellSeamsMetal>();
    Seam<ShellSeamsMetal>() = ShellSeamsMetal{};
    LogCapture log;
    EXPECT_EQ(nullptr, CreateGfxDeviceMetal());
    EXPECT_EQ("Init: screen size 0x0\n", log.Stop());
    Seam<ShellSeamsMetal>() = saved;

    // These are the capabilities that the fixture's SetUp filled in, and its TearDown restores the
    // earlier ones.
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ("Metal", caps.versionString);
    EXPECT_EQ(134u, caps.alwaysPresentVertexChannels);
    EXPECT_EQ(256.0f, caps.videoMemoryMB);
    EXPECT_TRUE(caps.hasLinearColorRendering);
    EXPECT_FALSE(caps.supportsTextureFormat[12]);
    EXPECT_TRUE(caps.supportsTextureFormat[33]);
    EXPECT_FALSE(caps.supportsTextureFormat[48]);  // ASTC is decoded
    EXPECT_TRUE(caps.supportsRenderTextureFormat[11]);
    EXPECT_EQ(kGfxRendererMetal, m_Device->GetRenderer());
}

TEST_F(GfxDeviceMetalTest, FramesCountAndPublishTheirCompletion)
{
    // With deferred completion a committed buffer waits until the test completes it, so the
    // started and the completed frame numbers can be seen apart.
    MetalSetDeferredCompletion(true);
    StartFrame();
    EXPECT_EQ(1u, GetMetalBackendState().frameCounter.load());
    MTLCommandBuffer* current = TavixGetCurrentCommandBufferMTL();
    ASSERT_NE(nullptr, current);
    // Preparing the commit hands the current buffer to the caller and leaves none behind. The
    // caller has to commit it, and the next StartFrame provides a new one.
    MTLCommandBuffer* committed = TavixPrepareCommitFrameMTL();
    EXPECT_EQ(current, committed);
    EXPECT_EQ(nullptr, TavixGetCurrentCommandBufferMTL());
    committed->commit();
    StartFrame();
    TavixPrepareCommitFrameMTL()->commit();
    // Two frames are committed but none has completed, so the published number is still 0. Each
    // completion then publishes its own frame: 1 first, then 2.
    EXPECT_EQ(0u, GetMetalBackendState().lastCompletedFrame.load());
    ASSERT_TRUE(MetalCompleteNextCommandBuffer());
    EXPECT_EQ(1u, GetMetalBackendState().lastCompletedFrame.load());
    ASSERT_TRUE(MetalCompleteNextCommandBuffer());
    EXPECT_EQ(2u, GetMetalBackendState().lastCompletedFrame.load());
}

TEST_F(GfxDeviceMetalTest, PassesOpenLazilyAndOnlyNewTargetsEndThem)
{
    StartFrame();
    RenderSurfaceHandle color = MakeColorSurface(64, 32, 1);
    GfxRenderTargetSetup setup = Targets(color, RenderSurfaceHandle());
    // Setting targets only records them; the encoder is created by EnsureRenderPass.
    m_Device->SetRenderTargets(setup);
    EXPECT_EQ(kMetalPassTargetsSet, m_Device->GetPassState());
    m_Device->EnsureRenderPass();
    // The same surface with other load and store actions, even with the rebind flag, does not end
    // the open pass. The encoder count therefore stays at 1.
    setup.flags = kRenderTargetForceRebind;
    setup.colorLoadAction = kLoadActionDontCare;
    setup.colorStoreAction = 1;
    m_Device->SetRenderTargets(setup);
    m_Device->EnsureRenderPass();
    EXPECT_EQ(1, CountCommands("renderCommandEncoderWithDescriptor:"));
    EXPECT_EQ(kMetalPassOpen, m_Device->GetPassState());

    // A clear ends the pass and opens another on the same targets, the
    // cleared buffers loading with Clear, at the mip level's size.
    m_Device->SetRenderTargets(Targets(color, RenderSurfaceHandle(), 1));
    // This small viewport must not survive the clear. The clear's pass resets viewport and scissor
    // to the whole target, and level 1 of a 64 x 32 surface is 32 x 16.
    m_Device->SetViewport(RectInt(1, 1, 4, 4));
    m_Device->EnsureRenderPass();
    m_Device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // One encoder for the first pass, one for the pass on mip level 1 and one for the pass that
    // the clear opens.
    EXPECT_EQ(3, CountCommands("renderCommandEncoderWithDescriptor:"));
    EXPECT_EQ(RectInt(0, 0, 32, 16), m_Device->GetViewport());
    EXPECT_EQ(RectInt(0, 0, 32, 16), m_Device->GetScissorRect());
    // Searching from the end finds the pass the clear opened rather than one of the two before it.
    const MetalCommand& last = [&]() -> const MetalCommand& {
        const std::vector<MetalCommand>& list = GetMetalBackendState().commandBuffer->commands();
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].kind == kMetalCmdBeginRenderPass)
                return list[i];
        return list.front();
    }();
    const MTLRenderPassDescriptor* pass = last.Object<MTLRenderPassDescriptor>(0);
    EXPECT_EQ(MTLLoadActionClear, pass->colorAttachments[0]->loadAction);
    EXPECT_EQ(1u, pass->colorAttachments[0]->level);
    EXPECT_EQ(color.object, m_Device->GetActiveRenderColorSurface(0).object);
    const std::vector<std::string> list = FrameCommands();
    // The clear's pass ends the list with a full-size viewport and scissor rectangle. The
    // rectangle is set even though scissoring is disabled.
    EXPECT_EQ("setViewport: 0 0 32 16 0 1", list[list.size() - 2]);
    EXPECT_EQ("setScissorRect: 0 0 32 16", list.back());
    EXPECT_FALSE(m_Device->IsScissorEnabled());
}

TEST_F(GfxDeviceMetalTest, EndingAPassFallsBackToTheBackBufferAndGeneratesMips)
{
    StartFrame();
    // A 4 x 4 surface with mipmaps has levels of 4, 2 and 1 pixels, which gives the three levels
    // checked below and makes level 2 a single pixel.
    RenderSurfaceHandle color = MakeColorSurface(4, 4, 1, kSurfaceCreateMipmap | kSurfaceCreateAutoGenerateMips);
    m_Device->SetRenderTargets(Targets(color, RenderSurfaceHandle()));
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    // Ending the pass makes the back buffer the active target again, with its 64 x 32 viewport,
    // and records one mip generation for the surface just left. The generation itself runs at the
    // commit, so the pixel is read after it.
    m_Device->EndRenderPass();
    EXPECT_EQ(kMetalPassEnded, m_Device->GetPassState());
    EXPECT_EQ(m_Device->GetBackBufferColorSurface().object, m_Device->GetActiveRenderColorSurface(0).object);
    EXPECT_EQ(RectInt(0, 0, 64, 32), m_Device->GetViewport());
    EXPECT_EQ(1, CountCommands("generateMipmapsForTexture:"));
    MTLTexture* texture = AsMetalSurface(color)->texture;
    CommitFrame();
    EXPECT_EQ(3u, texture->mipmapLevelCount());
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), MetalPixel(texture, 2));  // BGRA: blue
}

TEST_F(GfxDeviceMetalTest, MultisampledTargetsResolveAlwaysAndTheirDepthIsNeverStored)
{
    StartFrame();
    RenderSurfaceHandle color = MakeColorSurface(8, 8, 4);
    RenderSurfaceHandle depth = MakeDepthSurface(8, 8, 4, 1);
    // For a multisampled colour surface the second texture is the single-sample one that the pass
    // resolves into. The multisampled depth surface has none.
    ASSERT_NE(nullptr, AsMetalSurface(color)->secondTexture);
    EXPECT_EQ(nullptr, AsMetalSurface(depth)->secondTexture);
    GfxRenderTargetSetup setup = Targets(color, depth);
    // Discard applies to the multisampled contents only: the resolve still happens, and the far
    // corner (7, 7) of the resolve texture is green.
    setup.colorStoreAction = 1;  // discard
    m_Device->SetRenderTargets(setup);
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 1, 0, 1), 0.5f, 0);
    CommitFrame();
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), MetalPixel(AsMetalSurface(color)->secondTexture, 0, 7, 7));
    // Depth contents that are not stored are overwritten with the poison byte at the end of the
    // pass. Checking the first and last byte of the level covers both ends of the sample data.
    const uint8_t* samples = AsMetalSurface(depth)->texture->LevelBytes(0, 0);
    EXPECT_EQ(kMetalPoisonByte, samples[0]);
    EXPECT_EQ(kMetalPoisonByte, samples[AsMetalSurface(depth)->texture->LevelByteCount(0) - 1]);

    // A depth surface of format 2 has its Stencil8 texture.
    RenderSurfaceHandle stencil = MakeDepthSurface(8, 8, 1, 2);
    ASSERT_NE(nullptr, AsMetalSurface(stencil)->secondTexture);
    EXPECT_EQ(MTLPixelFormatStencil8, AsMetalSurface(stencil)->secondTexture->pixelFormat());
}

TEST_F(GfxDeviceMetalTest, ResolvingPointsTheDestinationsIDAtTheResolveTexture)
{
    RenderSurfaceHandle source = MakeColorSurface(8, 8, 2);
    RenderSurfaceHandle destination = MakeColorSurface(8, 8, 1);
    // The destination takes over the source's resolve texture instead of receiving a copy of the
    // pixels. The texture map has to follow, or the destination's ID would still lead to its old
    // texture.
    m_Device->ResolveColorSurface(source, destination);
    EXPECT_EQ(AsMetalSurface(source)->secondTexture, AsMetalSurface(destination)->texture);
    EXPECT_EQ(AsMetalSurface(source)->secondTexture,
              m_Device->GetTextures().FindTexture(destination.object->textureID));
}

TEST_F(GfxDeviceMetalTest, ViewportsAndScissorsOfFlippedTargetsAreFlipped)
{
    // A flipped target measures y from the other edge: applied y = height - (y + rectangle
    // height). Here the viewport gives 100 - (0 + 10) = 90 and the scissor below 100 - (20 + 10) =
    // 70. GetViewport still returns the rectangle as the caller set it.
    RenderSurfaceBase* tall = MakeDisplaySurface(true, MTLPixelFormatBGRA8Unorm, 100, 100);
    m_Device->StartFrame(tall, nullptr);
    m_Device->SetViewport(RectInt(0, 0, 10, 10));
    EXPECT_EQ(RectInt(0, 90, 10, 10), m_Device->GetAppliedViewport());
    EXPECT_EQ(RectInt(0, 0, 10, 10), m_Device->GetViewport());
    m_Device->SetScissorRect(RectInt(5, 20, 10, 10));
    EXPECT_EQ(RectInt(5, 70, 10, 10), m_Device->GetAppliedScissor());
    // Render textures are not flipped.
    RenderSurfaceHandle color = MakeColorSurface(100, 100, 1);
    m_Device->SetRenderTargets(Targets(color, RenderSurfaceHandle()));
    m_Device->SetViewport(RectInt(0, 0, 10, 10));
    EXPECT_EQ(RectInt(0, 0, 10, 10), m_Device->GetAppliedViewport());
    // The device must stop using the tall surface before it is destroyed, so the targets are
    // emptied and the fixture's display surfaces become the back buffer again.
    m_Device->SetRenderTargets(Targets(RenderSurfaceHandle(), RenderSurfaceHandle()));
    m_Device->SetBackBufferColorDepthSurface(m_DisplayColor, m_DisplayDepth);
    m_Device->DestroyRenderSurfacePlatform(tall);
    m_Device->DeallocRenderSurface(tall);
}
