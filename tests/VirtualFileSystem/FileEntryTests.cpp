/*
 * Checks how a path becomes an entry with a handler behind it, and which handler answers when
 * several could. The tests start with single entries (length limit, separators, copying), go on to
 * mounted handlers and relative paths, and end with the player-data chain, where an archive is
 * asked before the disk. The current directory and the archive factory are set through static or
 * free functions, so a test that changes them puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "FileSystemTestSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

namespace
{
// Builds a path of exactly `length` characters below dir, creating the
// directories on the way, and writes a file there.
std::string MakeFileWithPathLength(const std::string& dir, size_t length)
{
    // dir must be at least two characters shorter than length, because the subtractions are
    // unsigned. A pass adds 201 characters, and the loop ends with at most 250 left, which keeps
    // the last name within the usual 255-byte limit. With a 21-character dir and length 600, 579
    // left becomes 378, then 177, and the file name gets 176 characters.
    std::string path = dir;
    while (length - path.size() > 250)
    {
        path += "/" + std::string(200, 'd');
        mkdir(path.c_str(), 0755);
    }
    path += "/" + std::string(length - path.size() - 1, 'f');
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("keep", f);
    std::fclose(f);
    return path;
}
}

TEST_F(FileSystemTest, OverlongPathIsRefusedNotCut)
{
    const std::string kept = MakeFileWithPathLength(m_Dir, kMaxPathLength);
    ASSERT_EQ(kept.size(), size_t(kMaxPathLength));
    // A path of exactly kMaxPathLength characters is still accepted, so the limit itself is
    // inclusive.
    FileEntry exact(kept.c_str());
    EXPECT_TRUE(exact.Exists());

    // One character more: cutting it would name the file above.
    const std::string longer = kept + "x";
    FileEntry entry(longer.c_str());
    EXPECT_EQ(entry.GetHandler(), nullptr);
    EXPECT_EQ(entry.GetError(), kFileSystemErrorFailure);
    EXPECT_FALSE(entry.Delete(false));
    EXPECT_FALSE(DeleteFileOrDirectory(longer.c_str()));
    EXPECT_FALSE(WriteBytesToFile("x", 1, longer.c_str()));
    // The old contents prove that neither the deletes nor the write above reached the file whose
    // name is the first kMaxPathLength characters.
    EXPECT_EQ(Read(kept), "keep");
}

TEST_F(FileSystemTest, BackslashesBecomeSlashesButHandlerIsChosenFromPathAsWritten)
{
    FileEntry local((m_Dir + "\\sub\\file").c_str());
    EXPECT_EQ(std::string(local.GetPath()), m_Dir + "/sub/file");
    EXPECT_STREQ(local.GetHandler()->GetName(), "Local");

    FileEntry memory("mem:\\a\\b");
    EXPECT_STREQ(memory.GetPath(), "mem:/a/b");
    EXPECT_STREQ(memory.GetHandler()->GetName(), "Memory");
}

TEST_F(FileSystemTest, CopiedEntryNeverSharesTheOpenFile)
{
    Write(Path("f"), "abc");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(Path("f").c_str(), kFilePermissionRead, 0));
    FileEntry copy(accessor.GetEntry());
    // The copy takes over the handler but not the open handle, so it cannot read from or close the
    // accessor's file.
    EXPECT_EQ(copy.m_Handle, nullptr);
    EXPECT_EQ(copy.GetHandler(), accessor.GetEntry().GetHandler());
}

TEST_F(FileSystemTest, MountedHandlersAreAskedNewestFirst)
{
    FileSystem* fs = GetFileSystem();
    // Both have the same prefix, so mounting order alone decides. They are locals whose addresses
    // the file system holds, which is why both are unmounted before the test returns.
    MemoryFileSystem first("disk:/");
    MemoryFileSystem second("disk:/");
    fs->MountHandler(&first);
    fs->MountHandler(&second);
    fs->MountHandler(nullptr);
    EXPECT_EQ(fs->FindHandler("disk:/x"), &second);
    EXPECT_EQ(fs->FindHandler("/elsewhere"), fs->GetLocalHandler());

    fs->MountHandler(&second);
    fs->UnmountHandler(&second); // removes both occurrences
    EXPECT_EQ(fs->FindHandler("disk:/x"), &first);
    // A path claimed by a mounted handler counts as absolute and comes back unchanged, without the
    // current directory in front.
    EXPECT_TRUE(fs->IsAbsolutePath("disk:/x"));
    EXPECT_EQ(fs->ToAbsolutePath("disk:/x"), "disk:/x");
    fs->UnmountHandler(&first);
    EXPECT_EQ(fs->FindHandler("disk:/x"), fs->GetLocalHandler());
}

TEST_F(FileSystemTest, ToAbsoluteJoinsCurrentDirectoryAndHome)
{
    const std::string previous = FileSystem::SetCurrentDirectory("/data/");
    // The directory is set with and without a trailing slash, and both must give exactly one
    // separator.
    EXPECT_EQ(ToAbsolutePath("level0"), "/data/level0");
    FileSystem::SetCurrentDirectory("/data");
    EXPECT_EQ(ToAbsolutePath("level0"), "/data/level0");
    EXPECT_EQ(ToAbsolutePath("/abs"), "/abs");
    LocalFileSystemPosix* local = GetFileSystem()->GetLocalHandler();
    EXPECT_EQ(ToAbsolutePath("~/Library"), local->GetHomeFolder() + "/Library");
    FileSystem::SetCurrentDirectory(previous.c_str());
}

// The player-data mount with a stand-in archive: a memory file system whose
// prefix is the data folder, so its files shadow the disk's.
namespace
{
MemoryFileSystem* g_Archive = nullptr;
FileSystemHandler* MakeArchive(const char* dataFolder, const char*)
{
    g_Archive = TAVIX_NEW(MemoryFileSystem, kMemFile)((std::string(dataFolder) + "/").c_str());
    return g_Archive;
}
}

TEST_F(FileSystemTest, PlayerDataChainShadowsDiskWithArchive)
{
    Write(Path("data.tavix3d"), "archive");
    Write(Path("both.txt"), "disk");
    Write(Path("diskonly.txt"), "disk only");

    // The factory is installed just for this mount. PlayerDataMountNeedsAnExistingArchive relies
    // on none being left behind.
    SetPlayerDataArchiveFactory(MakeArchive);
    FileSystem* fs = GetFileSystem();
    fs->MountPlayerDataArchive(m_Dir.c_str(), Path("data.tavix3d").c_str());
    SetPlayerDataArchiveFactory(nullptr);
    ASSERT_EQ(fs->GetPlayerDataArchive(), g_Archive);
    EXPECT_STREQ(fs->GetRootHandler()->GetName(), "Chain");

    // Fill the archive directly (bypassing the chain, which asks it first).
    {
        FileEntry inArchive(Path("both.txt").c_str());
        // The entry was bound by its path, which now leads to the chain. Both handler fields are
        // redirected before Open so that the write lands in the archive.
        inArchive.m_Handler = g_Archive;
        inArchive.m_AccessorHandler = g_Archive;
        ASSERT_TRUE(g_Archive->Open(inArchive, kFilePermissionWrite, 0));
        uint64_t written = 0;
        g_Archive->Write(inArchive, 7, "archive", &written);
        g_Archive->Close(inArchive);
    }

    EXPECT_EQ(Read(Path("both.txt")), "archive");
    EXPECT_EQ(Read(Path("diskonly.txt")), "disk only");
    {
    FileEntry both(Path("both.txt").c_str());
    // Seven bytes is the archive's "archive"; the disk's "disk" would give 4.
    EXPECT_EQ(both.GetSize(), 7u);

    FileEntry missing(Path("nowhere").c_str());
    EXPECT_EQ(missing.GetSize(), 0u);
    EXPECT_FALSE(missing.IsDirectory());
    EXPECT_TRUE(fs->GetRootHandler()->LastModified(missing).lowSeconds == 0);

    FileEntryInfoList items;
    // The call reports false although items were gathered, so the list has to be judged by its
    // contents. The chain does not merge equal names.
    EXPECT_FALSE(fs->Enumerate(m_Dir.c_str(), items, false, 0));
    size_t bothCount = 0;
    for (const FileEntryInfo& item : items)
        bothCount += std::string(item.entry.m_Path).find("both.txt") != std::string::npos;
    EXPECT_EQ(bothCount, 2u); // one from each member
    } // entries bound to the chain go before it does

    fs->UnmountPlayerDataArchive();
    EXPECT_EQ(fs->GetRootHandler(), fs->GetLocalHandler());
    EXPECT_EQ(Read(Path("both.txt")), "disk");
}

TEST_F(FileSystemTest, PlayerDataMountNeedsAnExistingArchive)
{
    FileSystem* fs = GetFileSystem();
    fs->MountPlayerDataArchive(m_Dir.c_str(), Path("missing.tavix3d").c_str());
    EXPECT_EQ(fs->GetPlayerDataArchive(), nullptr);
    // Present but no archive support installed: nothing is mounted.
    Write(Path("data.tavix3d"), "x");
    fs->MountPlayerDataArchive(m_Dir.c_str(), Path("data.tavix3d").c_str());
    EXPECT_EQ(fs->GetRootHandler(), fs->GetLocalHandler());
}
