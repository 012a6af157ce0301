// The file cacher's read-ahead window: what a reader gets through it (same
// bytes, same failures as reading without it) and what it asks the file for.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
const size_t kBlock = 7168;

std::vector<uint8_t> FileContent(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + i / 4093);
    return bytes;
}

// Serves reads from memory at once and records them. A read reaching past
// `readable` fails, as a read of a file cut short after it was opened.
class MemoryReadService : public CacherReadService
{
public:
    explicit MemoryReadService(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    void Request(AsyncReadCommand& command) override
    {
        requests.push_back({size_t(command.offset), size_t(command.size)});
        const bool ok = command.offset + command.size <= readable;
        if (ok)
            std::memcpy(command.buffer, m_Bytes.data() + command.offset, command.size);
        command.state.store(ok ? kAsyncReadDone : kAsyncReadFailed);
    }
    void Wait(AsyncReadCommand&) override {}
    void CloseFile(const char*) override {}
    bool GetFileLength(const char*, size_t& length) override
    {
        length = m_Bytes.size();
        return true;
    }
    size_t RequestedBytes() const
    {
        size_t total = 0;
        for (const auto& request : requests)
            total += request.second;
        return total;
    }

    std::vector<std::pair<size_t, size_t>> requests;
    size_t readable = SIZE_MAX;

private:
    const std::vector<uint8_t>& m_Bytes;
};

struct Range
{
    size_t position;
    size_t size;
};

// Reads each range through a cached reader, as one object read each.
std::vector<uint8_t> ReadRanges(CacheReaderBase& source, const std::vector<Range>& ranges, bool* outOfBounds = nullptr)
{
    std::vector<uint8_t> out;
    for (const Range& range : ranges)
    {
        std::vector<uint8_t> bytes(range.size);
        CachedReader reader;
        reader.InitRead(source, range.position, range.size);
        reader.Read(bytes.data(), bytes.size());
        reader.End();
        if (outOfBounds != nullptr)
            *outOfBounds = *outOfBounds || reader.IsOutOfBounds();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<uint8_t> Expected(const std::vector<uint8_t>& file, const std::vector<Range>& ranges)
{
    std::vector<uint8_t> out;
    for (const Range& range : ranges)
        out.insert(out.end(), file.begin() + range.position, file.begin() + range.position + range.size);
    return out;
}

// Objects of objectSize bytes laid one after another from `first`.
std::vector<Range> InOrder(size_t first, size_t objectSize, size_t count)
{
    std::vector<Range> ranges;
    for (size_t i = 0; i < count; ++i)
        ranges.push_back({first + i * objectSize, objectSize});
    return ranges;
}
}

TEST(FileReadAhead, ObjectsReadInOrderAreCopiedFromTheWindowWithoutReadsOfTheirOwn)
{
    const std::vector<uint8_t> file = FileContent(3 << 20);
    MemoryReadService service(file);
    FileCacherRead cacher("level0", kBlock, service);
    const std::vector<Range> ranges = InOrder(100, 65536 + 36, 40);
    EXPECT_EQ(Expected(file, ranges), ReadRanges(cacher, ranges));

    // The first object's array starts the window; from then on the file is
    // read in chunks that follow each other, no byte twice.
    size_t first = 0;
    while (first < service.requests.size() && service.requests[first].second <= 8 * kBlock)
        ++first;
    ASSERT_LT(first, service.requests.size());
    for (size_t i = first + 1; i < service.requests.size(); ++i)
    {
        EXPECT_EQ(service.requests[i - 1].first + service.requests[i - 1].second, service.requests[i].first) << i;
        EXPECT_GT(service.requests[i].second, 8 * kBlock) << i;
    }
    // Never further ahead of the reader than the window's chunks.
    const size_t readEnd = ranges.back().position + ranges.back().size;
    EXPECT_LE(service.requests.back().first + service.requests.back().second,
              readEnd + FileReadAhead::kChunkCount * FileReadAhead::kChunkBytes);
    EXPECT_LE(service.RequestedBytes(), readEnd + FileReadAhead::kChunkCount * FileReadAhead::kChunkBytes + 2 * kBlock);
}

// Any order of reads gets the file's bytes, from memory and from a real file
// through the asynchronous read thread.
TEST(FileReadAhead, EveryReadOrderGetsTheFilesBytes)
{
    const size_t fileSize = (3 << 20) + 5000;
    const std::vector<uint8_t> file = FileContent(fileSize);
    const struct
    {
        const char* name;
        std::vector<Range> ranges;
    } cases[] = {
        {"in order", InOrder(0, 65536, 48)},
        {"longer than the window", InOrder(300, (1 << 20) - 7, 3)},
        {"up to the end, then from the start", {{fileSize - 200000, 200000}, {0, 90000}, {90000, 90000}}},
        {"back and forth", {{1 << 20, 65536}, {(1 << 20) + 65536, 65536}, {4096, 65536}, {2 << 20, 30000}, {(1 << 20) + 3, 20000}}},
        {"jumps past the window", {{0, 20000}, {20000, 40000}, {700000, 50000}, {1500000, 50000}, {1550000, 8000}, {3000000, 60000}}},
        {"small reads between large ones", {{0, 30000}, {30000, 300}, {30300, 5000}, {35300, 100000}, {135300, 2}, {135302, 7168}, {142470, 14336}}},
    };
    char path[] = "/tmp/tavix_readahead_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ssize_t(file.size()), write(fd, file.data(), file.size()));
    close(fd);
    for (const auto& test : cases)
    {
        MemoryReadService service(file);
        FileCacherRead memory("level0", kBlock, service);
        EXPECT_EQ(Expected(file, test.ranges), ReadRanges(memory, test.ranges)) << test.name;
    }
    CreateAsyncReadManager();
    for (const auto& test : cases)
    {
        FileCacherRead threaded(path, kBlock);
        bool outOfBounds = false;
        EXPECT_EQ(Expected(file, test.ranges), ReadRanges(threaded, test.ranges, &outOfBounds)) << test.name;
        EXPECT_FALSE(outOfBounds) << test.name;
    }
    DestroyAsyncReadManager();
    std::remove(path);
}

TEST(FileReadAhead, FailedChunkIsNotTakenTheRangeIsReadAsWithoutTheWindow)
{
    const std::vector<uint8_t> file = FileContent(1 << 20);
    MemoryReadService service(file);
    // The file was cut short after it was opened: the window's chunks reach
    // past what is left and fail, though part of what they cover is there.
    service.readable = 150000;
    FileCacherRead cacher("level0", kBlock, service);
    LogCapture log;
    uint8_t* begin;
    uint8_t* end;
    // A direct read while a block is locked (as a reader in an object does)
    // starts the window: here at block 10.
    ASSERT_TRUE(cacher.LockCacheBlock(0, &begin, &end));
    std::vector<uint8_t> out(9 * kBlock);
    ASSERT_TRUE(cacher.DirectRead(out.data(), kBlock, out.size()));
    cacher.UnlockCacheBlock(0);
    std::vector<uint8_t> inside(30000);
    EXPECT_TRUE(cacher.DirectRead(inside.data(), 10 * kBlock, inside.size()));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 10 * kBlock, file.begin() + 10 * kBlock + 30000), inside);
    ASSERT_TRUE(cacher.LockCacheBlock(19, &begin, &end));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 19 * kBlock, file.begin() + 20 * kBlock), std::vector<uint8_t>(begin, end));
    cacher.UnlockCacheBlock(19);

    // What the file no longer holds fails as it would without the window.
    std::vector<uint8_t> across(3 * kBlock, 0xEE);
    EXPECT_FALSE(cacher.DirectRead(across.data(), 20 * kBlock, across.size()));
    EXPECT_EQ(std::vector<uint8_t>(across.size(), 0), across);
    EXPECT_FALSE(cacher.LockCacheBlock(21, &begin, &end));
    EXPECT_EQ(begin, end);
    EXPECT_EQ(0, log.Count("m_FileSize - position < size")) << "the length read at opening still holds";
}

// Windows start inside objects and are few (each holds half a megabyte): a
// cacher that finds none free reads the block after its direct read into a
// slot, and a window is free again once its cacher is gone.
TEST(FileReadAhead, WindowsAreSharedOutAndGivenBack)
{
    const std::vector<uint8_t> file = FileContent(1 << 20);
    auto startsWindow = [&](MemoryReadService& service, FileCacherRead& cacher) {
        uint8_t* begin;
        uint8_t* end;
        EXPECT_TRUE(cacher.LockCacheBlock(0, &begin, &end));
        std::vector<uint8_t> out(2 * kBlock);
        EXPECT_TRUE(cacher.DirectRead(out.data(), kBlock, out.size()));
        cacher.UnlockCacheBlock(0);
        return service.requests.back().second > kBlock;
    };
    {
        // A direct read outside an object (a file's header) starts none.
        MemoryReadService service(file);
        FileCacherRead cacher("level0", kBlock, service);
        std::vector<uint8_t> out(2 * kBlock);
        EXPECT_TRUE(cacher.DirectRead(out.data(), kBlock, out.size()));
        EXPECT_EQ(std::make_pair(3 * kBlock, kBlock), service.requests.back());
    }
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::unique_ptr<MemoryReadService>> services;
        std::vector<std::unique_ptr<FileCacherRead>> cachers;
        for (int i = 0; i <= FileReadAhead::kMaxWindows; ++i)
        {
            services.push_back(std::make_unique<MemoryReadService>(file));
            cachers.push_back(std::make_unique<FileCacherRead>("level0", kBlock, *services.back()));
            EXPECT_EQ(i < FileReadAhead::kMaxWindows, startsWindow(*services.back(), *cachers.back())) << round << " " << i;
        }
        EXPECT_EQ(std::make_pair(3 * kBlock, kBlock), services.back()->requests.back());
    }
    // A window is given back at once when its reader reaches the file's end
    // or locks a block outside it.
    MemoryReadService toEnd(file);
    FileCacherRead cacherToEnd("level0", kBlock, toEnd);
    ASSERT_TRUE(startsWindow(toEnd, cacherToEnd));
    std::vector<uint8_t> out(file.size() - 3 * kBlock);
    EXPECT_TRUE(cacherToEnd.DirectRead(out.data(), 3 * kBlock, out.size()));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 3 * kBlock, file.end()), out);
    MemoryReadService elsewhere(file);
    FileCacherRead cacherElsewhere("level0", kBlock, elsewhere);
    ASSERT_TRUE(startsWindow(elsewhere, cacherElsewhere));
    uint8_t* begin;
    uint8_t* end;
    ASSERT_TRUE(cacherElsewhere.LockCacheBlock(100, &begin, &end));
    EXPECT_EQ(file[100 * kBlock + 5], begin[5]);
    cacherElsewhere.UnlockCacheBlock(100);
    std::vector<std::unique_ptr<MemoryReadService>> services;
    std::vector<std::unique_ptr<FileCacherRead>> cachers;
    for (int i = 0; i < FileReadAhead::kMaxWindows; ++i)
    {
        services.push_back(std::make_unique<MemoryReadService>(file));
        cachers.push_back(std::make_unique<FileCacherRead>("level0", kBlock, *services.back()));
        EXPECT_TRUE(startsWindow(*services.back(), *cachers.back())) << i;
    }
}
