/*
 * Drives ThreadedStreamBuffer as a ring, as a growable recording and as a read-only view, checking
 * positions, wrap points, growth and refusals. In the ring, WriteSubmitData hands written bytes to
 * the reader and ReadReleaseData hands the space back to the writer. The reader has to ask for the
 * same sizes and alignments in the same order as the writer, or the two would disagree on
 * positions. Where one side must wait for the other, the writer gets its own thread.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

TEST(ThreadedStreamBuffer, RingWrapsBothSidesToTheStartAtTheSamePoint)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64);
    char* base = static_cast<char*>(stream.GetBuffer());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 64, 0u);
    EXPECT_EQ(stream.GetMaxChunkSize(), 32u);

    // 40 bytes is more than the maximum chunk of 32 and is still granted; a single reservation is
    // limited by the ring's 64.
    char* first = static_cast<char*>(stream.GetWriteDataPointer(40));
    EXPECT_EQ(first, base);
    std::memset(first, 'a', 40);
    stream.WriteSubmitData();
    const char* read = static_cast<const char*>(stream.GetReadDataPointer(40));
    EXPECT_EQ(read, base);
    EXPECT_EQ(read[39], 'a');
    stream.ReadReleaseData();

    // 40 + 40 is 80, past the end at 64, so the last 24 bytes are skipped. The first block must be
    // released by now, or this call would wait forever on the only thread.
    char* second = static_cast<char*>(stream.GetWriteDataPointer(40));
    EXPECT_EQ(second, base) << "40 more bytes do not fit before the end: the writer wraps";
    std::memset(second, 'b', 40);
    stream.WriteSubmitData();
    read = static_cast<const char*>(stream.GetReadDataPointer(40));
    EXPECT_EQ(read, base) << "the reader wraps at the same point";
    EXPECT_EQ(read[0], 'b');
    stream.ReadReleaseData();
    // Positions restart at the wrap, so both read 40 and not 80 or 104.
    EXPECT_EQ(stream.GetWritePosition(), 40u);
    EXPECT_EQ(stream.GetReadPosition(), 40u);
}

TEST(ThreadedStreamBuffer, AWriterOneBufferAheadWaitsUntilTheReaderReleases)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64);
    std::atomic<int> stage{0};
    struct Context { ThreadedStreamBuffer* stream; std::atomic<int>* stage; } context{ &stream, &stage };
    Thread writer;
    ASSERT_TRUE(writer.Run(
        [](void* data) -> void* {
            Context* context = static_cast<Context*>(data);
            // These 8 bytes and the 56 below fill the 64-byte ring exactly.
            context->stream->WriteValueType<uint64_t>(1);
            std::memset(context->stream->GetWriteDataPointer(56), 1, 56); // the ring is full
            context->stream->WriteSubmitData();
            context->stage->store(1);
            context->stream->WriteValueType<uint64_t>(2); // needs 8 released bytes
            context->stream->WriteSubmitData();
            context->stage->store(2);
            return nullptr;
        },
        &context));
    while (stage.load() < 1)
        ThreadSleep(0.0005);
    // Gives a writer that fails to wait the time to reach stage 2. A slow writer cannot fail the
    // check, as stage 1 is already reached.
    ThreadSleep(0.02);
    EXPECT_EQ(stage.load(), 1) << "the writer must wait for space";
    EXPECT_EQ(stream.ReadValueType<uint64_t>(), 1u);
    stream.ReadReleaseData();
    writer.WaitForExit();
    EXPECT_EQ(stage.load(), 2);
    // Steps over the 56 filler bytes, so the next read wraps to the start, where the second value
    // took the released 8 bytes.
    stream.GetReadDataPointer(56);
    EXPECT_EQ(stream.ReadValueType<uint64_t>(), 2u);
}

namespace
{
// A writer that submits only once at the end, through a ring that holds a
// quarter of what it writes, to a reader that releases every record: the
// writer must publish what it wrote before it waits for space.
int WriterSubmittingOnlyAtTheEnd()
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64);
    Thread writer;
    if (!writer.Run(
            [](void* data) -> void* {
                ThreadedStreamBuffer* stream = static_cast<ThreadedStreamBuffer*>(data);
                // A record is 16 bytes, so 4 of the 16 fill the ring, and the writer has to wait
                // for the reader long before its only submit.
                for (uint32_t record = 0; record < 16; ++record)
                {
                    stream->WriteValueType<uint64_t>(record);
                    // The complement lets the reader notice a stale or shifted value as well as a
                    // wrong record number.
                    stream->WriteValueType<uint64_t>(~uint64_t(record));
                }
                stream->WriteSubmitData();
                return nullptr;
            },
            &stream))
        return 2;
    int wrong = 0;
    for (uint32_t record = 0; record < 16; ++record)
    {
        wrong += stream.ReadValueType<uint64_t>() != record;
        wrong += stream.ReadValueType<uint64_t>() != ~uint64_t(record);
        stream.ReadReleaseData();
    }
    writer.WaitForExit();
    // 3 means wrong data and 2 a thread that did not start, while a hang shows up as -1 from
    // RunInChildWithin.
    return wrong == 0 ? 0 : 3;
}
}

TEST(ThreadedStreamBuffer, AFullRingNeverHoldsBackWhatItsReaderWaitsFor)
{
    EXPECT_EQ(0, RunInChildWithin(10.0, &WriterSubmittingOnlyAtTheEnd)) << "-1: reader and writer hung";
}

TEST(ThreadedStreamBuffer, GrowableBufferGrowsByTheRequestOrTheGrowthStep)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
    ASSERT_NE(stream.GetWriteDataPointer(20000), nullptr);
    EXPECT_EQ(stream.GetBufferSize(), 20000u);
    ASSERT_NE(stream.GetWriteDataPointer(100), nullptr);
    // The request for 100 bytes is smaller than the growth step, so the size grows by 8192: 20000
    // + 8192 is 28192. The first request was larger than the step and set the size itself.
    EXPECT_EQ(stream.GetBufferSize(), 28192u);
    EXPECT_EQ(stream.GetCurrentSize(), 20100u);
    // Alignment is kept across growth (64-byte aligned storage).
    void* aligned = stream.GetWriteDataPointer(8, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);

    // Only the fill level goes back to zero; the storage stays, so the next write starts at the
    // front of the same buffer.
    stream.ResetGrowable();
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
    EXPECT_EQ(stream.GetBufferSize(), 28192u);
    EXPECT_EQ(stream.GetWriteDataPointer(4), stream.GetBuffer());
}

TEST(ThreadedStreamBuffer, ReadOnlyViewReadsARecordingWithoutWaitingAndRefusesToReadPastIt)
{
    ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 128);
    // 125 values of 4 bytes make 500, so the 128-byte buffer has to grow during the recording and
    // keep what it already holds.
    for (uint32_t i = 0; i < 125; ++i)
        recording.WriteValueType<uint32_t>(i * 3);
    recording.WriteSubmitData();
    ASSERT_EQ(recording.GetCurrentSize(), 500u);

    ThreadedStreamBuffer view;
    view.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
    for (uint32_t i = 0; i < 125; ++i)
        ASSERT_EQ(view.ReadValueType<uint32_t>(), i * 3);
    LogCapture log;
    // All 500 bytes are consumed, so even one more is past the end and must be refused at once.
    EXPECT_EQ(view.GetReadDataPointer(1), nullptr);
    EXPECT_EQ(view.GetWriteDataPointer(4), nullptr);
    std::string text = log.Text();
    EXPECT_NE(text.find("read past the end of the recorded stream"), std::string::npos) << text;
    EXPECT_NE(text.find("cannot write into a read-only stream"), std::string::npos) << text;
}

TEST(ThreadedStreamBuffer, OversizedRingReservationsAreRefused)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64);
    LogCapture log;
    EXPECT_EQ(stream.GetWriteDataPointer(65), nullptr);
    // Nothing was written, so the size has to be refused before any wait for data, or this call
    // would never return.
    EXPECT_EQ(stream.GetReadDataPointer(100), nullptr);
    EXPECT_NE(log.Text().find("larger than the ring"), std::string::npos);
}

TEST(ThreadedStreamBuffer, StreamsOneMegabyteThroughA64KilobyteRing)
{
    const uint32_t kSize = 1 << 20;
    std::vector<uint8_t> source(kSize);
    // The shifted term makes blocks one chunk or one ring apart differ, by 64 and by 128, so a
    // misplaced chunk cannot compare equal.
    for (uint32_t i = 0; i < kSize; ++i)
        source[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    std::vector<uint8_t> received(kSize, 0);

    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 65536);
    const uint32_t chunk = stream.GetMaxChunkSize();
    ASSERT_EQ(chunk, 32768u);
    struct Context { ThreadedStreamBuffer* stream; const uint8_t* data; uint32_t chunk; } context{ &stream, source.data(), chunk };
    Thread writer;
    ASSERT_TRUE(writer.Run(
        [](void* data) -> void* {
            Context* context = static_cast<Context*>(data);
            context->stream->WriteStreamingData(context->data, kSize, 16, context->chunk);
            // A length of 1048571 is not a multiple of 4, so the value that follows is found only
            // if both sides apply the same padding.
            context->stream->WriteStreamingData(context->data, kSize - 5, 4, context->chunk);
            context->stream->WriteValueType<uint32_t>(0xC0FFEE);
            context->stream->WriteSubmitData();
            return nullptr;
        },
        &context));
    // Reads while the writer is still running, since the data is 16 times the size of the ring.
    // Size, alignment and chunk must match the writer's call.
    stream.ReadStreamingData(received.data(), kSize, 16, chunk);
    stream.ReadStreamingData(nullptr, kSize - 5, 4, chunk); // consumed, not copied
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0xC0FFEEu) << "both sides still agree on positions";
    stream.ReadReleaseData();
    writer.WaitForExit();
    EXPECT_TRUE(received == source);
}
