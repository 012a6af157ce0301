#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
std::vector<uint8_t> Sequence(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}
}

TEST(CachedReader, ValueStraddlingTwoBlocksIsAssembled)
{
    std::vector<uint8_t> bytes = Sequence(32);
    VectorCacheReader source(bytes, 8);
    CachedReader reader;
    reader.InitRead(source, 6, 20);
    uint32_t value;
    reader.Read(value);
    uint32_t expected;
    std::memcpy(&expected, bytes.data() + 6, 4);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(10u, reader.End());
}

TEST(CachedReader, ReadOutsideRangeLogsOnceAndReadsZeros)
{
    std::vector<uint8_t> bytes = Sequence(64);
    VectorCacheReader source(bytes, 64);
    LogCapture log;
    CachedReader reader;
    reader.InitRead(source, 0, 16);
    uint8_t skipped[16];
    reader.Read(skipped, 16);
    uint32_t value = 0xFFFFFFFF;
    reader.Read(value); // starts exactly at the maximum position
    EXPECT_EQ(0u, value);
    EXPECT_TRUE(reader.IsOutOfBounds());
    uint64_t second = ~0ull;
    reader.Read(second);
    EXPECT_EQ(0u, second);
    reader.End();
    EXPECT_EQ(1, log.Count(kOutOfBoundsText));
    EXPECT_EQ(1, log.Count("The file 'test.bytes' is corrupted! Remove it and launch tavix again!\n[Position out of bounds!]"));
}

TEST(CachedReader, LargeReadGoesThroughCacheThenDirectThenCache)
{
    std::vector<uint8_t> bytes = Sequence(30000);
    VectorCacheReader source(bytes, 7168);
    CachedReader reader;
    reader.InitRead(source, 0, bytes.size());
    reader.SetPosition(100);
    std::vector<uint8_t> out(20000);
    reader.Read(out.data(), out.size());
    // 7068 bytes from block 0, block 1 directly, 5764 bytes from block 2.
    EXPECT_EQ(7168u, source.directBytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 100, bytes.begin() + 20100), out);
    EXPECT_EQ(20100u, reader.GetPosition());
    ASSERT_FALSE(source.lockedBlocks.empty());
    EXPECT_EQ(2, source.lockedBlocks.back());
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(CachedReader, SkipAlignAndReadAtUseAbsolutePositions)
{
    std::vector<uint8_t> bytes = Sequence(100);
    VectorCacheReader source(bytes, 16);
    CachedReader reader;
    reader.InitRead(source, 0, bytes.size());
    reader.Skip(13);
    reader.Align();
    EXPECT_EQ(16u, reader.GetPosition());
    reader.Skip(30);
    EXPECT_EQ(46u, reader.GetPosition());
    uint16_t value;
    reader.ReadAt(value, 31); // crosses the edge of blocks 1 and 2
    uint16_t expected;
    std::memcpy(&expected, bytes.data() + 31, 2);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(33u, reader.GetPosition());
}

TEST(CachedWriter, ExactlyOneBlockMovesToTheNextBlock)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    CachedWriter writer;
    writer.InitWrite(sink);
    std::vector<uint8_t> bytes = Sequence(256);
    writer.Write(bytes.data(), bytes.size());
    EXPECT_EQ(256u, writer.GetPosition());
    EXPECT_EQ(2u, sink.GetBlockCount());
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(2u, sink.GetBlockCount());
    EXPECT_EQ(256u, sink.GetDataLength());
    EXPECT_EQ(0, sink.GetLockCount());
    EXPECT_EQ(bytes, CollectBlocks(sink));
}

TEST(CachedWriter, ScalarsAndRunsAcrossBlocksReadBackThroughMemoryBlocks)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    CachedWriter writer;
    writer.InitWrite(sink);
    std::vector<uint8_t> run = Sequence(1000);
    for (uint32_t i = 0; i < 100; ++i)
    {
        writer.Write(i);
        writer.Write(uint8_t(i));
        writer.Align();
    }
    writer.Write(run.data(), run.size());
    ASSERT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(1800u, sink.GetDataLength());
    EXPECT_EQ(1800u / 256 + 1, sink.GetBlockCount());

    MemoryCacherReadBlocks source(sink.GetBlocks(), sink.GetDataLength(), 256);
    EXPECT_STREQ("none", source.GetPathName());
    CachedReader reader;
    reader.InitRead(source, 0, sink.GetDataLength());
    for (uint32_t i = 0; i < 100; ++i)
    {
        uint32_t value;
        uint8_t byte;
        reader.Read(value);
        reader.Read(byte);
        reader.Align();
        ASSERT_EQ(i, value);
        ASSERT_EQ(uint8_t(i), byte);
    }
    std::vector<uint8_t> back(run.size());
    reader.Read(back.data(), back.size());
    EXPECT_EQ(run, back);
    EXPECT_EQ(1800u, reader.End());
}

namespace
{
// A sink of 256-byte blocks that is not the memory sink (its block changes
// go through the table): records the lock and unlock order.
class RecordingBlockSink : public CacheWriterBase
{
public:
    bool CompleteWriting(size_t size) override
    {
        length = size;
        return true;
    }
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override
    {
        if (blocks.size() < size_t(block) + 1)
            blocks.resize(size_t(block) + 1, std::vector<uint8_t>(256));
        *begin = blocks[size_t(block)].data();
        *end = *begin + 256;
        calls.push_back(block + 1);
    }
    void UnlockCacheBlock(int32_t block) override { calls.push_back(-(block + 1)); }
    size_t GetCacheSize() const override { return 256; }
    const char* GetPathName() const override { return "RecordingBlocks"; }
    size_t GetDataLength() const override { return length; }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        for (const std::vector<uint8_t>& block : blocks)
            bytes.insert(bytes.end(), block.begin(), block.end());
        bytes.resize(length);
        return bytes;
    }

    std::vector<std::vector<uint8_t>> blocks;
    std::vector<int32_t> calls; // +(b + 1) locked, -(b + 1) unlocked
    size_t length = 0;
};

// Derived sinks keep the memory sink's direct block changes.
struct DerivedMemorySink : BlockMemoryCacheWriter
{
    DerivedMemorySink() : BlockMemoryCacheWriter(kMemSerialization) {}
};

// offset single bytes, then the run in one write or byte by byte.
template<class Sink>
void WriteRun(Sink& sink, size_t offset, const std::vector<uint8_t>& run, bool whole)
{
    CachedWriter writer;
    writer.InitWrite(sink);
    for (size_t i = 0; i < offset; ++i)
        writer.Write(uint8_t(0xA0 + i));
    if (whole)
        writer.Write(run.data(), run.size());
    else
        for (uint8_t byte : run)
            writer.Write(byte);
    ASSERT_EQ(offset + run.size(), writer.GetPosition());
    ASSERT_TRUE(writer.CompleteWriting());
}
}

// A run written in one go fills and crosses blocks exactly as its bytes
// written one at a time do, on the memory sink (called directly) and on any
// other (through its table): the bytes in order, one block more than the
// end's block index, and every block locked once and unlocked once, in turn.
TEST(CachedWriter, RunsAcrossBlocksMatchByteWritesAtAnyOffset)
{
    for (size_t offset : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(255)})
    {
        for (size_t length : {size_t(1), size_t(255), size_t(256), size_t(257), size_t(511), size_t(512),
                              size_t(1000), size_t(4001)})
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", run " << length);
            const std::vector<uint8_t> run = Sequence(length);
            std::vector<uint8_t> expected;
            for (size_t i = 0; i < offset; ++i)
                expected.push_back(uint8_t(0xA0 + i));
            expected.insert(expected.end(), run.begin(), run.end());
            // Blocks 0 to the one holding the end, each locked, then unlocked.
            const int32_t blockCount = int32_t(expected.size() / 256 + 1);
            std::vector<int32_t> expectedCalls;
            for (int32_t block = 1; block <= blockCount; ++block)
                expectedCalls.insert(expectedCalls.end(), {block, -block});

            BlockMemoryCacheWriter whole(kMemSerialization);
            BlockMemoryCacheWriter bytes(kMemSerialization);
            WriteRun(whole, offset, run, true);
            WriteRun(bytes, offset, run, false);
            EXPECT_EQ(expected, CollectBlocks(whole));
            EXPECT_EQ(expected, CollectBlocks(bytes));
            EXPECT_EQ(size_t(blockCount), whole.GetBlockCount());
            EXPECT_EQ(size_t(blockCount), bytes.GetBlockCount());
            EXPECT_EQ(0, whole.GetLockCount());

            DerivedMemorySink derived;
            WriteRun(derived, offset, run, true);
            EXPECT_EQ(expected, CollectBlocks(derived));
            EXPECT_EQ(0, derived.GetLockCount());

            for (bool inOneWrite : {true, false})
            {
                RecordingBlockSink recorded;
                WriteRun(recorded, offset, run, inOneWrite);
                EXPECT_EQ(expected, recorded.Bytes());
                EXPECT_EQ(expectedCalls, recorded.calls);
            }
        }
    }
}

// One memory sink reused for writes that grow and shrink its block table
// (as a clone's writer is, object after object): every write reads back,
// the table holds exactly the blocks of the last write, no two blocks
// overlap (blocks kept for a later growth are handed out again, never
// twice), and the blocks a long run makes lie back to back. Written in
// single bytes too, so blocks are also made one at a time.
TEST(CachedWriter, ReusedMemorySinkGrowsAndShrinksItsBlocks)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    const size_t lengths[] = {4000, 300, 10, 5000, 600, 256, 2, 4100, 1};
    for (bool whole : {true, false})
    {
        for (size_t length : lengths)
        {
            SCOPED_TRACE(testing::Message() << "run " << length << (whole ? " in one write" : " byte by byte"));
            const std::vector<uint8_t> run = Sequence(length);
            WriteRun(sink, 0, run, whole);
            EXPECT_EQ(run, CollectBlocks(sink));
            ASSERT_EQ(length / 256 + 1, sink.GetBlockCount());
            EXPECT_EQ(0, sink.GetLockCount());
            std::vector<uint8_t*> blocks(sink.GetBlocks(), sink.GetBlocks() + sink.GetBlockCount());
            std::sort(blocks.begin(), blocks.end());
            for (size_t i = 1; i < blocks.size(); ++i)
                EXPECT_GE(blocks[i] - blocks[i - 1], 256) << "blocks " << i - 1 << " and " << i << " overlap";
        }
    }
    // A fresh sink: block 0 is made on set-up, blocks 1 to 15 by the run.
    BlockMemoryCacheWriter fresh(kMemSerialization);
    WriteRun(fresh, 0, Sequence(4000), true);
    ASSERT_EQ(16u, fresh.GetBlockCount());
    for (size_t block = 2; block < fresh.GetBlockCount(); ++block)
        EXPECT_EQ(fresh.GetBlocks()[block - 1] + 256, fresh.GetBlocks()[block]) << "block " << block;
}

// Runs read in one go, bytes read one at a time and moves back and forth
// give the source's bytes, at any start and across block edges, on the
// memory-blocks source (called directly; its blocks lie apart here) and on
// any other (through its table). 16-byte blocks over 100 bytes: the last
// block is short.
TEST(CachedReader, RunsBytesAndMovesMatchTheSourceOnEachSourceKind)
{
    const std::vector<uint8_t> bytes = Sequence(100);
    const size_t kBlock = 16;
    std::vector<std::vector<uint8_t>> apart;
    for (size_t at = 0; at < bytes.size(); at += kBlock)
        apart.emplace_back(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + kBlock));
    std::vector<uint8_t*> blocks;
    for (auto& block : apart)
        blocks.push_back(block.data());
    MemoryCacherReadBlocks memory(blocks.data(), bytes.size(), kBlock);
    VectorCacheReader table(bytes, kBlock);

    for (CacheReaderBase* source : {static_cast<CacheReaderBase*>(&memory), static_cast<CacheReaderBase*>(&table)})
    {
        SCOPED_TRACE(source == &memory ? "memory blocks" : "table");
        for (size_t start : {size_t(0), size_t(1), size_t(3), size_t(15), size_t(16), size_t(17), size_t(50)})
        {
            for (size_t length : {size_t(1), size_t(3), size_t(15), size_t(16), size_t(17), size_t(33), size_t(100)})
            {
                length = std::min(length, bytes.size() - start);
                SCOPED_TRACE(testing::Message() << "start " << start << ", run " << length);
                const std::vector<uint8_t> expected(bytes.begin() + start, bytes.begin() + start + length);
                CachedReader whole;
                whole.InitRead(*source, start, bytes.size() - start);
                std::vector<uint8_t> run(length);
                whole.Read(run.data(), length);
                EXPECT_EQ(expected, run);
                EXPECT_EQ(start + length, whole.End());

                CachedReader single;
                single.InitRead(*source, start, bytes.size() - start);
                std::vector<uint8_t> each(length);
                for (uint8_t& byte : each)
                    single.Read(byte);
                EXPECT_EQ(expected, each);
                EXPECT_EQ(start + length, single.End());
                EXPECT_FALSE(whole.IsOutOfBounds() || single.IsOutOfBounds());
            }
        }

        // Inside the locked block, to another, to the first, across an edge.
        CachedReader reader;
        reader.InitRead(*source, 0, bytes.size());
        for (size_t position : {size_t(5), size_t(9), size_t(40), size_t(33), size_t(2), size_t(15), size_t(97),
                                size_t(16), size_t(31), size_t(0), size_t(98)})
        {
            SCOPED_TRACE(testing::Message() << "move to " << position);
            reader.SetPosition(position);
            EXPECT_EQ(position, reader.GetPosition());
            uint16_t value;
            reader.Read(value);
            uint16_t expected;
            std::memcpy(&expected, bytes.data() + position, 2);
            EXPECT_EQ(expected, value);
        }
        EXPECT_FALSE(reader.IsOutOfBounds());
        EXPECT_EQ(100u, reader.End());

        // A move past the data fails the read once; reads then give zeros
        // and the position no longer moves.
        LogCapture log;
        CachedReader past;
        past.InitRead(*source, 0, bytes.size());
        past.SetPosition(40);
        past.SetPosition(101);
        EXPECT_TRUE(past.IsOutOfBounds());
        const size_t failedAt = past.GetPosition();
        past.SetPosition(20);
        uint32_t zero = 1;
        past.Read(zero);
        EXPECT_EQ(0u, zero);
        EXPECT_EQ(failedAt, past.End());
        EXPECT_EQ(1, log.Count(kOutOfBoundsText));
    }
}

TEST(BlockSources, UnsupportedAddressOfMemoryLogs)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    LogCapture log;
    EXPECT_EQ(nullptr, sink.GetAddressOfMemory());
    EXPECT_EQ(1, log.Count("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

namespace
{
// Records the commands instead of reading; can fail chosen blocks.
class RecordingReadService : public CacherReadService
{
public:
    void Request(AsyncReadCommand& command) override
    {
        requests.push_back({size_t(command.offset), size_t(command.size)});
        bool fail = command.offset == failOffset;
        if (!fail)
            std::memset(command.buffer, 0x5A, command.size);
        command.state.store(fail ? kAsyncReadFailed : kAsyncReadDone);
    }
    void Wait(AsyncReadCommand&) override {}
    void CloseFile(const char*) override { ++closes; }
    bool GetFileLength(const char*, size_t& length) override
    {
        length = fileLength;
        return true;
    }
    std::vector<std::pair<size_t, size_t>> requests;
    size_t fileLength = 10000;
    size_t failOffset = SIZE_MAX;
    int closes = 0;
};
}

TEST(FileCacherRead, LastBlockIsShortAndReadAheadStopsAtTheEnd)
{
    RecordingReadService service;
    {
        FileCacherRead cacher("level0", 7168, service);
        uint8_t* begin;
        uint8_t* end;
        cacher.LockCacheBlock(0, &begin, &end);
        EXPECT_EQ(7168, end - begin);
        cacher.UnlockCacheBlock(0);
        ASSERT_EQ(2u, service.requests.size()); // block 0 and the read-ahead of block 1
        EXPECT_EQ(std::make_pair(size_t(7168), size_t(2832)), service.requests[1]);

        cacher.LockCacheBlock(1, &begin, &end); // already read ahead
        EXPECT_EQ(2832, end - begin);
        EXPECT_EQ(2u, service.requests.size()); // block 2 lies past the end: nothing requested
    }
    EXPECT_EQ(1, service.closes);
}

TEST(FileCacherRead, DirectReadReadsTheFollowingBlockAhead)
{
    RecordingReadService service;
    service.fileLength = 4 * 7168;
    FileCacherRead cacher("level0", 7168, service);
    std::vector<uint8_t> out(2 * 7168);
    EXPECT_TRUE(cacher.DirectRead(out.data(), 7168, out.size()));
    ASSERT_EQ(2u, service.requests.size());
    EXPECT_EQ(std::make_pair(size_t(7168), size_t(2 * 7168)), service.requests[0]);
    EXPECT_EQ(std::make_pair(size_t(3 * 7168), size_t(7168)), service.requests[1]); // block 3, ahead

    uint8_t* begin;
    uint8_t* end;
    EXPECT_TRUE(cacher.LockCacheBlock(3, &begin, &end)); // already read
    EXPECT_EQ(0x5A, begin[0]);
    cacher.UnlockCacheBlock(3);
    EXPECT_EQ(2u, service.requests.size());
    // A direct read up to the end has nothing after it to read.
    EXPECT_TRUE(cacher.DirectRead(out.data(), 2 * 7168, out.size()));
    EXPECT_EQ(3u, service.requests.size());
}

TEST(FileCacherRead, FailedBlockReadFailsTheReadWithOneError)
{
    RecordingReadService service;
    service.failOffset = 7168;
    FileCacherRead cacher("level0", 7168, service);
    LogCapture log;
    uint8_t* begin;
    uint8_t* end;
    EXPECT_FALSE(cacher.LockCacheBlock(1, &begin, &end));
    EXPECT_EQ(begin, end);
    EXPECT_EQ(0, log.Count(kOutOfBoundsText)) << "the reader reports, not the source";

    // Through the reader: block 0 reads; the block that failed (read ahead
    // meanwhile) sets the failure switch and logs once for the whole read.
    CachedReader reader;
    reader.InitRead(cacher, 0, 10000);
    std::vector<uint8_t> first(7168);
    reader.Read(first.data(), first.size());
    EXPECT_EQ(0x5A, first.back());
    EXPECT_FALSE(reader.IsOutOfBounds());
    uint32_t value = 1;
    reader.Read(value);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(0u, value);
    reader.Read(value);
    reader.End();
    EXPECT_EQ(1, log.Count(kOutOfBoundsText));
}

TEST(FileCacherRead, ReadsARealFileThroughTheCachedReader)
{
    std::vector<uint8_t> bytes = Sequence(20000);
    char path[] = "/tmp/tavix_cacher_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));
    close(fd);
    for (bool threaded : {false, true})
    {
        // Through the asynchronous read thread once it exists.
        if (threaded)
            CreateAsyncReadManager();
        FileCacherRead cacher(path, 7168);
        EXPECT_EQ(bytes.size(), cacher.GetFileLength());
        CachedReader reader;
        reader.InitRead(cacher, 50, 19000);
        std::vector<uint8_t> out(18990);
        reader.Read(out.data(), out.size());
        uint32_t tail;
        reader.Read(tail);
        uint32_t expectedTail;
        std::memcpy(&expectedTail, bytes.data() + 19040, 4);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 50, bytes.begin() + 19040), out);
        EXPECT_EQ(expectedTail, tail);
        EXPECT_EQ(19044u, reader.End());
        EXPECT_FALSE(reader.IsOutOfBounds());
    }
    DestroyAsyncReadManager();
    std::remove(path);
}

// Copies at every placement of the destination just ahead of, on and past
// the source modulo 4 KiB (the backward path and memcpy), with sizes that
// leave every remainder of a 64-byte piece, copy exactly their bytes.
TEST(CachedWriter, CopiesAvoidingStoreAliasingCopyExactlyTheirBytes)
{
    std::vector<uint8_t> source(4096 + 2048);
    std::iota(source.begin(), source.end(), uint8_t(7));
    std::vector<uint8_t> memory(3 * 8192);
    const size_t sizes[] = {1, 63, 1023, 1024, 1025, 1087, 2048 + 37, 4096};
    for (size_t ahead : {size_t(0), size_t(1), size_t(20), size_t(63), size_t(64), size_t(200)})
    {
        for (size_t size : sizes)
        {
            const uint8_t* in = source.data() + 16;
            // The destination's address is the source's plus ahead, modulo 4 KiB.
            const uintptr_t base = (reinterpret_cast<uintptr_t>(memory.data()) + 4095) & ~uintptr_t(4095);
            uint8_t* out = reinterpret_cast<uint8_t*>(base + ((reinterpret_cast<uintptr_t>(in) + ahead) & 4095));
            std::fill(memory.begin(), memory.end(), uint8_t(0xEE));
            CopyBytesAvoidingStoreAliasing(out, in, size);
            ASSERT_TRUE(std::equal(in, in + size, out)) << "ahead " << ahead << ", size " << size;
            EXPECT_EQ(out[-1], 0xEE);
            EXPECT_EQ(out[size], 0xEE);
        }
    }
}
