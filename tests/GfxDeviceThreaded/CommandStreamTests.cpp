/*
 * Commands are written into a small ring, replayed by a worker onto a recording device, and
 * checked through that device's log, the raw ring bytes and the stream positions. Draining the
 * ring runs what was written, so data passed by address has to live until then, while data copied
 * into the ring does not. Many tests end with a plain viewport command as a marker: it is logged
 * correctly only if the reader consumed exactly the bytes the writer produced. Ring positions
 * matter throughout, because alignment gaps and the wrap at the end depend on where a command
 * starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "tests/GfxDeviceThreaded/ThreadedTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Device calls made once through the stream and once directly, on two
// recording devices: the two logs must read the same.
struct StreamDirectPair
{
    GfxCommandRing ring;
    RecordingGfxDevice direct;

    // The streamed calls are drained before the direct ones run, so client records and proxies
    // named in them already have their real objects when this returns.
    void Both(const std::function<void(GfxCommandWriter&)>& streamed, const std::function<void(GfxDevice&)>& called)
    {
        streamed(ring.writer);
        ring.Drain();
        called(direct);
    }
    void ExpectSameLogs() const
    {
        // Both logs can hold addresses of objects that each device made for itself, so they are
        // compared in normalised form.
        EXPECT_EQ(NormalizedGfxLog(ring.device.GetLog()), NormalizedGfxLog(direct.GetLog()));
    }
};

// Elements count up from base. The bases 1, 20 and 40 give ranges that do not overlap, so a
// swapped matrix or element shows in the log.
Matrix4x4f StreamTestMatrix(float base)
{
    Matrix4x4f m;
    for (int32_t i = 0; i < 16; ++i)
        m.m_Data[i] = base + float(i);
    return m;
}

// Writes DisableScissor (4 bytes each) until the ring's write position is at.
void AdvanceRingTo(GfxCommandRing& ring, uint32_t position)
{
    while (ring.stream.GetWritePosition() != position)
    {
        ring.writer.DisableScissor();
        if (ring.stream.GetWritePosition() % 1024 == 0)
            ring.Drain();
    }
    ring.Drain();
    ring.device.ClearLog();
}
}

TEST(GfxCommandStream, StateAndDrawCallsReplayAsTheDirectCalls)
{
    StreamDirectPair pair;
    ClientDeviceBlendState blend;
    blend.sourceState.srcBlend = 5;
    ClientDeviceDepthState depth;
    ClientDeviceRasterState raster;
    raster.sourceState.depthBias = 3;
    pair.Both(
        [&](GfxCommandWriter& w) {
            // The writer takes the client records by address and the replay stores the real states
            // in them. The set commands further on rely on these creations having run first.
            w.CreateBlendState(&blend);
            w.CreateDepthState(&depth);
            w.CreateRasterState(&raster);
            w.SetBlendState(&blend);
            w.SetDepthState(&depth);
            w.SetRasterState(&raster);
        },
        [&](GfxDevice& d) {
            // Creation and set alternate here, while the stream above creates all three states
            // before setting any.
            d.SetBlendState(d.CreateBlendState(blend.sourceState));
            d.SetDepthState(d.CreateDepthState(depth.sourceState));
            d.SetRasterState(d.CreateRasterState(raster.sourceState));
        });
    // The logs differ in order above (creations first): compare from here.
    pair.ring.device.ClearLog();
    pair.direct.ClearLog();

    const GfxTextureBinding bindings[2] = {{0, -1, 11}, {1, 1, 12}};
    const ColorRGBAf clearColor{0.25f, 0.5f, 0.75f, 1.0f};
    pair.Both(
        [&](GfxCommandWriter& w) {
            w.SetWorldMatrix(StreamTestMatrix(1));
            w.SetViewMatrix(StreamTestMatrix(20));
            w.SetProjectionMatrix(StreamTestMatrix(40));
            w.SetViewport(RectInt(1, 2, 30, 40));
            w.SetScissorRect(RectInt(3, 4, 5, 6));
            w.DisableScissor();
            w.Clear(kGfxClearColor | kGfxClearDepth, clearColor, 0.5f, 7);
            w.SetTextures(kShaderFragment, 2, bindings);
            w.SetTextureParams(11, kTexDim2D, 1, 2, 3, true, 1, -0.5f, 2);
            w.SetSRGBWrite(true);
            w.SetWireframe(true);
            w.SetCrossFadeValue(0.25f);
            w.SetOddNegativeScale(true);
            w.SetGlobalDepthBias(1.5f, 2.5f);
            w.SetStencilState(nullptr, 3);
            w.BeginFrame();
            w.ImmediateBegin(kPrimitiveQuads, nullptr);
            w.ImmediateColor(1, 0, 0, 1);
            w.ImmediateVertex(1, 2, 3);
            w.ImmediateEnd();
            w.EndFrame();
            // Replays as PresentFrameWithInfo, which is why the direct side calls that instead.
            w.PresentFrame(false, 1, nullptr);
        },
        [&](GfxDevice& d) {
            d.SetWorldMatrix(StreamTestMatrix(1));
            d.SetViewMatrix(StreamTestMatrix(20));
            d.SetProjectionMatrix(StreamTestMatrix(40));
            d.SetViewport(RectInt(1, 2, 30, 40));
            d.SetScissorRect(RectInt(3, 4, 5, 6));
            d.DisableScissor();
            d.Clear(kGfxClearColor | kGfxClearDepth, clearColor, 0.5f, 7);
            d.SetTextures(kShaderFragment, 2, bindings);
            d.SetTextureParams(11, kTexDim2D, 1, 2, 3, true, 1, -0.5f, 2);
            d.SetSRGBWrite(true);
            d.SetWireframe(true);
            d.SetCrossFadeValue(0.25f);
            d.SetOddNegativeScale(true);
            d.SetGlobalDepthBias(1.5f, 2.5f);
            d.SetStencilState(nullptr, 3);
            d.BeginFrame();
            d.ImmediateBegin(kPrimitiveQuads, nullptr);
            d.ImmediateColor(1, 0, 0, 1);
            d.ImmediateVertex(1, 2, 3);
            d.ImmediateEnd();
            d.EndFrame();
            d.PresentFrameWithInfo(nullptr);
        });

    // Buffers through their proxies.
    uint8_t vertices[96];
    for (int32_t i = 0; i < 96; ++i)
        vertices[i] = uint8_t(i);
    DrawBuffersRange range;
    range.vertexCount = 4;
    // The proxy stands for the buffer on the writing side, and the replayed create command gives
    // it its real buffer. The update and draw behind it in the stream can therefore name the proxy
    // at once.
    GfxBuffer* proxy = ThreadedBuffer::Create(kGfxBufferKindVertex);
    pair.Both(
        [&](GfxCommandWriter& w) {
            w.CreateVertexBuffer(proxy);
            w.UpdateBuffer(proxy, kGfxBufferUsageDynamic, 0, sizeof(vertices), vertices, 0);
            VertexStreamSource stream;
            stream.buffer = proxy;
            // Four vertices of 24 bytes use exactly the 96 bytes uploaded.
            stream.stride = 24;
            // The stream source is a local of this lambda and is gone before the ring is drained,
            // so the draw has to carry its contents and not its address.
            w.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, VertexChannelBindings());
            w.DeleteBuffer(proxy);
        },
        [&](GfxDevice& d) {
            VertexBuffer* buffer = d.CreateVertexBuffer();
            d.UpdateBuffer(buffer, kGfxBufferUsageDynamic, 0, sizeof(vertices), vertices, 0);
            VertexStreamSource stream;
            stream.buffer = buffer;
            stream.stride = 24;
            d.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, VertexChannelBindings());
            d.DeleteBuffer(buffer);
        });
    pair.ExpectSameLogs();
}

TEST(GfxCommandStream, ARecordPastTheRingEndIsWrittenAndReadWholeAtOffsetZero)
{
    GfxCommandRing ring;
    AdvanceRingTo(ring, 4096 - 16);
    // The identifier takes 4 of the 16 bytes left; the 28-byte record
    // would pass the end, so both sides find it at offset 0.
    ring.writer.Clear(kGfxClearColor, ColorRGBAf{1, 2, 3, 4}, 0.5f, 9);
    // Written straight on, the command would end at 4080 + 4 + 28 = 4112. The record starts over
    // at 0 instead and ends at 28, and the 12 bytes left at the end are skipped.
    EXPECT_EQ(ring.stream.GetWritePosition(), 28u);
    ring.Drain();
    ASSERT_EQ(ring.device.GetLog().size(), 1u);
    EXPECT_EQ(ring.device.GetLog()[0], "Clear(1, 1 2 3 4, 0.5, 9)");
}

// The render thread reads the per-draw state sets straight from the ring
// when a whole command lies in what was published, and field by field
// otherwise: at the ring's end both must find the same values.
TEST(GfxCommandStream, StateSetsNearTheRingEndArriveWhole)
{
    ClientDeviceBlendState blend;
    // A made-up address that is only passed along and logged.
    blend.realState = reinterpret_cast<const DeviceBlendState*>(uintptr_t(0x1230));
    ClientDeviceStencilState stencil;
    stencil.realState = reinterpret_cast<const DeviceStencilState*>(uintptr_t(0x4560));
    // Each distance splits the commands differently. With 8 bytes left the identifier sits at 4088
    // and the pointer, rounded up to 8, moves to offset 0. With 12 left the pointer takes 4088 to
    // 4095 and ends exactly at the ring's end, so the next command starts at 0.
    for (uint32_t left : {4u, 8u, 12u, 16u, 20u, 24u})
    {
        GfxCommandRing ring;
        AdvanceRingTo(ring, 4096 - left);
        ring.writer.SetBlendState(&blend);
        ring.writer.SetStencilState(&stencil, 77);
        ring.writer.SetBlendState(nullptr);
        ring.Drain();
        const std::vector<std::string> expected = {"SetBlendState(0x1230)", "SetStencilState(0x4560, 77)",
                                                   "SetBlendState((nil))"};
        EXPECT_EQ(ring.device.GetLog(), expected) << left << " bytes left before the end";
        // Equal positions show that the reader skipped the same gaps as the writer.
        EXPECT_EQ(ring.stream.GetReadPosition(), ring.stream.GetWritePosition());
    }
}

// The render thread's loop runs a published run of state sets in one pass:
// it stops before any other command and before a state set not yet
// published, gives read space back in the same batches as command by
// command, and leaves the last state set it ran as the last command.
TEST(GfxCommandStream, ARunOfStateSetsEndsAtTheFirstOtherCommandAndReleasesAsItGoes)
{
    GfxCommandRing ring;
    ClientDeviceBlendState blend;
    blend.realState = reinterpret_cast<const DeviceBlendState*>(uintptr_t(0x1230));
    ClientDeviceStencilState stencil;
    stencil.realState = reinterpret_cast<const DeviceStencilState*>(uintptr_t(0x4560));
    ring.writer.SetBlendState(&blend);
    ring.writer.SetStencilState(&stencil, 5);
    ring.writer.SetDepthState(nullptr);
    ring.writer.SetViewport(RectInt(1, 2, 3, 4));
    ring.writer.SetRasterState(nullptr);
    ring.writer.Publish();
    // The result is the number of commands run, not the limit passed in. Three state sets run and
    // the viewport command stops the pass.
    EXPECT_EQ(ring.worker.RunCommands(ring.stream, 100), 3u);
    const std::vector<std::string> firstRun = {"SetBlendState(0x1230)", "SetStencilState(0x4560, 5)",
                                               "SetDepthState((nil))"};
    EXPECT_EQ(ring.device.GetLog(), firstRun);
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), uint32_t(kGfxCmd_SetDepthState));
    // A command that is not a state set ends the call by itself: the raster state behind it is
    // already published but waits for the next call.
    EXPECT_EQ(ring.worker.RunCommands(ring.stream, 100), 1u);
    EXPECT_EQ(ring.device.GetLog().back(), "SetViewport(1, 2, 3, 4)");
    // A state set written but not published is left for the next call.
    ring.writer.SetBlendState(nullptr);
    EXPECT_EQ(ring.worker.RunCommands(ring.stream, 100), 1u);
    EXPECT_EQ(ring.device.GetLog().back(), "SetRasterState((nil))");
    // The blend state written after the last publish still lies between the two positions.
    EXPECT_NE(ring.stream.GetReadPosition(), ring.stream.GetWritePosition());
    ring.Drain();
    EXPECT_EQ(ring.device.GetLog().back(), "SetBlendState((nil))");

    // 200 state sets (about 3 KB) in one call, and the count respected.
    for (int32_t i = 0; i < 200; ++i)
        ring.writer.SetBlendState(&blend);
    ring.writer.Publish();
    // The limit cuts the run at 150, and the next call finishes the other 50.
    EXPECT_EQ(ring.worker.RunCommands(ring.stream, 150), 150u);
    EXPECT_EQ(ring.worker.RunCommands(ring.stream, 100), 50u);
    EXPECT_EQ(ring.stream.GetReadPosition(), ring.stream.GetWritePosition());
    // Read space went back in thirty-seconds of the ring along the way,
    // not only at the end of the run.
    EXPECT_LT(ring.stream.GetUnreleasedReadBytes(), 4096u / 32);
}

TEST(GfxCommandStream, FieldsKeepTheirAlignmentRules)
{
    struct Case
    {
        const char* what;
        uint32_t start;  // write position before the command
        std::function<void(GfxCommandWriter&)> write;
        uint32_t bytes;  // the command's bytes, alignment gaps included
    };
    ClientDeviceBlendState blend;
    // Starts 1024 and 1028 are the two cases of a position modulo 8. For the draw at 1024 the
    // count is 4 for the identifier, 4 of gap and 64 of record, 72 in all. The name "abcd" needs 5
    // bytes with its zero and so takes 8, while "abc" fits in 4.
    const Case cases[] = {
        // A ptr right after an identifier at 8k + 4 needs no gap; at 8k it needs 4.
        {"ptr after 8k+4", 1028, [&](GfxCommandWriter& w) { w.SetBlendState(&blend); }, 12},
        {"ptr after 8k", 1024, [&](GfxCommandWriter& w) { w.SetBlendState(&blend); }, 16},
        // q64 is never rounded: 10026 with no bindings is 4 + 8 bytes anywhere.
        {"empty SetTextures at 8k", 1024, [](GfxCommandWriter& w) { w.SetTextures(kShaderVertex, 0, nullptr); }, 12},
        {"empty SetTextures at 8k+4", 1028, [](GfxCommandWriter& w) { w.SetTextures(kShaderVertex, 0, nullptr); },
         12},
        // DrawBuffers without streams still rounds its 64-byte record to 8.
        {"DrawBuffers without streams at 8k", 1024,
         [](GfxCommandWriter& w) { w.DrawBuffers(nullptr, nullptr, 0, nullptr, 0, nullptr, VertexChannelBindings()); },
         72},
        // Names travel as N = length + 1 bytes rounded up to 4.
        {"empty name", 1024, [](GfxCommandWriter& w) { w.SetTextureName(11, ""); }, 12 + 4},
        {"null name", 1024, [](GfxCommandWriter& w) { w.SetTextureName(11, nullptr); }, 12 + 4},
        {"3-character name", 1024, [](GfxCommandWriter& w) { w.SetTextureName(11, "abc"); }, 12 + 4},
        {"4-character name", 1024, [](GfxCommandWriter& w) { w.SetTextureName(11, "abcd"); }, 12 + 8},
    };
    for (const Case& c : cases)
    {
        GfxCommandRing ring;
        AdvanceRingTo(ring, c.start);
        c.write(ring.writer);
        // A plain difference is enough, since these short commands start near 1024 and do not
        // reach the ring's end.
        EXPECT_EQ(ring.stream.GetWritePosition() - c.start, c.bytes) << c.what;
        // The marker command: if the reader took the gaps differently, it would look for this
        // identifier at the wrong place.
        ring.writer.SetViewport(RectInt(1, 2, 3, 4));
        ring.Drain();
        ASSERT_FALSE(ring.device.GetLog().empty()) << c.what;
        EXPECT_EQ(ring.device.GetLog().back(), "SetViewport(1, 2, 3, 4)") << c.what;
    }
}

TEST(GfxCommandStream, NamesArriveAsTheirTextAndNeverPastTheirLength)
{
    GfxCommandRing ring;
    ring.writer.SetTextureName(11, "");
    ring.writer.SetTextureName(12, "abc");
    ring.writer.SetTextureName(13, "abcd");
    // A length whose last byte is not the terminating zero is the empty name.
    ring.writer.Command(kGfxCmd_SetTextureName);
    // The low 32 bits hold the texture ID and the high 32 the length, so this is ID 14 with 3
    // bytes to follow. The last of them is 'z' and not zero, which makes the name empty.
    ring.writer.Q64(14 | uint64_t(3) << 32);
    ring.writer.Bytes("xyz", 3);
    ring.writer.Command(kGfxCmd_SetTextureName);
    // Length 0 in the high half: no bytes follow, and the name is empty as well.
    ring.writer.Q64(15);
    ring.Drain();
    EXPECT_EQ(ring.device.GetLog(),
              (std::vector<std::string>{"SetTextureName(11, )", "SetTextureName(12, abc)", "SetTextureName(13, abcd)",
                                        "SetTextureName(14, )", "SetTextureName(15, )"}));
}

TEST(GfxCommandStream, OneByteFlagsReadOnlyTheirFirstByte)
{
    GfxCommandRing ring;
    // Fills the ring so that the bytes behind a one-byte flag are not zero. A reader that took
    // four bytes for the flag would see 0xAB in the others and turn false into true.
    std::memset(ring.stream.GetBuffer(), 0xAB, ring.stream.GetBufferSize());
    ClientRenderSurface* surface = ClientRenderSurface::Allocate(false);
    ring.writer.SetOddNegativeScale(false);
    ring.writer.AllocRenderSurface(surface, false);
    ring.Drain();
    EXPECT_EQ(ring.device.GetLog()[0], "SetOddNegativeScale(false)");
    ASSERT_NE(surface->realSurface, nullptr);
    EXPECT_EQ(surface->realSurface->colorSurface, 0);
    // The surface has to stay allocated until this command has been drained.
    ring.writer.DeallocRenderSurface(surface);
    ring.Drain();
}

TEST(GfxCommandStream, UnalignedComputeListsStayInStep)
{
    GfxCommandRing ring;
    // Starts at 8k + 4, so lists holding 64-bit values do not begin on a multiple of 8. Any
    // rounding done on one side only would put the two out of step.
    AdvanceRingTo(ring, 1028);
    const ComputeTextureBinding textures[1] = {{1, 2, 3}};
    const ComputeBufferBinding buffers[2] = {{7, 8, 0x1122334455667788ll}, {9, 10, 11}};
    const ComputeRandomWriteBinding writes[1] = {{12, 13 | kComputeImageUnitFlag, 0x99}};
    ComputeResourceBindings bindings;
    bindings.textureCount = 1;
    bindings.textures = textures;
    bindings.bufferCount = 2;
    bindings.buffers = buffers;
    bindings.randomWriteCount = 1;
    bindings.randomWrites = writes;
    ring.writer.UpdateComputeResources(bindings);
    ring.writer.SetViewport(RectInt(5, 6, 7, 8));
    ring.Drain();
    // Exactly two entries, the compute update and the marker. A reader out of step would log
    // something else or report an unknown identifier.
    ASSERT_EQ(ring.device.GetLog().size(), 2u);
    EXPECT_EQ(ring.device.GetLog()[1], "SetViewport(5, 6, 7, 8)");
}

TEST(GfxCommandStream, DataBlocksUpToHalfTheRingAreCopiedLargerOnesStreamed)
{
    // Half of the 4096-byte ring is 2048, so the two sizes stand on either side of the limit.
    for (uint32_t size : {2048u, 2049u})
    {
        GfxCommandRing ring;
        std::vector<uint8_t> data(size);
        for (uint32_t i = 0; i < size; ++i)
            data[i] = uint8_t(i * 7);
        GfxBuffer* proxy = ThreadedBuffer::Create(kGfxBufferKindVertex);
        ring.writer.CreateVertexBuffer(proxy);
        ring.Drain();
        // The 4-byte gap is right only because the update command starts on a multiple of 8.
        // Another command put in front of it could change this sum.
        const uint32_t recordEnd = ring.stream.GetWritePosition() + 4 + 4 + 32;  // id, gap to 8, record
        ring.writer.UpdateBuffer(proxy, 0, 0, size, data.data(), 0);
        // The raw bytes are checked before the drain, while the command still lies unread in the
        // ring.
        const uint8_t* bytes = static_cast<const uint8_t*>(ring.stream.GetBuffer());
        uint32_t word;
        std::memcpy(&word, bytes + recordEnd, 4);
        if (size == 2048)
        {
            // Copied in one piece right after the record.
            EXPECT_EQ(std::memcmp(bytes + recordEnd, data.data(), size), 0);
            EXPECT_EQ(ring.stream.GetWritePosition(), recordEnd + size);
        }
        else
        {
            // The size, then pieces of half this small ring (4096 bytes
            // would not fit beside the command), each with its marker.
            EXPECT_EQ(word, size);
            EXPECT_EQ(std::memcmp(bytes + recordEnd + 4, data.data(), 2048), 0);
            std::memcpy(&word, bytes + recordEnd + 4 + 2048, 4);
            EXPECT_EQ(word, kGfxStreamedPieceMarker);
            EXPECT_EQ(bytes[recordEnd + 4 + 2048 + 4], data[2048]);
            // The second piece is the one byte left of 2049. It is padded to 4, and its marker
            // follows the padding.
            std::memcpy(&word, bytes + recordEnd + 4 + 2048 + 4 + 4, 4);
            EXPECT_EQ(word, kGfxStreamedPieceMarker);
        }
        ring.Drain();
        GfxBuffer* real = ThreadedBuffer::Real(proxy);
        ASSERT_NE(real, nullptr);
        void* contents = ring.device.BeginBufferWrite(real, 0, 0);
        ASSERT_NE(contents, nullptr);
        // Whichever way the data travelled, the real buffer has to end up with the same contents.
        EXPECT_EQ(std::memcmp(contents, data.data(), size), 0) << size;
        ring.writer.DeleteBuffer(proxy);
        ring.Drain();
    }
}

TEST(GfxCommandStream, StreamedBlocksTravelInPiecesOf4096WithTheirMarkers)
{
    // Half of this ring is 32768 bytes, so 40000 is streamed, and the whole block still fits in
    // the ring without a reader.
    GfxCommandRing ring(65536);
    const uint32_t size = 40000;
    std::vector<uint8_t> data(size);
    for (uint32_t i = 0; i < size; ++i)
        data[i] = uint8_t(i * 13 + 1);
    GfxBuffer* proxy = ThreadedBuffer::Create(kGfxBufferKindIndex);
    ring.writer.CreateIndexBuffer(proxy);
    ring.Drain();
    const uint32_t start = ring.stream.GetWritePosition() + 4 + 4 + 32;
    ring.writer.UpdateBuffer(proxy, 0, 0, size, data.data(), 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(ring.stream.GetBuffer());
    // Skips the size word that comes before the first piece.
    uint32_t position = start + 4;
    for (uint32_t offset = 0; offset < size; offset += 4096)
    {
        // Nine full pieces make 36864 bytes and the tenth carries the other 3136. With the size
        // word and ten markers that is 40044 bytes.
        const uint32_t piece = std::min(4096u, size - offset);
        EXPECT_EQ(std::memcmp(bytes + position, data.data() + offset, piece), 0) << offset;
        position += (piece + 3) & ~3u;
        uint32_t marker;
        std::memcpy(&marker, bytes + position, 4);
        EXPECT_EQ(marker, kGfxStreamedPieceMarker) << offset;
        position += 4;
    }
    EXPECT_EQ(ring.stream.GetWritePosition(), position);
    ring.Drain();
    void* contents = ring.device.BeginBufferWrite(ThreadedBuffer::Real(proxy), 0, 0);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(std::memcmp(contents, data.data(), size), 0);
    ring.writer.DeleteBuffer(proxy);
    ring.Drain();
}

TEST(GfxCommandStream, PointerModePassesTheCallersMemory)
{
    GfxCommandRing ring;
    std::vector<uint8_t> data(256, 0x5A);
    GfxBuffer* proxy = ThreadedBuffer::Create(kGfxBufferKindVertex);
    ring.writer.CreateVertexBuffer(proxy);
    // The final argument 1 sends only the address, so the vector has to stay alive and unchanged
    // until the drain. The log below shows the caller's own pointer, not a copy in the ring.
    ring.writer.UpdateBuffer(proxy, 0, 0, data.size(), data.data(), 1);
    ring.Drain();
    EXPECT_EQ(ring.device.GetLog().back(),
              FormatString("UpdateBuffer(%p, 0, 0, 256, %p, 1)", static_cast<void*>(ThreadedBuffer::Real(proxy)),
                           static_cast<void*>(data.data())));
    ring.writer.DeleteBuffer(proxy);
    ring.Drain();
}

TEST(GfxCommandStream, ABufferWriteOutsideTheBufferIsRefusedAndTheStreamStaysInStep)
{
    GfxCommandRing ring;
    LogCapture log;
    GfxBuffer* proxy = ThreadedBuffer::Create(kGfxBufferKindVertex);
    uint8_t contents[64] = {};
    uint8_t staged[32];
    std::memset(staged, 0xEE, sizeof(staged));
    ring.writer.CreateVertexBuffer(proxy);
    ring.writer.UpdateBuffer(proxy, 0, 0, sizeof(contents), contents, 0);
    // offset + size passes 2^32: only 64-bit arithmetic sees it is outside.
    ring.writer.EndBufferWrite(proxy, 0xFFFFFFF0u, 0x20, staged);
    // Ends at exactly 64, the last range that is still allowed.
    ring.writer.EndBufferWrite(proxy, 32, 32, staged);
    ring.writer.SetViewport(RectInt(9, 8, 7, 6));
    ring.Drain();
    EXPECT_EQ(LogCapture::CountMessages("Illegal offset/size in BeginBufferWrite()"), 1);
    EXPECT_EQ(ring.device.GetLog().back(), "SetViewport(9, 8, 7, 6)");
    const uint8_t* written = static_cast<const uint8_t*>(ring.device.BeginBufferWrite(ThreadedBuffer::Real(proxy), 0, 0));
    ASSERT_NE(written, nullptr);
    // Byte 31 is just before the accepted write and byte 32 is its first, so the refused write
    // left nothing behind and the accepted one landed in place.
    EXPECT_EQ(written[31], 0);
    EXPECT_EQ(written[32], 0xEE);
    ring.writer.DeleteBuffer(proxy);
    ring.Drain();
}

TEST(GfxCommandStream, AnUnknownIdentifierIsReportedOnceWithThePreviousOne)
{
    GfxCommandRing ring;
    LogCapture log;
    ring.writer.DisableScissor();
    // Both unknown identifiers are written without any data. The reader takes just the identifier
    // and goes on, and an unknown one still counts as the last command, which the second message
    // shows.
    ring.writer.U32(10200);
    ring.writer.U32(kGfxCmd_Unused10092);
    ring.writer.SetViewport(RectInt(1, 1, 1, 1));
    ring.Drain();
    EXPECT_EQ(LogCapture::CountMessages("Gfx command not handled: 10200 (Last command: 10025)"), 1);
    EXPECT_EQ(LogCapture::CountMessages("Gfx command not handled: 10092 (Last command: 10200)"), 1);
    EXPECT_EQ(ring.device.GetLog().back(), "SetViewport(1, 1, 1, 1)");
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), uint32_t(kGfxCmd_SetViewport));
}

TEST(GfxCommandStream, AStreamedBlockThatDisagreesStopsTheReader)
{
    GfxCommandRing ring;
    LogCapture log;
    // Announces 10 bytes where the command says 300.
    ring.writer.Command(kGfxCmd_SetComputeBufferData);
    ring.writer.U32(1);
    // The command gives its size as 300, and the streamed block that follows announces 10. The
    // reader cannot tell where the next command starts after that, so it stops.
    ring.writer.Ptr64(300);
    ring.writer.U32(10);
    ring.writer.SetViewport(RectInt(1, 1, 1, 1));
    ring.Drain();
    EXPECT_TRUE(ring.worker.HasQuit());
    // The viewport command behind the broken block must not run, so the log stays empty.
    EXPECT_TRUE(ring.device.GetLog().empty());
    // A stopped worker releases waiters at once.
    ring.worker.WaitForReply();
    ring.worker.WaitOnCPUFence(5);
}

TEST(GfxCommandStream, ProxiesReceiveTheirRealObjects)
{
    GfxCommandRing ring;
    // A pose buffer deleted before its real buffer existed is still freed.
    ThreadedGPUSkinPoseBuffer* pose = TAVIX_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    ring.writer.DeleteGPUSkinPoseBuffer(pose);

    // A render target whose real surface is null draws to the back buffer.
    ClientRenderSurface* surface = ClientRenderSurface::Allocate(true);
    GfxRenderTargetSetup setup;
    setup.color[0] = RenderSurfaceHandle(surface);
    setup.colorCount = 1;
    ring.writer.SetRenderTargets(setup);
    ring.Drain();
    EXPECT_EQ(ring.device.GetActiveRenderTargets().color[0], ring.device.GetBackBufferColorSurface());
    EXPECT_EQ(ring.device.GetActiveRenderTargets().depth, ring.device.GetBackBufferDepthSurface());
    // Freed directly and not through the stream, which is possible because the drain has already
    // run the last command that names it.
    ClientRenderSurface::Free(surface);

    // A state record gets its real state, which the set passes on.
    ClientDeviceBlendState blend;
    blend.sourceState.dstBlend = 7;
    ring.writer.CreateBlendState(&blend);
    ring.writer.SetBlendState(&blend);
    ring.Drain();
    ASSERT_NE(blend.realState, nullptr);
    EXPECT_EQ(ring.device.GetLog().back(),
              FormatString("SetBlendState(%p)", static_cast<const void*>(blend.realState)));
    // Creating the same source state again returns the same real state, so the record holds the
    // one that belongs to its own settings.
    EXPECT_EQ(blend.realState, ring.device.CreateBlendState(blend.sourceState));
}

TEST(GfxCommandStream, SynchronousCommandsStoreTheirResultsAndReply)
{
    GfxCommandRing ring;
    SparseTextureInfo info;
    // Cleared first, so the 1 found below can only come from the replayed command. The command
    // carries the address of info, which has to stay valid until the reply.
    info.tileWidth = info.tileHeight = 0;
    ring.writer.CreateSparseTexture(11, 64, 64, 4, 1, 0, &info);
    ring.Drain();
    ring.worker.WaitForReply();
    EXPECT_EQ(info.tileWidth, 1);

    // Room for 2 by 2 pixels of 4 bytes, written through the pointer during the replay.
    uint8_t pixels[16] = {};
    bool captured = false;
    ring.writer.CaptureScreenshot(0, 0, 2, 2, pixels, &captured);
    ring.writer.Quit();
    ring.Drain();
    // One wait for the screenshot and one for the quit command. Both have already run in the
    // drain, so neither wait may depend on the worker doing anything more.
    ring.worker.WaitForReply();
    ring.worker.WaitForReply();
    EXPECT_TRUE(ring.worker.HasQuit());
}
