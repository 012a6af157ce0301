// The dynamic VBO built from device buffers, on the recording device: chunk
// packing in shared buffers, moving on to the next buffer, the handle rules
// across frames and threads, quads (native with the capability, emulated
// without), what is not drawn, and the default streams of a draw.

#include <gtest/gtest.h>

#include <thread>

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "tests/GfxDevice/GfxDeviceTestSupport.h"

namespace
{
class GenericDynamicVBOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().alwaysPresentVertexChannels = 0x86;
        GetGraphicsCaps().hasNativeQuad = false;
        SetGfxDevice(&device);
        // A frame of its own: records and counters of earlier tests are gone.
        DynamicVBO::AdvanceFrame();
    }
    void TearDown() override { SetGfxDevice(nullptr); }

    // A chunk of count vertices of the stride, released whole.
    DynamicVBOChunkHandle Chunk(GenericDynamicVBO& vbo, uint32_t stride, uint32_t count, uint32_t indices = 0,
                                GfxPrimitiveType topology = kPrimitiveTriangles)
    {
        DynamicVBOChunkHandle handle;
        EXPECT_TRUE(vbo.GetChunk(stride, count, indices, topology, &handle));
        vbo.ReleaseChunk(handle, count, indices);
        return handle;
    }

    VertexDeclaration* Declaration(uint32_t mask)
    {
        return GetVertexChannelLayoutCache().GetDefaultLayout(mask)->GetVertexDeclaration(mask);
    }

    CapsRestorer caps;
    RecordingGfxDevice device;
};
} // namespace

TEST_F(GenericDynamicVBOTest, ChunksPackAtTheirStrideAndMoveOnWhenTheRestIsExactlyUsed)
{
    GenericDynamicVBO vbo(device, 2, 1024, 256);
    const DynamicVBOChunkHandle first = Chunk(vbo, 20, 2);   // bytes 0-39
    const DynamicVBOChunkHandle second = Chunk(vbo, 24, 3);  // from 48, the next multiple of 24
    EXPECT_EQ(0u, vbo.FindChunkRecord(first)->vertexOffset);
    EXPECT_EQ(48u, vbo.FindChunkRecord(second)->vertexOffset);
    EXPECT_EQ(120u, vbo.GetVertexWriteOffset());

    // 1024 - 120 = 904 bytes are left: a request of exactly that moves on.
    const DynamicVBOChunkHandle exact = Chunk(vbo, 8, 113);
    EXPECT_EQ(2u, vbo.GetVertexBufferCount());
    EXPECT_EQ(vbo.GetVertexBuffer(1), vbo.FindChunkRecord(exact)->vertexBuffer);
    EXPECT_EQ(0u, vbo.FindChunkRecord(exact)->vertexOffset);

    // A request past the minimum grows the buffer to the next power of two.
    const DynamicVBOChunkHandle large = Chunk(vbo, 10, 300);
    EXPECT_EQ(4096u, vbo.FindChunkRecord(large)->vertexBuffer->GetBufferSize());

    // A sub-range of stride 24 from byte 48 of the chunk at 48: vertex 4.
    device.ClearLog();
    DynamicVBODrawParams range;
    range.stride = 24;
    range.firstVertexByte = 48;
    range.vertexCount = 1;
    vbo.DrawChunk(second, VertexChannelBindings(), 0x01, Declaration(0x01), &range);
    ASSERT_EQ(1u, device.GetDraws().size());
    EXPECT_EQ(4u, device.GetDraws()[0].firstVertex);
}

TEST_F(GenericDynamicVBOTest, HandlesOfAnEndedFrameAreInvalidOnTheMainThreadOnly)
{
    GenericDynamicVBO vbo(device, 2, 1024, 256);
    const DynamicVBOChunkHandle kept = Chunk(vbo, 12, 3);
    EXPECT_TRUE(vbo.IsHandleValid(kept));
    const uint32_t ended = DynamicVBO::AdvanceFrame();
    EXPECT_FALSE(vbo.IsHandleValid(kept));
    vbo.NewFrame(ended);
    EXPECT_EQ(nullptr, vbo.FindChunkRecord(kept));

    // A kept handle gets a new id in the new frame, not another chunk's record.
    DynamicVBOChunkHandle reused = kept;
    ASSERT_TRUE(vbo.GetChunk(12, 1, 0, kPrimitiveTriangles, &reused));
    EXPECT_NE(kept.frameIndex, reused.frameIndex);
    vbo.ReleaseChunk(reused, 1, 0);

    // A buffer made off the main thread: its handles carry bit 31 and stay
    // valid across AdvanceFrame, until its own NewFrame.
    std::unique_ptr<GenericDynamicVBO> offThread;
    std::thread([&] { offThread.reset(new GenericDynamicVBO(device, 2, 1024, 256)); }).join();
    ASSERT_TRUE(offThread->IsOffMainThread());
    const DynamicVBOChunkHandle rendered = Chunk(*offThread, 12, 3);
    EXPECT_NE(0u, rendered.frameIndex & DynamicVBOChunkHandle::kOffMainThreadStamp);
    const uint32_t next = DynamicVBO::AdvanceFrame();
    EXPECT_TRUE(offThread->IsHandleValid(rendered));
    EXPECT_NE(nullptr, offThread->FindChunkRecord(rendered));
    offThread->NewFrame(next);
    EXPECT_EQ(nullptr, offThread->FindChunkRecord(rendered));
}

TEST_F(GenericDynamicVBOTest, QuadsAreNativeWithTheCapabilityAndTrianglesWithout)
{
    GenericDynamicVBO vbo(device, 2, 1024, 256);
    // Ten vertices without indices: two quads, twelve indices; the two extra
    // vertices are not drawn by any index.
    const DynamicVBOChunkHandle emulated = Chunk(vbo, 12, 10, 0, kPrimitiveQuads);
    device.ClearLog();
    vbo.DrawChunk(emulated, VertexChannelBindings(), 0x01, Declaration(0x01));
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(kPrimitiveTriangles, draw.topology);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), draw.indices);

    GetGraphicsCaps().hasNativeQuad = true;
    const DynamicVBOChunkHandle native = Chunk(vbo, 12, 8, 0, kPrimitiveQuads);
    device.ClearLog();
    vbo.DrawChunk(native, VertexChannelBindings(), 0x01, Declaration(0x01));
    ASSERT_EQ(1u, device.GetDraws().size());
    EXPECT_EQ(kPrimitiveQuads, device.GetDraws()[0].topology);
    EXPECT_EQ(0u, device.GetDraws()[0].indexCount);
}

TEST_F(GenericDynamicVBOTest, EmptyChunksDrawNothingAndMissingChannelsGetDefaultStreams)
{
    GenericDynamicVBO vbo(device, 2, 1024, 256);
    device.ClearLog();
    DynamicVBOChunkHandle indexed;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, &indexed));
    vbo.ReleaseChunk(indexed, 3, 0);
    vbo.DrawChunk(indexed, VertexChannelBindings(), 0x01, Declaration(0x01));
    const DynamicVBOChunkHandle noVertices = Chunk(vbo, 12, 0);
    vbo.DrawChunk(noVertices, VertexChannelBindings(), 0x01, Declaration(0x01));
    EXPECT_TRUE(device.GetDraws().empty());

    // A shader reading normals from position-and-colour vertices: the
    // device's kind-1 stream follows the chunk's.
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    bindings.Bind(kShaderChannelNormal, 1);
    bindings.Bind(kShaderChannelColor, 2);
    VertexChannelLayout& layout = *GetVertexChannelLayoutCache().GetDefaultLayout(0x05);
    const DynamicVBOChunkHandle chunk = Chunk(vbo, 16, 4);
    vbo.DrawChunk(chunk, bindings, 0x05, layout.GetVertexDeclaration(bindings.channelMask));
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordedDraw& draw = device.GetDraws()[0];
    ASSERT_EQ(2u, draw.streams.size());
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 4, nullptr), draw.streams[1].buffer);
    EXPECT_EQ(1, draw.layout.channels[kShaderChannelNormal].stream);
}
