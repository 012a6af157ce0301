/*
 * Builds small archives on disk, mounts them, and reads, seeks and lists their members through the
 * same interface as ordinary files. WriteTreeArchive writes the fixture, OpenReader turns one into
 * a mountable reader, and ReadAll and List reduce file and enumeration calls to plain strings and
 * sets. The tag given to WriteTreeArchive ends up in the text of each member, so a test can tell
 * which archive answered for a path. Tests that mount into the shared file system take the mount
 * down before their handler or readers go away.
 */
#include "tests/Archive/ArchiveTestSupport.h"

#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/AssetBundleFileSystem.h"

namespace
{
// An archive with directory nodes: dir (directory), dir/a, dir/b/c, dir2.
void WriteTreeArchive(const std::string& path, const std::string& tag)
{
    // The three texts go into one block back to back, and the nodes point into that stream by
    // offset. With the tag "one" each text has 8 bytes: dir/a is at 0, dir/b/c at 8, dir2 at 16.
    // Only dir has a directory node; dir/b has none, which the listing test relies on, and dir2 is
    // a plain member that ends the data stream.
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false, false));
    ASSERT_TRUE(writer.BeginBlock(2, 1, 0x10000));
    const std::string a = "A of " + tag, c = "C of " + tag, d = "D of " + tag;
    ASSERT_TRUE(writer.AddData(a.data(), a.size()));
    ASSERT_TRUE(writer.AddData(c.data(), c.size()));
    ASSERT_TRUE(writer.AddData(d.data(), d.size()));
    ASSERT_TRUE(writer.AddNode("dir", kArchiveNodeDirectory, 0, 0));
    ASSERT_TRUE(writer.AddNode("dir/a", 0, 0, a.size()));
    ASSERT_TRUE(writer.AddNode("dir/b/c", 0, a.size(), c.size()));
    ASSERT_TRUE(writer.AddNode("dir2", 0, a.size() + c.size(), d.size()));
    uint32_t crc;
    ASSERT_TRUE(writer.Finish(&crc));
}

// A path that does not open gives a marker text, so a test compares one string for either outcome.
// The buffer takes the size the file reports and is then cut to the bytes read, so a short read
// shows as a shorter text.
std::string ReadAll(const std::string& path)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFilePermissionRead, 0))
        return "<unopenable>";
    std::string text(file.Size(), '\0');
    uint64_t got = 0;
    file.Read(text.size(), &text[0], &got);
    text.resize(got);
    return text;
}

// The set makes comparisons independent of enumeration order. ok passes on Enumerate's own result,
// since an empty set cannot tell a failed listing from an empty one.
std::set<std::string> List(FileSystemHandler& handler, const char* path, bool recursive, bool* ok = nullptr)
{
    FileEntry entry;
    CopyPathIntoEntryBuffer(entry.m_Path, path);
    FileEntryInfoList list;
    const bool result = handler.Enumerate(entry, list, recursive, nullptr, 0);
    if (ok != nullptr)
        *ok = result;
    std::set<std::string> paths;
    for (const FileEntryInfo& info : list)
        paths.insert(info.entry.GetPath());
    return paths;
}

// The caller must Release the reader, after removing it from its handler. EXPECT is used because
// ASSERT only works in functions returning void. The file is closed here although members are read
// through the reader later, so the tests also cover reading after CloseFile.
ArchiveStorageReader* OpenReader(const std::string& path, const char* prefix)
{
    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    EXPECT_EQ(reader->Initialize(path.c_str()), 0);
    reader->SetMountPrefix(prefix);
    reader->CloseFile();
    return reader;
}
} // namespace

using ArchiveFileSystemTest = ArchiveTest;

TEST_F(ArchiveFileSystemTest, MountedMembersReadLikeFiles)
{
    const std::string archive = Path("one.tavix");
    WriteTreeArchive(archive, "one");
    ArchiveFileSystem handler("archive:/");
    EXPECT_EQ(handler.GetRoot(), "archive:");
    ASSERT_TRUE(handler.MountArchive(archive.c_str(), "b1/"));
    EXPECT_FALSE(handler.MountArchive(archive.c_str(), "b1/"));
    GetFileSystem()->MountHandler(&handler);

    // Three spellings of one member: with the root, with just a leading slash, and bare.
    for (const char* path : { "archive:/b1/dir/a", "/b1/dir/a", "b1/dir/a" })
    {
        FileEntry entry;
        CopyPathIntoEntryBuffer(entry.m_Path, path);
        EXPECT_TRUE(handler.Exists(entry)) << path;
    }
    EXPECT_EQ(ReadAll("archive:/b1/dir/a"), "A of one");
    EXPECT_EQ(ReadAll("archive:/b1/dir/b/c"), "C of one");
    EXPECT_EQ(ReadAll("archive:/b1/nothing"), "<unopenable>");

    FileAccessor file;
    ASSERT_TRUE(file.Open("archive:/b1/dir/a", kFilePermissionRead, 0));
    // dir/a holds 8 bytes, so offset 8 is refused even though the data stream goes on. A refused
    // seek leaves the position alone: from 5, a step of 10 fails, a step of 2 gives 7, and one
    // byte is left to read.
    EXPECT_FALSE(file.Seek(8, kFileOriginBegin)); // its own size
    ASSERT_TRUE(file.Seek(5, kFileOriginBegin));
    EXPECT_FALSE(file.Seek(10, kFileOriginCurrent));
    ASSERT_TRUE(file.Seek(2, kFileOriginCurrent));
    EXPECT_EQ(file.Position(), 7u);
    char rest[8];
    uint64_t got = 0;
    EXPECT_TRUE(file.Read(8, rest, &got));
    EXPECT_EQ(got, 1u);
    // At the end of a node that does not end the data stream: 0 bytes, true.
    EXPECT_TRUE(file.Read(8, rest, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(file.Write(1, rest, &got));
    file.Close();

    FileAccessor last;
    ASSERT_TRUE(last.Open("archive:/b1/dir2", kFilePermissionRead, 0));
    // The request for 100 bytes is cut to the node's 8, exactly what rest holds; a longer tag
    // would need a larger buffer.
    ASSERT_TRUE(last.Read(100, rest, &got));
    // The node that ends the data stream: the reader answers false there.
    EXPECT_FALSE(last.Read(8, rest, &got));
    last.Close();

    FileAccessor writer;
    EXPECT_FALSE(writer.Open("archive:/b1/dir/a", kFilePermissionWrite, 0));
    // The file system was given the address of a local object, so the handler has to be unmounted
    // before the test returns.
    GetFileSystem()->UnmountHandler(&handler);
}

TEST_F(ArchiveFileSystemTest, ListsChildrenAndDescendants)
{
    const std::string archive = Path("tree.tavix");
    WriteTreeArchive(archive, "t");
    ArchiveFileSystem handler(m_Dir.c_str());
    ASSERT_TRUE(handler.MountArchive(archive.c_str(), nullptr));
    // The shallow listing leaves out dir/b/c, which lies a level deeper, and neither listing picks
    // up dir2, whose name merely starts with the same letters.
    EXPECT_EQ(List(handler, "dir", false), (std::set<std::string>{ "dir/a" }));
    EXPECT_EQ(List(handler, "dir/", true), (std::set<std::string>{ "dir/a", "dir/b/c" }));
    EXPECT_EQ(List(handler, (m_Dir + "/dir").c_str(), false), (std::set<std::string>{ m_Dir + "/dir/a" }));
    bool ok = true;
    EXPECT_TRUE(List(handler, "dir/b", false, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(List(handler, "", false), (std::set<std::string>{ "dir", "dir2" }));

    FileEntry dir;
    CopyPathIntoEntryBuffer(dir.m_Path, "dir");
    EXPECT_TRUE(handler.IsDirectory(dir));
    std::string parent;
    EXPECT_TRUE(handler.GetParentDirectory("dir/a", parent));
    EXPECT_EQ(parent, "dir");
    // A parent has to be a node itself: dir/b is only implied by the path dir/b/c, so there is
    // none to report.
    EXPECT_FALSE(handler.GetParentDirectory("dir/b/c", parent));
}

TEST_F(ArchiveFileSystemTest, RemovingAnArchiveKeepsAnotherArchivesNodes)
{
    const std::string first = Path("first.tavix"), second = Path("second.tavix");
    WriteTreeArchive(first, "first");
    WriteTreeArchive(second, "second");
    // Both readers have an empty prefix, so their nodes claim the same paths and the archive added
    // last answers.
    ArchiveStorageReader* a = OpenReader(first, "");
    ArchiveStorageReader* b = OpenReader(second, "");
    ArchiveFileSystem handler("archive:/");
    GetFileSystem()->MountHandler(&handler);
    ASSERT_TRUE(handler.AddArchive(a));
    ASSERT_TRUE(handler.AddArchive(b));
    EXPECT_EQ(ReadAll("archive:/dir/a"), "A of second");
    // The first archive's removal leaves the second's node of that path.
    handler.RemoveArchive(a);
    EXPECT_EQ(ReadAll("archive:/dir/a"), "A of second");
    // Added again, the first archive wins; removing it hands the path back.
    handler.AddArchive(a);
    EXPECT_EQ(ReadAll("archive:/dir/a"), "A of first");
    handler.RemoveArchive(a);
    EXPECT_EQ(ReadAll("archive:/dir/a"), "A of second");
    handler.RemoveArchive(b);
    EXPECT_FALSE(handler.HasArchives());
    EXPECT_EQ(ReadAll("archive:/dir/a"), "<unopenable>");
    GetFileSystem()->UnmountHandler(&handler);
    a->Release();
    b->Release();
}

TEST_F(ArchiveFileSystemTest, AssetBundleSpaceMountsWhileBundlesAreLoaded)
{
    const std::string first = Path("b1.tavix"), second = Path("b2.tavix");
    WriteTreeArchive(first, "b1");
    WriteTreeArchive(second, "b2");
    ArchiveStorageReader* a = OpenReader(first, "b1/");
    ArchiveStorageReader* b = OpenReader(second, "b2/");
    AssetBundleFileSystem* bundles = GetAssetBundleFileSystem();
    EXPECT_FALSE(bundles->IsMounted());
    ASSERT_TRUE(bundles->AddArchive(a));
    EXPECT_TRUE(bundles->IsMounted());
    ArchiveFileSystem* archives = bundles->GetArchiveHandler();
    ASSERT_TRUE(bundles->AddArchive(b));
    EXPECT_EQ(GetFileSystem()->ToAbsolutePath("archive:/b1/dir/a"), "archive:/b1/dir/a");
    EXPECT_EQ(ReadAll("archive:/b1/dir/a"), "A of b1");
    EXPECT_EQ(ReadAll("archive:/b2/dir2"), "D of b2");

    bundles->RemoveArchive(a);
    EXPECT_TRUE(bundles->IsMounted());
    EXPECT_EQ(ReadAll("archive:/b2/dir/b/c"), "C of b2");
    EXPECT_EQ(ReadAll("archive:/b1/dir/a"), "<unopenable>");
    bundles->RemoveArchive(b);
    EXPECT_FALSE(bundles->IsMounted());
    ASSERT_TRUE(bundles->AddArchive(a));
    EXPECT_TRUE(bundles->IsMounted());
    // Removing the last archive unmounts the space but keeps the handler object, so the next mount
    // uses the same one.
    EXPECT_EQ(bundles->GetArchiveHandler(), archives);
    bundles->RemoveArchive(a);
    DestroyAssetBundleFileSystem();
    a->Release();
    b->Release();
}

// dir2 exists in the archive and on disk, and the archive's text wins. only-on-disk has no node,
// so its read falls through to the folder.
TEST_F(ArchiveFileSystemTest, PlayerDataArchiveShadowsTheDataFolder)
{
    const std::string archive = Path("data.tavix3d");
    WriteTreeArchive(archive, "data");
    Write(Path("dir2"), "on disk");
    Write(Path("only-on-disk"), "disk");
    InstallPlayerDataArchiveMount();
    GetFileSystem()->MountPlayerDataArchive(m_Dir.c_str(), archive.c_str());
    ASSERT_NE(GetFileSystem()->GetPlayerDataArchive(), nullptr);
    EXPECT_EQ(ReadAll(Path("dir/a")), "A of data");
    EXPECT_EQ(ReadAll(Path("dir2")), "D of data");
    EXPECT_EQ(ReadAll(Path("only-on-disk")), "disk");
    GetFileSystem()->UnmountPlayerDataArchive();
    SetPlayerDataArchiveFactory(nullptr);
}
