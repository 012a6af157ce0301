/*
 * Tests the in-memory file system and the data classes that hold its bytes. Paths are reduced to
 * lower-case keys, and lookup, listing and recursive deletion all work on those keys. Accessors
 * opened on a node share its contents, which is why the exclusion between readers and writers
 * depends on the order of opens and closes. The later tests use the storage directly: a caller's
 * fixed block, and a ring buffer whose writer thread is held back until the reader releases data.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "FileSystemTestSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

namespace
{
// Keeps the order of the listing, so the comparisons below also check that items come sorted by
// key. The result of Enumerate is dropped, and an unknown folder simply gives an empty list.
std::vector<std::string> List(const char* path, bool recursive, uint32_t filter = 0)
{
    FileEntryInfoList items;
    GetFileSystem()->Enumerate(path, items, recursive, filter);
    std::vector<std::string> paths;
    for (const FileEntryInfo& item : items)
        paths.push_back(item.entry.m_Path);
    return paths;
}
}

TEST_F(FileSystemTest, MemoryKeysIgnoreCase)
{
    Write("mem:/Dir/File.TXT", "abc");
    EXPECT_EQ(Read("mem:/dir/file.txt"), "abc");
    EXPECT_EQ(Read("mem://DIR/FILE.txt"), "abc");
    // Everything up to and including the prefix is cut, even when it is not at the start; the
    // trailing slash goes and the rest is lower-cased.
    EXPECT_EQ(GetFileSystem()->GetMemoryFileSystem()->GetKey("x/mem:/A/b/"), "a/b");
}

TEST_F(FileSystemTest, MultiBlockDataZeroFillsAndKeepsPartialBlockOnShrink)
{
    MultiBlocksMemoryFileData* data = TAVIX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 8192);
    // Filled with 0xFF so that bytes the read failed to set would not pass for zeros.
    std::vector<uint8_t> bytes(20010, 0xFF);
    // With blocks of 8192 bytes, offset 20000 lies in the third one (16384 to 24575). The first
    // two were never written and still have to read as zeros.
    EXPECT_EQ(data->Write(20000, 10, "0123456789"), 10u);
    EXPECT_EQ(data->GetSize(), 20010u);
    EXPECT_EQ(data->Read(0, 20010, bytes.data()), 20010u);
    for (size_t i = 0; i < 20000; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(std::memcmp(&bytes[20000], "0123456789", 10), 0);

    std::vector<uint8_t> pattern(16384);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 7);
    data->SetSize(0);
    data->Write(0, pattern.size(), pattern.data());
    // The cut falls 10000 - 8192 = 1808 bytes into the second block, so that block must be kept
    // with its first part intact.
    data->SetSize(10000);
    std::vector<uint8_t> back(10000);
    EXPECT_EQ(data->Read(0, 10000, back.data()), 10000u);
    EXPECT_EQ(std::memcmp(back.data(), pattern.data(), 10000), 0);
    // Growing again shows zeros past the old cut, not the dropped bytes.
    data->SetSize(12000);
    uint8_t tail[2000];
    EXPECT_EQ(data->Read(10000, 2000, tail), 2000u);
    EXPECT_EQ(std::count(tail, tail + 2000, 0), 2000);

    void* view = nullptr;
    // The locked view is one continuous range although the 12000 bytes span two blocks. It is
    // handed back through UnlockData before the data is released.
    ASSERT_TRUE(data->LockData(&view));
    EXPECT_EQ(std::memcmp(view, pattern.data(), 10000), 0);
    data->UnlockData(view);
    data->Release();
}

TEST_F(FileSystemTest, MemoryDeleteAndListByKey)
{
    for (const char* dir : {"mem:/a", "mem:/a/b"})
    {
        FileEntry entry(dir);
        ASSERT_TRUE(entry.CreateAsDirectory());
    }
    Write("mem:/a/b/c", "x");
    // "ab" and "a.txt" begin with the same letter as the folder "a" but are not below "a/". A
    // deletion that compared key prefixes without the slash would take them along.
    Write("mem:/ab", "x");
    Write("mem:/a.txt", "x");
    Write("mem:/a/CVS", "x");

    EXPECT_EQ(List("mem:/a", false), (std::vector<std::string>{"mem:/a/b", "mem:/a/cvs"}));
    EXPECT_EQ(List("mem:/a", true), (std::vector<std::string>{"mem:/a/b", "mem:/a/b/c", "mem:/a/cvs"}));
    EXPECT_EQ(List("mem:/a", true, kEnumerateSkipVersionControl), (std::vector<std::string>{"mem:/a/b", "mem:/a/b/c"}));
    // A left-out directory does not hide what is below it.
    EXPECT_EQ(List("mem:/a", true, kEnumerateSkipDirectories), (std::vector<std::string>{"mem:/a/b/c", "mem:/a/cvs"}));
    EXPECT_TRUE(List("mem:/nothing", false).empty());

    FileEntry a("mem:/a");
    EXPECT_FALSE(a.Delete(false));
    EXPECT_TRUE(a.Delete(true));
    FileEntry c("mem:/a/b/c");
    EXPECT_FALSE(c.Exists());
    FileEntry ab("mem:/ab");
    FileEntry atxt("mem:/a.txt");
    EXPECT_TRUE(ab.Exists());
    EXPECT_TRUE(atxt.Exists());
    FileEntry root("mem:/");
    // The root itself cannot be deleted, even recursively.
    EXPECT_FALSE(root.Delete(true));
}

TEST_F(FileSystemTest, MemoryWritersAreExclusive)
{
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/w", kFilePermissionWrite, 0));
    FileAccessor second;
    EXPECT_FALSE(second.Open("mem:/w", kFilePermissionReadWrite, 0));
    EXPECT_EQ(second.GetEntry().GetError(), kFileSystemErrorFailure);
    FileAccessor reader;
    EXPECT_FALSE(reader.Open("mem:/w", kFilePermissionRead, 0)); // nobody reads while writing
    FileEntry w("mem:/w");
    EXPECT_TRUE(w.IsLocked());
    writer.Close();
    EXPECT_FALSE(w.IsLocked());

    // A reader open across a writer's open and close keeps the node busy.
    ASSERT_TRUE(reader.Open("mem:/w", kFilePermissionRead, 0));
    FileAccessor writer2;
    // A writer may join while a reader is open, but new readers are then refused, even after the
    // writer has closed, until the first reader closes as well.
    ASSERT_TRUE(writer2.Open("mem:/w", kFilePermissionAppend, 0));
    writer2.Close();
    FileAccessor lateReader;
    EXPECT_FALSE(lateReader.Open("mem:/w", kFilePermissionRead, 0));
    reader.Close();
    FileAccessor thirdReader;
    EXPECT_TRUE(thirdReader.Open("mem:/w", kFilePermissionRead, 0));

    FileAccessor onDirectory;
    FileEntry dir("mem:/d");
    dir.CreateAsDirectory();
    EXPECT_FALSE(onDirectory.Open("mem:/d", kFilePermissionWrite, 0));
    FileAccessor absent;
    EXPECT_FALSE(absent.Open("mem:/absent", kFilePermissionRead, 0));
    // An absent memory file gives the general failure code, where the local handler reports "not
    // found".
    EXPECT_EQ(absent.GetEntry().GetError(), kFileSystemErrorFailure);
}

TEST_F(FileSystemTest, MemoryMoveAndSeek)
{
    Write("mem:/from", "new");
    Write("mem:/to", "old contents");
    FileEntry from("mem:/from");
    FileEntry to("mem:/to");
    ASSERT_TRUE(from.GetHandler()->Move(from, to));
    EXPECT_EQ(Read("mem:/to"), "new");
    EXPECT_FALSE(from.Exists());
    FileEntry dir("mem:/dir");
    dir.CreateAsDirectory();
    FileEntry target("mem:/elsewhere");
    // The memory handler moves files but refuses directories.
    EXPECT_FALSE(dir.GetHandler()->Move(dir, target));

    FileAccessor file;
    ASSERT_TRUE(file.Open("mem:/to", kFilePermissionRead, 0));
    EXPECT_TRUE(file.Seek(0, kFileOriginEnd));
    EXPECT_EQ(file.Position(), 3u);
    // The file has 3 bytes, so 4 is out of range. The refused seek leaves the position at 3, and
    // going back 2 from there gives 1.
    EXPECT_FALSE(file.Seek(4, kFileOriginBegin));
    EXPECT_TRUE(file.Seek(-2, kFileOriginCurrent));
    EXPECT_EQ(file.Position(), 1u);
    uint64_t count = 0;
    EXPECT_FALSE(file.Write(1, "x", &count)); // opened for reading
}

TEST_F(FileSystemTest, MemoryEntryOverCallerBlock)
{
    char block[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    // The entry works on the caller's array in place, so the array has to outlive the open file.
    // No handler is found by path here, yet the accessor can open the entry.
    FileEntry entry = CreateMemoryFileEntry(kMemFile, kFilePermissionReadWrite, block, sizeof(block), false);
    EXPECT_EQ(entry.GetHandler(), nullptr);
    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, kFilePermissionReadWrite, 0));
    uint64_t count = 0;
    ASSERT_TRUE(file.WriteAt(6, 4, "WXYZ", &count));
    // From offset 6 just 8 - 6 = 2 of the four bytes fit, and the call still succeeds.
    EXPECT_EQ(count, 2u); // the caller's bytes do not grow
    EXPECT_EQ(std::string(block, 8), "abcdefWX");
    char out[4];
    ASSERT_TRUE(file.ReadAt(1, 3, out, &count));
    EXPECT_EQ(std::string(out, 3), "bcd");
    EXPECT_EQ(file.Size(), 8u);
    EXPECT_TRUE(file.Close()); // frees the adapter and the file
}

// One writer runs at most about seven blocks ahead of the reader.
TEST_F(FileSystemTest, RingBufferWriterWaitsForReader)
{
    const uint64_t kBlock = 1024;
    const uint64_t kBlocks = 20;
    RingBufferMemoryFileData* ring = TAVIX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile, kBlock);
    ring->SetBlocking(true);
    std::atomic<uint64_t> written{0};
    std::thread writer([&] {
        std::vector<uint8_t> block(kBlock);
        for (uint64_t i = 0; i < kBlocks; ++i)
        {
            std::fill(block.begin(), block.end(), uint8_t(i));
            ring->Write(i * kBlock, kBlock, block.data());
            written.store(i + 1);
        }
    });

    // 8 blocks unread (more than 7) make the 9th write wait.
    for (int i = 0; i < 200 && written.load() < 8; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Gives a ninth write time to get through, if it did not wait, before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(written.load(), 8u);

    std::vector<uint8_t> in(kBlock);
    for (uint64_t i = 0; i < kBlocks; ++i)
    {
        // The size grows as the writer stores data, so reading starts once block i is complete.
        while (ring->GetSize() < (i + 1) * kBlock)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(ring->Read(i * kBlock, kBlock, in.data()), kBlock);
        ASSERT_EQ(std::count(in.begin(), in.end(), uint8_t(i)), int64_t(kBlock)) << "block " << i;
        // Release with a position gives back what has been read and lets the waiting writer go on,
        // while Release without arguments drops the object. Without the first, this loop would
        // wait forever for the blocks still to come.
        ring->Release((i + 1) * kBlock + 1);
    }
    writer.join();
    EXPECT_EQ(ring->Read(0, 10, in.data()), 0u); // given back
    ring->Release(0);
    ring->Release();
}

TEST_F(FileSystemTest, RingBufferNonBlockingWakesTheWriter)
{
    RingBufferMemoryFileData* ring = TAVIX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile, 256);
    ring->SetBlocking(true);
    // Twelve blocks in one write are more than the writer may run ahead, so the call stops
    // part-way with nobody reading.
    std::vector<uint8_t> data(256 * 12, 1);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        ring->Write(0, data.size(), data.data());
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    // Switching blocking off must wake a writer that is already waiting, or the join below would
    // never return. The write then stores all 12 * 256 = 3072 bytes.
    ring->SetBlocking(false);
    writer.join();
    EXPECT_EQ(ring->GetSize(), data.size());
    ring->Release();
}
