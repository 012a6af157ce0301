/*
 * Tests the Metal objects directly, without a graphics device above them: textures, libraries,
 * command buffers and encoders. Objects come from the system default device, and Adopt takes over
 * those that are returned with a reference. Misuse has to give a false or null result, or leave
 * the command out of the list, and tests count the logged messages to see that each refusal was
 * reported.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/GfxDeviceMetal/MetalTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
class MetalLayerTest : public MetalFixture
{
};

// The user data is the test's own int, so the number of completions can be read without looking at
// the buffers.
void CountMetalCompletion(void* userData, MTLCommandBuffer*) { ++*static_cast<int*>(userData); }
}

TEST_F(MetalLayerTest, TexturesRefuseRegionsOutsideOrOffBlockBoundaries)
{
    MetalRef<MTLTextureDescriptor> descriptor;
    descriptor.Adopt(new MTLTextureDescriptor());
    descriptor->width = 8;
    descriptor->height = 8;
    descriptor->mipmapLevelCount = 2;
    MetalRef<MTLTexture> texture;
    texture.Adopt(GetMetalSystemDefaultDevice()->newTextureWithDescriptor(descriptor.Get()));
    uint8_t pixels[8 * 8 * 4];
    for (size_t i = 0; i < sizeof(pixels); ++i)
        pixels[i] = uint8_t(i);
    // Two rows of two 4-byte pixels need 8 bytes a row, 16 in all. Reading the same region back
    // must return the first 16 source bytes.
    EXPECT_TRUE(texture->replaceRegion(MTLRegionMake2D(2, 1, 2, 2), 0, pixels, 8));
    uint8_t back[16] = {};
    EXPECT_TRUE(texture->getBytes(back, 8, MTLRegionMake2D(2, 1, 2, 2), 0));
    EXPECT_EQ(0, std::memcmp(back, pixels, 16));

    // Each of the four refused calls logs exactly one message. The read at x = 7 with width 2
    // would end at 9 in a texture 8 wide, and a row of four pixels needs 16 bytes where 8 are
    // given.
    LogCapture log;
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(0, 0, 5, 4), 1, pixels, 32));  // level 1 is 4x4
    EXPECT_FALSE(texture->getBytes(back, 8, MTLRegionMake2D(7, 0, 2, 1), 0));
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 2, pixels, 8));  // no level 2
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 1), 0, pixels, 8));  // row too short
    EXPECT_EQ(4u, log.Messages().size());

    // ETC2 RGB8 stores blocks of 4 x 4 pixels in 8 bytes each. A region may start at (4, 4) but
    // not at x = 2, which lies inside a block.
    descriptor->pixelFormat = MTLPixelFormatETC2_RGB8;
    descriptor->mipmapLevelCount = 3;
    texture.Adopt(GetMetalSystemDefaultDevice()->newTextureWithDescriptor(descriptor.Get()));
    EXPECT_TRUE(texture->replaceRegion(MTLRegionMake2D(4, 4, 4, 4), 0, pixels, 8));
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(2, 0, 4, 4), 0, pixels, 8));
    EXPECT_TRUE(texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 2, pixels, 8));  // 2x2 level: one block
    // Level 2 is only 2 x 2 pixels, yet it still takes a whole block of 8 bytes.
    EXPECT_EQ(8u, texture->LevelByteCount(2));
}

TEST_F(MetalLayerTest, LibrariesFindEntryFunctionsByName)
{
    MTLDevice* device = GetMetalSystemDefaultDevice();
    // The entry name also appears as the end of a longer name, and a space stands before its
    // parenthesis. The lookup has to match whole names and allow for the space.
    const char source[] = "float helper_xlatMtlMain(); fragment half4 xlatMtlMain (float4 p) {}";
    MetalRef<MTLLibrary> library;
    library.Adopt(device->newLibraryWithSource(source, sizeof(source) - 1, nullptr, nullptr));
    MetalRef<MTLFunction> function;
    function.Adopt(library->newFunctionWithName("xlatMtlMain"));
    ASSERT_TRUE(function);
    EXPECT_EQ(source, function->source());
    // A name that is only the beginning of a function's name must not be found, and the holder is
    // then empty.
    function.Adopt(library->newFunctionWithName("helper"));
    EXPECT_FALSE(function);
}

TEST_F(MetalLayerTest, CompletionRunsAtCommitUnlessDeferred)
{
    MetalRef<MTLCommandQueue> queue;
    queue.Adopt(GetMetalSystemDefaultDevice()->newCommandQueue());
    int completed = 0;
    // The queue's buffer is not adopted, because the autorelease pool holds its reference.
    MTLCommandBuffer* now = queue->commandBuffer();
    now->addCompletedHandler(&CountMetalCompletion, &completed);
    now->commit();
    EXPECT_EQ(1, completed);

    // From here a commit only queues the buffer, so its handler waits for
    // MetalCompleteNextCommandBuffer. Each call finishes one buffer: the counter goes from 1 to 2
    // and the pending count from 2 to 1.
    MetalSetDeferredCompletion(true);
    MTLCommandBuffer* first = queue->commandBuffer();
    MTLCommandBuffer* second = queue->commandBuffer();
    first->addCompletedHandler(&CountMetalCompletion, &completed);
    second->addCompletedHandler(&CountMetalCompletion, &completed);
    first->commit();
    second->commit();
    MetalDrainAutoreleasePool();  // the waiting list keeps both alive
    EXPECT_EQ(1, completed);
    EXPECT_EQ(2, MetalPendingCommandBufferCount());
    EXPECT_TRUE(MetalCompleteNextCommandBuffer());
    EXPECT_EQ(2, completed);
    EXPECT_EQ(1, MetalPendingCommandBufferCount());
}

TEST_F(MetalLayerTest, EncodersRecordTheirCallsAndOneEncoderIsOpenAtATime)
{
    MetalEncoderFixture pass;
    LogCapture log;
    // The fixture's render encoder is still open, so the buffer refuses a second encoder with null
    // and logs it.
    EXPECT_EQ(nullptr, pass.buffer->blitCommandEncoder());
    pass.encoder->setCullMode(MTLCullModeBack);
    pass.encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6, 1);
    pass.encoder->endEncoding();
    pass.encoder->setCullMode(MTLCullModeFront);  // refused: encoding ended
    // One message for the refused blit encoder and one for the cull mode set after the end of
    // encoding.
    EXPECT_EQ(2u, log.Messages().size());
    MTLBlitCommandEncoder* blit = pass.buffer->blitCommandEncoder();
    ASSERT_NE(nullptr, blit);
    blit->endEncoding();
    // Neither refused call shows up in the list. A blit encoder can be opened once the render
    // encoder has ended, and it records its own end.
    const std::vector<std::string> expected = {
        "setCullMode: 2",
        "drawPrimitives:vertexStart:vertexCount:instanceCount: 3 0 6 1",
        "endEncoding",
        "blitCommandEncoder",
        "endEncoding",
    };
    EXPECT_EQ(expected, pass.Commands());
}
