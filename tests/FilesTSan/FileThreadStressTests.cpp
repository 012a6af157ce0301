/*
 * Two stress tests run file reading code from several threads. In the first, three requesters
 * queue reads of seven shared files through the one async read manager, close cached files in
 * between, then check each command's status and the first byte of its buffer. In the second, a
 * writer and a reader pass a known byte pattern through one ring buffer. Both join their threads
 * before taking down what the threads share.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

// Several requesters read, wait, poll and close cached files at once.
TEST(FileThreadStress, AsyncReadsFromManyThreads)
{
    CreateFileSystem();
    char pattern[] = "/tmp/tavix_async_tsan_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::vector<std::string> paths;
    for (int i = 0; i < 7; ++i)
    {
        paths.push_back(dir + "/f" + std::to_string(i));
        const std::string bytes(4096, char('a' + i));
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), paths.back().c_str()));
    }
    CreateAsyncReadManager();

    auto requester = [&](int seed) {
        std::vector<std::unique_ptr<AsyncReadCommand>> commands;
        std::vector<std::vector<char>> buffers;
        for (int round = 0; round < 40; ++round)
        {
            const int file = (seed + round) % 7;
            commands.push_back(std::make_unique<AsyncReadCommand>());
            // Growing the outer vector moves the inner ones, which keep their heap storage, so
            // pointers handed to queued commands stay valid; the commands sit behind unique_ptr
            // for the same reason.
            buffers.emplace_back(256);
            AsyncReadCommand& c = *commands.back();
            c.path = paths[file];
            c.buffer = buffers.back().data();
            // Offsets run from 0 to 15 * 256 = 3840, so the last read ends exactly at the file's
            // 4096 bytes and none comes up short.
            c.offset = uint64_t(round % 16) * 256;
            c.size = 256;
            AsyncReadRequest(c);
            // Another requester may be reading the file three places on; its reads must still
            // succeed.
            if (round % 5 == 0)
                AsyncReadCloseCachedFile(paths[(file + 3) % 7].c_str());
        }
        for (size_t i = 0; i < commands.size(); ++i)
        {
            if (i % 2 == 0)
                AsyncReadWaitDone(*commands[i]);
            else
                while (commands[i]->GetStatus() == kAsyncReadQueued)
                    std::this_thread::yield();
            EXPECT_EQ(commands[i]->GetStatus(), kAsyncReadDone);
            EXPECT_EQ(buffers[i][0], char('a' + (seed + int(i)) % 7));
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back(requester, t);
    for (std::thread& thread : threads)
        thread.join();

    DestroyAsyncReadManager();
    DeleteFileOrDirectory(dir.c_str());
    DestroyFileSystem();
}

// One writer, one reader that gives blocks back, blocking on.
TEST(FileThreadStress, RingBufferWriterAndReader)
{
    const uint64_t kBlock = 512;
    const uint64_t kTotal = kBlock * 64;
    RingBufferMemoryFileData* ring = TAVIX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile, kBlock);
    ring->SetBlocking(true);
    std::thread writer([&] {
        std::vector<uint8_t> piece(300);
        for (uint64_t at = 0; at < kTotal; at += piece.size())
        {
            // 32768 bytes in pieces of 300 leave 68 for the last write; pieces also straddle the
            // 512-byte blocks.
            const uint64_t n = std::min<uint64_t>(piece.size(), kTotal - at);
            for (uint64_t i = 0; i < n; ++i)
                piece[i] = uint8_t((at + i) * 13);
            ring->Write(at, n, piece.data());
        }
    });
    std::vector<uint8_t> in(200);
    for (uint64_t at = 0; at < kTotal;)
    {
        const uint64_t got = ring->Read(at, std::min<uint64_t>(in.size(), kTotal - at), in.data());
        for (uint64_t i = 0; i < got; ++i)
            ASSERT_EQ(in[i], uint8_t((at + i) * 13));
        at += got;
        // Only the bytes before at have been checked, so only those are given back.
        ring->Release(at);
        if (got == 0)
            std::this_thread::yield();
    }
    writer.join();
    ring->Release();
}
