/*
 * Runs the local handler against real files, links, locks and permissions in the scratch folder.
 * Accessor tests follow one open file through reads, writes and seeks, with the position carried
 * from call to call, so their lines depend on order. The other tests prepare the disk with plain
 * system calls where the file system under test offers no such operation, then compare listings,
 * error codes and remaining files. Tests that need root rights to give up or extended attributes
 * skip themselves where those are not available.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

#include <algorithm>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

namespace
{
// Cuts the folder prefix off the paths and returns a set, so neither the order of the listing nor
// a repeated item affects a comparison.
std::set<std::string> Names(const FileEntryInfoList& items, size_t prefixLength)
{
    std::set<std::string> names;
    for (const FileEntryInfo& item : items)
        names.insert(std::string(item.entry.m_Path).substr(prefixLength));
    return names;
}
}

TEST_F(FileSystemTest, LocalOpenModesAndEndOfFile)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.Open(Path("missing").c_str(), kFilePermissionRead, 0));
    EXPECT_EQ(missing.GetEntry().GetError(), kFileSystemErrorNotFound);

    FileAccessor created;
    ASSERT_TRUE(created.Open(Path("rw").c_str(), kFilePermissionReadWrite, 0)); // creates
    uint64_t count = 0;
    ASSERT_TRUE(created.Write(5, "hello", &count));
    ASSERT_TRUE(created.Close());

    FileAccessor append;
    ASSERT_TRUE(append.Open(Path("rw").c_str(), kFilePermissionAppend, 0));
    // Append starts at the end of the 5 existing bytes, not at 0.
    EXPECT_EQ(append.Position(), 5u);
    ASSERT_TRUE(append.Write(3, "!!!", &count));
    append.Close();
    EXPECT_EQ(Read(Path("rw")), "hello!!!");

    FileAccessor reader;
    ASSERT_TRUE(reader.Open(Path("rw").c_str(), kFilePermissionRead, 0));
    char buffer[16];
    // Asking for 16 bytes when 8 are there is a success with a short count. The next read, at the
    // end, returns false with count 0 but no error code, which is how a caller tells the end of
    // the file from a failure.
    ASSERT_TRUE(reader.Read(sizeof(buffer), buffer, &count));
    EXPECT_EQ(count, 8u);
    EXPECT_FALSE(reader.Read(sizeof(buffer), buffer, &count)); // at the end
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(reader.GetEntry().GetError(), kFileSystemErrorNone);
    // Unlike Read at the end, a positional read past the end returns true and shows the end
    // through a count of 0.
    EXPECT_TRUE(reader.ReadAt(100, sizeof(buffer), buffer, &count)); // past the end
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(reader.Open(Path("rw").c_str(), 7, 0)); // no such permission
}

// A positional read leaves the position after the bytes it read, for every
// operation that follows, and sees what a file open for writing still holds
// in its buffer.
TEST_F(FileSystemTest, LocalPositionalReadsMoveThePosition)
{
    Write(Path("f"), "0123456789");
    FileAccessor file;
    ASSERT_TRUE(file.Open(Path("f").c_str(), kFilePermissionReadWrite, 0));
    EXPECT_TRUE(file.SupportsConcurrentReadAt());
    char buffer[16] = {};
    uint64_t count = 0;
    // Reads bytes 2 to 4 and leaves the position at 5, from where the plain Read below takes "56".
    ASSERT_TRUE(file.ReadAt(2, 3, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "234");
    EXPECT_EQ(file.Position(), 5u);
    ASSERT_TRUE(file.Read(2, buffer, &count)); // goes on from there
    EXPECT_EQ(std::string(buffer, count), "56");
    ASSERT_TRUE(file.ReadAt(8, sizeof(buffer), buffer, &count)); // short at the end
    EXPECT_EQ(count, 2u);
    // The short read stopped at 8 + 2 = 10, so going back 3 gives 7.
    ASSERT_TRUE(file.Seek(-3, kFileOriginCurrent));
    EXPECT_EQ(file.Position(), 7u);
    // Moves the position to 1, which is where "ab" then goes: the contents become "0ab3456789".
    ASSERT_TRUE(file.ReadAt(0, 1, buffer, &count));
    ASSERT_TRUE(file.Write(2, "ab", &count)); // at 1
    ASSERT_TRUE(file.ReadAt(0, 4, buffer, &count)); // the written bytes, still buffered
    EXPECT_EQ(std::string(buffer, count), "0ab3");
    // The read of four bytes from 0 left the position at 4, so "c" replaces the "4".
    ASSERT_TRUE(file.Write(1, "c", &count)); // at 4
    ASSERT_TRUE(file.ReadAt(9, 1, buffer, &count));
    // A positional write moves the position as well: from 10 after the read above to 0 + 1 = 1.
    ASSERT_TRUE(file.WriteAt(0, 1, "X", &count));
    EXPECT_EQ(file.Position(), 1u);
    // An offset of 2^63 does not fit a signed 64-bit file offset. The call has to fail with an
    // error and a count of 0, and the position stays at 1.
    EXPECT_FALSE(file.ReadAt(uint64_t(1) << 63, 1, buffer, &count)); // beyond any offset
    EXPECT_EQ(count, 0u);
    EXPECT_NE(file.GetEntry().GetError(), kFileSystemErrorNone);
    EXPECT_EQ(file.Position(), 1u);
    file.Close();
    EXPECT_EQ(Read(Path("f")), "Xab3c56789");

    FileAccessor writeOnly;
    ASSERT_TRUE(writeOnly.Open(Path("f").c_str(), kFilePermissionWrite, 0));
    EXPECT_FALSE(writeOnly.ReadAt(0, 1, buffer, &count));
    EXPECT_NE(writeOnly.GetEntry().GetError(), kFileSystemErrorNone);
}

TEST_F(FileSystemTest, EmptyTransfersNeedNoBuffer)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open(Path("empty").c_str(), kFilePermissionReadWrite, 0));
    // Starts at 1 so that the check shows the call really stored 0.
    uint64_t count = 1;
    EXPECT_TRUE(file.Write(0, nullptr, &count));
    EXPECT_EQ(count, 0u);
    file.Close();

    SingleBlockMemoryFileData* data = TAVIX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 16, true);
    EXPECT_EQ(data->Write(0, 3, "abc"), 3u);
    // A length of zero returns before the null buffer matters, even though the block holds data at
    // offset 1.
    EXPECT_EQ(data->Read(1, 0, nullptr), 0u);
    data->Release();
}

TEST_F(FileSystemTest, LocalErrorCodes)
{
    // A directory cannot be opened for writing: any other failure is 14.
    FileAccessor directory;
    EXPECT_FALSE(directory.Open(m_Dir.c_str(), kFilePermissionWrite, 0));
    EXPECT_EQ(directory.GetEntry().GetError(), kFileSystemErrorFailure);

    FileEntry from(Path("absent").c_str());
    FileEntry to(Path("target").c_str());
    EXPECT_FALSE(from.GetHandler()->Move(from, to));
    // The error is left on the source entry, not returned by Move itself.
    EXPECT_EQ(from.GetError(), kFileSystemErrorNotFound);
}

// Permission bits do not stop root, so the check runs in a child that has
// given up root for the "nobody" user.
TEST_F(FileSystemTest, LocalPermissionDeniedIsCode9AndCountsAsLocked)
{
    Write(Path("secret"), "x");
    chmod(Path("secret").c_str(), 0600);
    // mkdtemp creates the folder for its owner alone. Opening it up lets the child reach the file,
    // so the refusal comes from the file's own mode 0600.
    chmod(m_Dir.c_str(), 0755);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group has to go first: once the user id is given up, the process may no longer
        // change its group.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        if (getuid() == 0)
            _exit(100);
        FileAccessor file;
        // The child reports through its exit status: 100 means root could not be dropped, 101 that
        // the file opened, 102 that it did not count as locked, and otherwise the status is the
        // error code of the failed open. It leaves with _exit so that the exit handlers and stdio
        // buffers inherited from the parent are not run or flushed twice.
        const bool opened = file.Open(Path("secret").c_str(), kFilePermissionRead, 0);
        if (!IsFileLocked(Path("secret").c_str())) // a file nobody can open counts as locked
            _exit(102);
        _exit(opened ? 101 : file.GetEntry().GetError());
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100)
        GTEST_SKIP() << "cannot drop root privileges in this environment";
    EXPECT_EQ(WEXITSTATUS(status), kFileSystemErrorAccessDenied);
}

TEST_F(FileSystemTest, LocalParentDirectoryAndLastComponent)
{
    LocalFileSystemPosix* local = GetFileSystem()->GetLocalHandler();
    struct Case { const char* path; bool ok; const char* parent; };
    // The parent of "/a" is the empty string, still a success, whereas "/" and "a" have none and
    // leave the output untouched. A trailing slash is ignored, and backslashes come back as
    // slashes.
    const Case cases[] = {{"/a", true, ""}, {"/", false, "unchanged"}, {"a/b/", true, "a"}, {"a\\b\\c", true, "a/b"}, {"a", false, "unchanged"}};
    for (const Case& c : cases)
    {
        std::string parent = "unchanged";
        EXPECT_EQ(local->GetParentDirectory(c.path, parent), c.ok) << c.path;
        EXPECT_EQ(parent, c.parent) << c.path;
    }
    // When a slash is present it alone separates, so the backslash stays in the name. In a path
    // without slashes the backslash separates.
    EXPECT_STREQ(local->GetLastPathComponent("a/b\\c"), "b\\c");
    EXPECT_STREQ(local->GetLastPathComponent("a\\b"), "b");
}

TEST_F(FileSystemTest, LocalEnumerationFilters)
{
    for (const char* dir : {".git", "CVS", "Scratch.TMP", "src"})
        mkdir(Path(dir).c_str(), 0755);
    for (const char* file : {"backup~", "notes.tmp", "Scratch.tmp2", "main.c", ".hidden", "src/inner.c"})
        Write(Path(file), "x");
    const size_t prefix = m_Dir.size() + 1;

    struct Case { uint32_t filter; bool recursive; std::set<std::string> expected; };
    // The version-control filter also drops "backup~" and ".hidden". The temporary filter drops
    // "notes.tmp" but keeps the directory "Scratch.TMP" and the file "Scratch.tmp2". Names with a
    // leading dot pass the plain file and directory filters: ".hidden" survives skipping files,
    // and ".git" survives skipping directories until hidden directories are skipped too. A skipped
    // directory is not entered either, so "src/inner.c" is missing from the fourth case although
    // the listing is recursive.
    const Case cases[] = {
        {kEnumerateSkipVersionControl, false, {"Scratch.TMP", "src", "notes.tmp", "Scratch.tmp2", "main.c"}},
        {kEnumerateSkipTemporaryFiles, false, {".git", "CVS", "Scratch.TMP", "src", "backup~", "Scratch.tmp2", "main.c", ".hidden"}},
        {kEnumerateSkipFiles | kEnumerateSkipHiddenDirectories, false, {"CVS", "Scratch.TMP", "src", ".hidden"}},
        {kEnumerateSkipDirectories, true, {".git", "backup~", "notes.tmp", "Scratch.tmp2", "main.c", ".hidden"}},
        {0, true, {".git", "CVS", "Scratch.TMP", "src", "src/inner.c", "backup~", "notes.tmp", "Scratch.tmp2", "main.c", ".hidden"}},
    };
    for (const Case& c : cases)
    {
        FileEntryInfoList items;
        EXPECT_TRUE(GetFileSystem()->Enumerate(m_Dir.c_str(), items, c.recursive, c.filter));
        EXPECT_EQ(Names(items, prefix), c.expected) << "filter " << c.filter;
    }
}

TEST_F(FileSystemTest, LocalRecursiveListingDoesNotFollowLinks)
{
    mkdir(Path("a").c_str(), 0755);
    Write(Path("a/file"), "x");
    // The link text is resolved from the folder "a", so ".." means m_Dir. Following it would list
    // a/up/a/up and so on.
    ASSERT_EQ(symlink("..", Path("a/up").c_str()), 0); // a cycle back to the top
    ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);

    FileEntryInfoList items;
    EXPECT_TRUE(GetFileSystem()->Enumerate(m_Dir.c_str(), items, true, 0));
    EXPECT_EQ(Names(items, m_Dir.size() + 1), (std::set<std::string>{"a", "a/file", "a/up", "dangling"}));
    // isDirectory describes what the link leads to, so it is false for a link that leads nowhere.
    // The set comparison above makes sure that both names occur and both branches run.
    for (const FileEntryInfo& item : items)
    {
        const std::string name = item.entry.m_Path;
        if (name.ends_with("/up"))
        {
            EXPECT_TRUE(item.isSymLink && item.isDirectory);
        }
        if (name.ends_with("/dangling"))
        {
            EXPECT_TRUE(item.isSymLink && !item.isDirectory);
        }
    }
}

TEST_F(FileSystemTest, LocalDeleteRemovesLinkNotTarget)
{
    mkdir(Path("target").c_str(), 0755);
    Write(Path("target/keep"), "x");
    mkdir(Path("tree").c_str(), 0755);
    // One link lies inside a tree that is deleted recursively and one is deleted directly.
    // Following either would remove "target/keep".
    ASSERT_EQ(symlink(Path("target").c_str(), Path("tree/link").c_str()), 0);
    ASSERT_EQ(symlink(Path("target").c_str(), Path("toplink").c_str()), 0);

    EXPECT_TRUE(DeleteFileOrDirectory(Path("toplink").c_str()));
    EXPECT_TRUE(DeleteFileOrDirectory(Path("tree").c_str()));
    EXPECT_FALSE(IsDirectoryCreated(Path("tree").c_str()));
    EXPECT_EQ(Read(Path("target/keep")), "x");

    FileEntry nonEmpty(Path("target").c_str());
    // Without the recursive flag a directory that still has contents is refused.
    EXPECT_FALSE(nonEmpty.Delete(false));
}

TEST_F(FileSystemTest, LocalAdvisoryLocks)
{
    mkdir(Path("dir").c_str(), 0755);
    Write(Path("dir/inner"), "x");

    FileEntry holder(Path("dir/inner").c_str());
    EXPECT_FALSE(IsFileLocked(Path("dir").c_str()));
    ASSERT_TRUE(holder.Lock(kFileLockExclusive));
    EXPECT_TRUE(IsFileLocked(Path("dir/inner").c_str()));
    // A directory counts as locked while a file inside it is.
    EXPECT_TRUE(IsFileLocked(Path("dir").c_str()));
    FileEntry second(Path("dir/inner").c_str());
    // Both entries belong to the same process, so a lock is held by the entry and not by the
    // process as a whole.
    EXPECT_FALSE(second.Lock(kFileLockShared));
    EXPECT_TRUE(holder.Lock(kFileLockRelease));
    EXPECT_FALSE(IsFileLocked(Path("dir/inner").c_str()));
    // A missing file is not locked, in contrast to one that exists but may not be opened.
    EXPECT_FALSE(IsFileLocked(Path("nothing").c_str()));
}

TEST_F(FileSystemTest, LocalLinkTargetSizeAndFlags)
{
    Write(Path("file"), "12345");
    ASSERT_EQ(symlink("file", Path("link").c_str()), 0);
    FileEntry link(Path("link").c_str());
    FileEntry target;
    ASSERT_TRUE(link.GetHandler()->GetLinkTarget(link, target));
    // The link's own text is returned, relative as it was written, and not resolved against the
    // folder.
    EXPECT_STREQ(target.GetPath(), "file");
    EXPECT_TRUE(link.GetHandler()->IsSymLink(link));
    // The length is that of the file behind the link, 5 bytes, not the 4 characters of the link
    // text.
    EXPECT_EQ(GetFileLength(Path("link").c_str()), 5u);
    EXPECT_NE(link.GetHandler()->LastModified(link).lowSeconds, 0);

    // The backup-exclusion flag means nothing here and is accepted.
    EXPECT_TRUE(SetFileFlags(Path("file").c_str(), 9, 9));
    EXPECT_TRUE(SetFileFlags(Path("file").c_str(), 2, 0));

    FileAccessor writer;
    ASSERT_TRUE(writer.Open(Path("file").c_str(), kFilePermissionReadWrite, 0));
    EXPECT_TRUE(writer.SetFileLength(2));
    EXPECT_EQ(writer.Size(), 2u);
}

TEST_F(FileSystemTest, ShellHandlerFlagsMarkFilesExcludedFromBackup)
{
    const std::string path = Path("saved.dat");
    Write(path, "data");
    const uint8_t probe = 0;
    // Some file systems refuse user attributes; without this probe the checks below would fail for
    // a reason outside the handler.
    if (setxattr(path.c_str(), "user.tavix.probe", &probe, 1, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here";
    // This handler is not mounted, so it is called directly; the entry only supplies the path.
    LocalFileSystemiPhone handler;
    FileEntry entry(path.c_str());
    uint8_t value = 0;
    // The second argument selects the bits and the third gives their values. The mark set below
    // through 8 is cleared through 1, so both bits act on the same attribute.
    EXPECT_TRUE(handler.SetFlags(entry, 2, 2)); // no backup bit: nothing done
    EXPECT_LT(getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1), 0);
    EXPECT_FALSE(handler.SetFlags(entry, 9, 0)); // clearing a mark never set
    EXPECT_TRUE(handler.SetFlags(entry, 8, 8));
    // getxattr returns the size of the value, here one byte, and a negative result when the
    // attribute is absent.
    EXPECT_EQ(getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1), 1);
    EXPECT_TRUE(handler.SetFlags(entry, 1, 0));
    EXPECT_LT(getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1), 0);
}
