// A writer thread sends variable-size records through a small ring to a
// reader thread. The writer holds back at most two records before it
// submits and the reader releases at most two records late, which a
// 1,024-byte ring always has room for (see the header's deadlock rule).
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
const uint32_t kRecords = 30000;

uint32_t RecordSize(uint32_t index) { return 1 + (index * 13) % 90; }
uint8_t RecordByte(uint32_t index, uint32_t offset) { return static_cast<uint8_t>(index * 31 + offset); }

void* WriteRecords(void* data)
{
    ThreadedStreamBuffer* stream = static_cast<ThreadedStreamBuffer*>(data);
    for (uint32_t index = 0; index < kRecords; ++index)
    {
        uint32_t size = RecordSize(index);
        stream->WriteValueType<uint32_t>(index, 4);
        uint8_t* bytes = static_cast<uint8_t*>(stream->GetWriteDataPointer(size, index % 3 == 0 ? 8 : 1));
        for (uint32_t i = 0; i < size; ++i)
            bytes[i] = RecordByte(index, i);
        if (index % 5 != 0)
            stream->WriteSubmitData();
    }
    stream->WriteSubmitData();
    return nullptr;
}
}

TEST(ThreadedStreamBuffer, StressRecordsThroughASmallRingArriveIntact)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    Thread writer;
    writer.SetName("StreamWriter");
    ASSERT_TRUE(writer.Run(WriteRecords, &stream));
    uint32_t damaged = 0;
    for (uint32_t index = 0; index < kRecords; ++index)
    {
        uint32_t size = RecordSize(index);
        if (stream.ReadValueType<uint32_t>(4) != index)
            ++damaged;
        const uint8_t* bytes = static_cast<const uint8_t*>(stream.GetReadDataPointer(size, index % 3 == 0 ? 8 : 1));
        for (uint32_t i = 0; i < size; ++i)
            damaged += bytes[i] != RecordByte(index, i);
        if (index % 7 != 0)
            stream.ReadReleaseData();
    }
    stream.ReadReleaseData();
    writer.WaitForExit();
    EXPECT_EQ(damaged, 0u);
}
