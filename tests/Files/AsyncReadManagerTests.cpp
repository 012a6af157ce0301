#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/StreamedResource.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "tests/Support/LogCapture.h"

namespace
{
class AsyncReadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        char pattern[] = "/tmp/tavix_async_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        DestroyAsyncReadManager();
        DeleteFileOrDirectory(m_Dir.c_str());
        DestroyFileSystem();
    }

    std::string MakeFile(int index, size_t size = 64)
    {
        std::string path = m_Dir + "/f" + std::to_string(index);
        std::string bytes(size, char('a' + index));
        EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));
        return path;
    }

    // Reads size bytes at offset and waits; answers the final status.
    int32_t ReadNow(const std::string& path, uint64_t offset, uint64_t size, char* buffer)
    {
        AsyncReadCommand command;
        command.path = path;
        command.buffer = buffer;
        command.offset = offset;
        command.size = size;
        AsyncReadRequest(command);
        AsyncReadWaitDone(command);
        return command.GetStatus();
    }

    std::string m_Dir;
};
}

TEST_F(AsyncReadManagerTest, ReadsRangesAndFailsShortReads)
{
    const std::string path = MakeFile(0, 100);
    char buffer[128] = {};
    EXPECT_EQ(ReadNow(path, 10, 20, buffer), kAsyncReadDone);
    EXPECT_EQ(std::string(buffer, 20), std::string(20, 'a'));

    // Past the end: what exists is written, the command still fails.
    char tail[32] = {};
    EXPECT_EQ(ReadNow(path, 90, 20, tail), kAsyncReadFailed);
    EXPECT_EQ(std::string(tail, 10), std::string(10, 'a'));

    {
        LogCapture console;
        EXPECT_EQ(ReadNow(m_Dir + "/missing", 0, 1, buffer), kAsyncReadFailed);
        EXPECT_NE(console.Text().find("Could not open file " + m_Dir + "/missing for read"), std::string::npos)
            << console.Text();
    }
    // The slot the missing file would have used is free again.
    EXPECT_EQ(ReadNow(path, 0, 1, buffer), kAsyncReadDone);

    AsyncReadCommand never;
    AsyncReadWaitDone(never); // not queued: returns at once
    EXPECT_EQ(never.GetStatus(), kAsyncReadNotQueued);
    AsyncReadCloseCachedFile("/not/cached"); // completes normally
}

// The open files are observed by deleting them: an open file stays
// readable after its path is gone, a closed one does not.
TEST_F(AsyncReadManagerTest, KeepsFiveFilesOpenAndClosesTheLeastRecentlyUsed)
{
    std::vector<std::string> paths;
    char buffer[8];
    for (int i = 0; i < 6; ++i)
    {
        paths.push_back(MakeFile(i));
        ASSERT_EQ(ReadNow(paths[i], 0, 8, buffer), kAsyncReadDone);
    }
    for (const std::string& path : paths)
        unlink(path.c_str());

    // Files 1-5 are still open; file 0 was closed when file 5 was opened.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(ReadNow(paths[i], 0, 8, buffer), kAsyncReadDone) << i;
    EXPECT_EQ(ReadNow(paths[0], 0, 8, buffer), kAsyncReadFailed);

    // An explicit close lets go of the file.
    AsyncReadCloseCachedFile(paths[5].c_str());
    EXPECT_EQ(ReadNow(paths[5], 0, 8, buffer), kAsyncReadFailed);
}

// Two threads queue batches on one file at once; every byte lands.
TEST_F(AsyncReadManagerTest, BatchesFromTwoThreads)
{
    const std::string path = MakeFile(2, 8192);
    const int kCount = 32;
    auto requester = [&](int first, std::vector<char>* buffer) {
        std::vector<std::unique_ptr<AsyncReadCommand>> commands;
        for (int i = 0; i < kCount; ++i)
        {
            commands.push_back(std::make_unique<AsyncReadCommand>());
            AsyncReadCommand& c = *commands.back();
            c.path = path;
            c.buffer = buffer->data() + i * 128;
            c.offset = uint64_t(first + i) * 128;
            c.size = 128;
            AsyncReadRequest(c);
        }
        for (auto& c : commands)
        {
            AsyncReadWaitDone(*c);
            EXPECT_EQ(c->GetStatus(), kAsyncReadDone);
        }
    };
    std::vector<char> one(kCount * 128), two(kCount * 128);
    std::thread other(requester, kCount, &two);
    requester(0, &one);
    other.join();
    EXPECT_EQ(std::string(one.begin(), one.end()), std::string(one.size(), 'c'));
    EXPECT_EQ(std::string(two.begin(), two.end()), std::string(two.size(), 'c'));
}

TEST(StreamedResource, EqualityComparesAllFields)
{
    StreamedResource a{"res", 8, 16};
    StreamedResource b = a;
    EXPECT_EQ(a, b);
    b.m_Offset = 9;
    EXPECT_NE(a, b);
}
