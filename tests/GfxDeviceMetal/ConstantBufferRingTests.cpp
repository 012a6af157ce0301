#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "tests/GfxDeviceMetal/MetalTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
class ConstantBufferRingTest : public MetalFixture
{
};

// One frame: the counter advances, the ring takes its next buffer; the
// command buffer of the frame completes when told (or at once).
void RingFrameStart(ConstantBufferRing& ring)
{
    GetMetalBackendState().frameCounter.fetch_add(1);
    ring.NextBuffer();
}

void RingFrameCompleted(uint32_t frame) { GetMetalBackendState().lastCompletedFrame.store(frame); }
}

TEST_F(ConstantBufferRingTest, StagePartsAreAlignedTo256BytesAndBlocksFollowEachOther)
{
    ConstantBufferRing ring;
    ring.NextBuffer();
    ring.BeginLayout();
    ASSERT_TRUE(ring.ReserveStage(kShaderVertex, 300));
    ASSERT_TRUE(ring.ReserveStage(kShaderFragment, 10));
    ring.EndLayout();
    EXPECT_EQ(0u, ring.GetStageOffset(kShaderVertex));
    EXPECT_EQ(512u, ring.GetStageOffset(kShaderFragment));
    EXPECT_EQ(768u, ring.GetBlockSize());
    EXPECT_EQ(ring.StageData(kShaderVertex) + 512, ring.StageData(kShaderFragment));

    // The next block starts after this one; CopyForward copies it there.
    ring.StageData(kShaderFragment)[0] = 42;
    ring.CopyForward();
    EXPECT_EQ(768u, ring.GetBlockStart());
    EXPECT_EQ(42, ring.StageData(kShaderFragment)[0]);
    ring.BeginLayout();
    EXPECT_EQ(1536u, ring.GetBlockStart());
}

TEST_F(ConstantBufferRingTest, ABlockThatDoesNotFitStartsTheNextBuffer)
{
    ConstantBufferRing ring;
    ring.NextBuffer();
    ring.BeginLayout();
    ring.ReserveStage(kShaderVertex, ConstantBufferRing::kBufferSize - 256);
    ring.EndLayout();
    EXPECT_EQ(0u, ring.GetCurrentIndex());
    ring.BeginLayout();
    ring.ReserveStage(kShaderVertex, 512);
    ring.EndLayout();
    EXPECT_EQ(1u, ring.GetCurrentIndex());
    EXPECT_EQ(0u, ring.GetBlockStart());

    // CopyForward past the end moves to the next buffer with the block's bytes.
    ring.StageData(kShaderVertex)[511] = 7;
    for (int i = 0; i < 1023; ++i)
        ring.CopyForward();
    EXPECT_EQ(1u, ring.GetCurrentIndex());
    ring.CopyForward();
    EXPECT_EQ(2u, ring.GetCurrentIndex());
    EXPECT_EQ(0u, ring.GetBlockStart());
    EXPECT_EQ(7, ring.StageData(kShaderVertex)[511]);
}

TEST_F(ConstantBufferRingTest, ABufferTheGpuMayStillReadIsReplacedNeverReused)
{
    ConstantBufferRing ring;
    ring.NextBuffer();  // frame 0 takes buffer 0
    MetalRef<MTLBuffer> first[ConstantBufferRing::kBufferCount];
    first[0].Set(ring.GetBuffer(0));
    for (uint32_t i = 1; i < ConstantBufferRing::kBufferCount; ++i)
    {
        RingFrameStart(ring);
        first[i].Set(ring.GetBuffer(i));
    }
    // Frame 4 comes back to buffer 0, taken in frame 0: frame 0 completed.
    RingFrameCompleted(0);
    RingFrameStart(ring);
    EXPECT_EQ(first[0].Get(), ring.GetBuffer(0));
    // Frame 5 to buffer 1, taken in frame 1, which has not completed.
    RingFrameStart(ring);
    EXPECT_NE(first[1].Get(), ring.GetBuffer(1));
    EXPECT_EQ(1u, ring.GetCurrentIndex());
}

TEST_F(ConstantBufferRingTest, SizesFromShaderDataAreBounded)
{
    LogCapture log;
    ConstantBufferRing ring;
    ring.NextBuffer();
    ring.BeginLayout();
    EXPECT_FALSE(ring.ReserveStage(kShaderVertex, ConstantBufferRing::kBufferSize + 1));
    EXPECT_FALSE(ring.ReserveStage(6, 16));
    EXPECT_FALSE(ring.ReserveStage(-1, 16));
    EXPECT_EQ(nullptr, ring.StageData(6));
    EXPECT_EQ(0u, ring.StageSize(kShaderVertex));
    // Two parts that each fit but not together: no constants for the draw.
    ring.BeginLayout();
    EXPECT_TRUE(ring.ReserveStage(kShaderVertex, ConstantBufferRing::kBufferSize));
    EXPECT_TRUE(ring.ReserveStage(kShaderFragment, 16));
    ring.EndLayout();
    EXPECT_EQ(0u, ring.GetBlockSize());
    EXPECT_EQ(0u, ring.StageSize(kShaderFragment));
    EXPECT_EQ(4u, log.Messages().size());
}

TEST_F(ConstantBufferRingTest, BindStageNamesTheVertexOrFragmentBufferAtIndexZero)
{
    ConstantBufferRing ring;
    ring.NextBuffer();
    ring.BeginLayout();
    ring.ReserveStage(kShaderVertex, 16);
    ring.EndLayout();
    ring.CopyForward();
    ring.BeginLayout();
    ring.ReserveStage(kShaderVertex, 16);
    ring.ReserveStage(kShaderFragment, 16);
    ring.EndLayout();
    MetalEncoderFixture pass;
    ring.BindStage(kShaderVertex, pass.encoder.Get());
    ring.BindStage(kShaderFragment, pass.encoder.Get());
    const std::vector<std::string> expected = {
        "setVertexBuffer:offset:atIndex: buffer 'ConstBuffer_0' 512 0",
        "setFragmentBuffer:offset:atIndex: buffer 'ConstBuffer_0' 768 0",
    };
    EXPECT_EQ(expected, pass.Commands());
}
