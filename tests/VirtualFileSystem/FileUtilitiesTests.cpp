/*
 * Tests the helpers that work above single handlers: opening with retries, reading text, making
 * directories, copying trees and moving. A move first tries the handler's own rename; when source
 * and destination lie on different handlers or devices it copies and then deletes the source. Much
 * of the code therefore checks what is left after a step fails: the source must survive, and the
 * destination must look as it did before.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/File.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

namespace
{
// Returns full paths of the direct children as a set, so comparisons do not depend on listing
// order.
std::set<std::string> Contents(const std::string& path)
{
    std::set<std::string> contents;
    GetFolderContentsAtPath(path.c_str(), 0, contents);
    return contents;
}
}

TEST_F(FileSystemTest, FileOpenRetriesWhenAsked)
{
    File once;
    EXPECT_FALSE(once.Open(Path("late").c_str(), kFilePermissionRead, 0));
    EXPECT_FALSE(once.IsOpen());

    std::thread creator([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Write(Path("late"), "here");
    });
    File retried;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(retried.Open(Path("late").c_str(), kFilePermissionRead, kFileOpenFlagRetry));
    // The file appears about 500 ms after the thread starts, so a successful open must have waited
    // for it. The bound is 400 ms because the thread starts slightly before the clock is read.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    creator.join();

    char buffer[8];
    // The file has 4 bytes: reading 8 from offset 1 yields 3 and leaves the position at 1 + 3 = 4.
    EXPECT_EQ(retried.ReadAt(1, buffer, 8), 3u);
    EXPECT_EQ(retried.GetPosition(), 4u);
    EXPECT_EQ(retried.GetFileLength(), 4u);
    EXPECT_TRUE(retried.Close());
    // Closing a file that is already closed succeeds too.
    EXPECT_TRUE(retried.Close());
}

TEST_F(FileSystemTest, TextFilesAndDirectories)
{
    Write(Path("empty"), "");
    // The old text shows that reading an empty file clears the string instead of leaving it alone.
    std::string text = "stale";
    EXPECT_TRUE(ReadTextFile(text, Path("empty").c_str()));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadTextFile(text, Path("missing").c_str()));

    EXPECT_FALSE(CreateDirectory(Path("empty").c_str())); // a file stands there
    // An existing directory counts as success, unlike the existing file above.
    EXPECT_TRUE(CreateDirectory(m_Dir.c_str()));
    EXPECT_TRUE(CreateDirectory(Path("new").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(Path("new").c_str()));
    EXPECT_TRUE(IsFileCreated(Path("empty").c_str()));
    EXPECT_FALSE(IsFileCreated(Path("new").c_str()));

    EXPECT_TRUE(CreateDirectoryRecursive(Path("new/two/three").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(Path("new/two/three").c_str()));
    Write(Path("new/file"), "x");
    EXPECT_FALSE(CreateDirectoryRecursive(Path("new/file/deeper").c_str()));
    EXPECT_TRUE(CreateDirectoryRecursive("mem:/x/y/z"));

    const std::string temp = CreateTemporaryCacheDirectory((m_Dir + "/cache-").c_str(), 3);
    // The name is the given prefix, whose "/cache-" has 7 characters, followed by 32 generated
    // ones.
    ASSERT_EQ(temp.size(), m_Dir.size() + 7 + 32);
    EXPECT_TRUE(IsDirectoryCreated(temp.c_str()));
}

TEST_F(FileSystemTest, CopyTreeFromMemoryToDiskAndOntoAnExistingTree)
{
    // Memory directories exist only where they were made.
    ASSERT_TRUE(CreateDirectoryRecursive("mem:/tree/sub"));
    Write("mem:/tree/a.txt", "A");
    Write("mem:/tree/sub/b.txt", "B");
    FileEntry from("mem:/tree");
    FileEntry to(Path("copy").c_str());
    ASSERT_TRUE(CopyFileOrDirectory(from, to, 0));
    EXPECT_EQ(Read(Path("copy/a.txt")), "A");
    EXPECT_EQ(Read(Path("copy/sub/b.txt")), "B");

    // Onto the existing tree: each item is replaced, other items stay.
    Write("mem:/tree/a.txt", "A2");
    Write(Path("copy/extra"), "E");
    ASSERT_TRUE(CopyFileOrDirectory(from, to, 0));
    EXPECT_EQ(Read(Path("copy/a.txt")), "A2");
    EXPECT_EQ(Read(Path("copy/extra")), "E");
}

TEST_F(FileSystemTest, MoveFileBetweenHandlers)
{
    Write(Path("source"), "payload");
    FileEntry from(Path("source").c_str());
    FileEntry to("mem:/moved");
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ(Read("mem:/moved"), "payload");
    EXPECT_FALSE(from.Exists());
    EXPECT_EQ(from.GetError(), kFileSystemErrorCrossDevice); // why no rename was used

    // A source that cannot be deleted: the copy is removed again.
    FileEntry stuck("/proc/self/cmdline");
    // The source can be read but not unlinked, so the copy succeeds and the delete after it fails.
    // Without the clean-up the data would end up in both places.
    FileEntry target("mem:/cmdline");
    EXPECT_FALSE(MoveFileOrDirectory(stuck, target, 0));
    EXPECT_FALSE(target.Exists());
}

TEST_F(FileSystemTest, MoveReplacesThroughABackup)
{
    Write(Path("new"), "new");
    Write("mem:/dest", "old");
    FileEntry from(Path("new").c_str());
    FileEntry to("mem:/dest");
    ASSERT_TRUE(MoveFileOrDirectory(from, to, kMoveReplaceDestination));
    EXPECT_EQ(Read("mem:/dest"), "new");
    // The old destination is set aside under this name during the move, and must be gone once the
    // move has succeeded.
    FileEntry backup("mem:/dest.bak");
    EXPECT_FALSE(backup.Exists());
}

// A directory whose copy fails part-way (a dangling link cannot be read).
TEST_F(FileSystemTest, FailedMoveRemovesOnlyWhatItCreated)
{
    mkdir(Path("src").c_str(), 0755);
    Write(Path("src/good1"), "1");
    Write(Path("src/good2"), "2");
    // The order in which a directory is listed is not fixed, so the failure may come before,
    // between or after the good files. The checks below hold in each case.
    ASSERT_EQ(symlink("nowhere", Path("src/broken").c_str()), 0);

    // Into an existing folder: what was there stays.
    ASSERT_TRUE(CreateDirectoryRecursive("mem:/dst"));
    Write("mem:/dst/keep", "kept");
    FileEntry from(Path("src").c_str());
    FileEntry into("mem:/dst");
    EXPECT_FALSE(MoveFileOrDirectory(from, into, 0));
    // Copies of good1 or good2 made before the failure are gone, while the file that was there
    // earlier remains.
    EXPECT_EQ(Contents("mem:/dst"), (std::set<std::string>{"mem:/dst/keep"}));
    EXPECT_EQ(Read("mem:/dst/keep"), "kept");
    EXPECT_EQ(Read(Path("src/good1")), "1");

    // Replacing: the destination comes back from its backup.
    EXPECT_FALSE(MoveFileOrDirectory(from, into, kMoveReplaceDestination));
    EXPECT_EQ(Contents("mem:/dst"), (std::set<std::string>{"mem:/dst/keep"}));
    FileEntry backup("mem:/dst.bak");
    EXPECT_FALSE(backup.Exists());

    // A new destination is removed entirely.
    FileEntry fresh("mem:/fresh");
    EXPECT_FALSE(MoveFileOrDirectory(from, fresh, 0));
    EXPECT_FALSE(fresh.Exists());
}

TEST_F(FileSystemTest, MoveDirectoryBetweenHandlers)
{
    mkdir(Path("dir").c_str(), 0755);
    Write(Path("dir/f"), "f");
    FileEntry from(Path("dir").c_str());
    FileEntry to("mem:/dir");
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ(Read("mem:/dir/f"), "f");
    EXPECT_FALSE(IsDirectoryCreated(Path("dir").c_str()));
    // No temporary sibling of the source may stay behind after the move.
    EXPECT_FALSE(IsDirectoryCreated(Path("dir.tmp").c_str()));
}

// A rename across devices fails with EXDEV (code 10) and the move copies.
TEST_F(FileSystemTest, MoveAcrossDevicesFallsBackToCopying)
{
    struct stat tmp, shm;
    // On a single device the rename would succeed and the fallback would not be reached, so the
    // test is skipped.
    if (stat(m_Dir.c_str(), &tmp) != 0 || stat("/dev/shm", &shm) != 0 || tmp.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    // The target lies outside m_Dir, so TearDown does not remove it and the test unlinks it
    // itself. The process id keeps parallel runs apart.
    const std::string target = "/dev/shm/tavix_vfs_move_" + std::to_string(getpid());
    Write(Path("local"), "across");
    FileEntry from(Path("local").c_str());
    FileEntry to(target.c_str());
    // The handler alone refuses and leaves the source in place; the copying is done by
    // MoveFileOrDirectory.
    EXPECT_FALSE(from.GetHandler()->Move(from, to));
    EXPECT_EQ(from.GetError(), kFileSystemErrorCrossDevice);
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ(Read(target), "across");
    EXPECT_FALSE(from.Exists());
    unlink(target.c_str());
}
