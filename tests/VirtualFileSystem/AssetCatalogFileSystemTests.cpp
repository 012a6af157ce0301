/*
 * Mounts an asset catalog handler over a temporary folder and checks it as a read-only file
 * system. The fixture writes real files and mounts the handler under a prefix; a FileEntry given a
 * path with that prefix then resolves to this handler. Some tests call the handler directly,
 * others go through the entry or the file system, which pass the work on to it. Open has to
 * succeed before an entry can be read or moved, and Close ends that. The handler must be unmounted
 * before it is deleted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "Runtime/VirtualFileSystem/AssetCatalogFileSystem.h"
#include "tests/VirtualFileSystem/FileSystemTestSupport.h"

namespace
{
// A catalog folder with one 120-byte asset (bytes 0..119), one nested asset
// and a folder, mounted as "res:".
class AssetCatalogTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
        std::string bytes;
        // Each byte's value is its own offset, so the first byte of a read tells where the read
        // began.
        for (int i = 0; i < 120; ++i)
            bytes.push_back(char(i));
        Write(Path("data.bytes"), bytes);
        Write(Path("sub/x"), "nested");
        // Lies beside the catalog folder, not in it. It is a real file, so a name that climbed out
        // of the catalog would find it.
        Write(m_Dir + "_outside", "secret");
        m_Handler = new AssetCatalogFileSystemHandler("res:", m_Dir.c_str());
        GetFileSystem()->MountHandler(m_Handler);
    }
    void TearDown() override
    {
        // Unmounted before the delete, since the file system would otherwise keep a pointer to a
        // freed handler. The outside file is removed separately because it is not in the catalog
        // folder.
        GetFileSystem()->UnmountHandler(m_Handler);
        delete m_Handler;
        DeleteFileOrDirectory((m_Dir + "_outside").c_str());
        FileSystemTest::TearDown();
    }

    // An entry of the handler, opened for reading.
    void OpenAsset(FileEntry& entry, const char* path)
    {
        entry.Set(path);
        // Checks that the prefix led to this handler; otherwise the handler would be given an
        // entry that belongs to another.
        ASSERT_EQ(entry.GetHandler(), m_Handler) << path;
        ASSERT_TRUE(m_Handler->Open(entry, kFilePermissionRead, 0)) << path;
    }

    AssetCatalogFileSystemHandler* m_Handler = nullptr;
};
}

TEST_F(AssetCatalogTest, ReadsCopyWhatIsLeftAndPlaceThePositionAfterIt)
{
    FileEntry entry;
    OpenAsset(entry, "res:data.bytes");
    EXPECT_EQ(m_Handler->Size(entry), 120u);
    struct Case
    {
        uint64_t offset, count, read, position;
    };
    // From 90 only 120 - 90 = 30 of the 100 bytes are left, and the position ends at 120. At or
    // past the end nothing is read, yet the call succeeds and the position stays where it was
    // asked for, even at 121. In the last case offset + count wraps round to 3, so a bound check
    // on that sum would wrongly let the read through.
    const Case cases[] = {{90, 100, 30, 120}, {120, 10, 0, 120}, {121, 10, 0, 121}, {0, 4, 4, 4}, {~0ull, 4, 0, ~0ull}};
    for (const Case& c : cases)
    {
        unsigned char buffer[128] = {};
        // Starts at a value no case expects, so a count of 0 must have been written by the
        // handler.
        uint64_t read = 99;
        EXPECT_TRUE(m_Handler->ReadAt(entry, c.offset, c.count, buffer, &read)) << c.offset;
        EXPECT_EQ(read, c.read) << c.offset;
        EXPECT_EQ(m_Handler->Position(entry), c.position) << c.offset;
        if (c.read > 0)
        {
            EXPECT_EQ(buffer[0], c.offset);
        }
    }
    // Reads go on from the position.
    ASSERT_TRUE(m_Handler->Seek(entry, 10, kFileOriginBegin));
    unsigned char byte = 0;
    uint64_t read = 0;
    EXPECT_TRUE(m_Handler->Read(entry, 1, &byte, &read));
    EXPECT_EQ(byte, 10);
    EXPECT_EQ(m_Handler->Position(entry), 11u);
    EXPECT_FALSE(m_Handler->Write(entry, 1, &byte, &read));
    EXPECT_FALSE(m_Handler->WriteAt(entry, 0, 1, &byte, &read));
    EXPECT_TRUE(m_Handler->Close(entry));
    // Once closed, the entry refuses a second close and further reads, and its position reads 0
    // instead of the last one.
    EXPECT_FALSE(m_Handler->Close(entry));
    EXPECT_FALSE(m_Handler->Read(entry, 1, &byte, &read));
    EXPECT_EQ(m_Handler->Position(entry), 0u);
}

TEST_F(AssetCatalogTest, SeeksOutsideTheDataFailAndKeepThePosition)
{
    FileEntry entry;
    OpenAsset(entry, "res:data.bytes");
    struct Case
    {
        int64_t offset;
        int32_t origin;
        bool ok;
        uint64_t position;
    };
    // The cases run on one entry, so each starts from the position the one before left. From the
    // end, offsets count backwards: 20 gives 120 - 20 = 100, and 121 would give -1. From 100,
    // moving by -101 fails and by -100 reaches 0. Position 120, just past the last byte, is
    // allowed. The INT64 extremes would overflow if simply negated or added, and must fail like
    // other seeks out of range.
    const Case cases[] = {
        {50, kFileOriginBegin, true, 50},     {20, kFileOriginEnd, true, 100},
        {121, kFileOriginEnd, false, 100},    {-101, kFileOriginCurrent, false, 100},
        {-100, kFileOriginCurrent, true, 0},  {120, kFileOriginBegin, true, 120},
        {121, kFileOriginBegin, false, 120},  {-1, kFileOriginBegin, false, 120},
        {INT64_MIN, kFileOriginEnd, false, 120}, {INT64_MAX, kFileOriginCurrent, false, 120},
        {55, 7, true, 0}, // an unknown origin rewinds
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Handler->Seek(entry, c.offset, c.origin), c.ok) << c.offset << " from " << c.origin;
        EXPECT_EQ(m_Handler->Position(entry), c.position) << c.offset << " from " << c.origin;
    }
    EXPECT_TRUE(m_Handler->Close(entry));
}

TEST_F(AssetCatalogTest, NamesMapByThePrefixAndNeverLeaveTheCatalog)
{
    EXPECT_STREQ(m_Handler->AssetName("res:///sub/x"), "sub/x");
    // AssetName does not insist on the whole prefix: "re/x" shares only "re" with "res:" and still
    // loses that and the slash. Whether a path belongs to the handler is for HandlesPath to say,
    // and it wants the full prefix.
    EXPECT_STREQ(m_Handler->AssetName("re/x"), "x");
    EXPECT_TRUE(m_Handler->HandlesPath("res:x"));
    EXPECT_FALSE(m_Handler->HandlesPath("re/x"));
    EXPECT_TRUE(m_Handler->IsAbsolute("res:x"));
    EXPECT_FALSE(m_Handler->IsAbsolute("/res:x"));
    EXPECT_EQ(m_Handler->ToAbsolute("x"), "res:/x");

    FileEntry nested;
    OpenAsset(nested, "res:/sub/x");
    EXPECT_EQ(m_Handler->Size(nested), 6u);
    EXPECT_TRUE(m_Handler->Close(nested));

    // Missing: absent, empty, a folder, and names climbing out of the catalog.
    const std::string outside = "res:../" + m_Dir.substr(m_Dir.rfind('/') + 1) + "_outside";
    // "sub/../data.bytes" would end at a real asset inside the catalog and is refused all the
    // same: the ".." is what counts, not where it leads.
    for (const std::string& path : {std::string("res:missing"), std::string("res:"), std::string("res:sub"),
                                    outside, std::string("res:sub/../data.bytes"), std::string("res:..")})
    {
        FileEntry entry(path.c_str());
        ASSERT_EQ(entry.GetHandler(), m_Handler) << path;
        EXPECT_FALSE(m_Handler->Open(entry, kFilePermissionRead, 0)) << path;
        EXPECT_FALSE(m_Handler->Exists(entry)) << path;
        EXPECT_EQ(m_Handler->Size(entry), 0u) << path;
        // A failed open must leave the entry without a handle, so it still counts as closed.
        EXPECT_EQ(entry.m_Handle, nullptr) << path;
    }
    FileEntry present("res:data.bytes");
    EXPECT_TRUE(present.Exists());
    EXPECT_EQ(present.GetSize(), 120u);
    // The asset was just shown to exist, so these fail for the permission alone; asking for
    // reading as well as writing does not help.
    EXPECT_FALSE(m_Handler->Open(present, kFilePermissionWrite, 0));
    EXPECT_FALSE(m_Handler->Open(present, kFilePermissionReadWrite, 0));
}

TEST_F(AssetCatalogTest, OperationsTheCatalogLacksFailAndMarkFileErrors)
{
    FileEntry entry("res:data.bytes");
    FileEntry other("res:sub/x");
    EXPECT_STREQ(m_Handler->GetName(), "AssetCatalog");
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_FALSE(entry.CreateAsDirectory());
    EXPECT_FALSE(entry.Delete(false));
    EXPECT_FALSE(m_Handler->CreateAsFile(entry));
    EXPECT_FALSE(entry.SetFlags(1, 1));
    // Locking is the exception in this group: it reports success, while the calls around it answer
    // false.
    EXPECT_TRUE(m_Handler->Lock(entry, kFileLockExclusive));
    FileEntryInfoList list;
    EXPECT_FALSE(GetFileSystem()->Enumerate("res:", list, true, 0));
    EXPECT_TRUE(list.empty());
    // None of the refusals so far marks the entry with an error. That separates them from the
    // operations below, which fail and also record that they are not supported.
    EXPECT_EQ(entry.GetError(), kFileSystemErrorNone);

    using Operation = bool (*)(AssetCatalogFileSystemHandler&, FileEntry&, FileEntry&);
    // Lambdas without captures convert to plain function pointers, which lets one loop drive calls
    // with different parameters; those that need no second entry ignore it.
    const Operation unsupported[] = {
        [](AssetCatalogFileSystemHandler& h, FileEntry& e, FileEntry&) { return h.IsSymLink(e); },
        [](AssetCatalogFileSystemHandler& h, FileEntry& e, FileEntry&) { return h.IsLocked(e); },
        [](AssetCatalogFileSystemHandler& h, FileEntry& e, FileEntry& o) { return h.GetLinkTarget(e, o); },
        [](AssetCatalogFileSystemHandler& h, FileEntry& e, FileEntry& o) { return h.Copy(e, o); },
        [](AssetCatalogFileSystemHandler& h, FileEntry& e, FileEntry& o) { return h.Move(e, o); },
    };
    for (const Operation& operation : unsupported)
    {
        // Reset each round, so the error checked below must come from this operation and not from
        // the one before.
        entry.m_Error = kFileSystemErrorNone;
        EXPECT_FALSE(operation(*m_Handler, entry, other));
        EXPECT_EQ(entry.GetError(), kFileSystemErrorNotSupported);
    }
}
