// GI data files: names, the archive fallback, the page-buffered stream
// (reads counted by a recording file system), each reader on the writer's
// files, and what outside bytes may not do: wrong magic or version, counts
// beyond the file, truncation at every byte.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "tests/GIEnlighten/GIRuntimeTestSupport.h"

namespace
{
using namespace giruntimetest;
using GIDataWriter::Bytes;

// A memory file system under its own prefix that counts what is read from it.
class RecordingFileSystem final : public MemoryFileSystem
{
public:
    explicit RecordingFileSystem(const char* prefix) : MemoryFileSystem(prefix) {}
    // Counts before handing on, so a read that fails in the base class is counted too. The last
    // position and size are those asked for, not what was delivered.
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        ++reads;
        lastPosition = position;
        lastSize = size;
        return MemoryFileSystem::ReadAt(entry, position, size, buffer, bytesRead);
    }
    bool Open(FileEntry& entry, int32_t permission, uint32_t behaviour) override
    {
        // Noted before the base class tries the path, so an open that fails is in the list as
        // well. The archive test needs this to see the first, failing path.
        opened.push_back(entry.m_Path);
        return MemoryFileSystem::Open(entry, permission, behaviour);
    }
    bool IsAbsolute(const char*) override { return true; }
    int reads = 0;
    uint64_t lastPosition = 0;
    uint64_t lastSize = 0;
    std::vector<std::string> opened;
};

class GIDataFileTest : public GIRuntimeFileTest
{
};

TEST_F(GIDataFileTest, NamesAreTheHashUnderItsFirstTwoDigitsWithTheTag)
{
    const Hash128 hash = HashFromText("0123456789abcdef0123456789abcdef");
    // The folder is the first two hex digits, "01", and the full hash is repeated in the file
    // name. Tags "rsc" and "iws" get a further ".neo", while "vis" and "pos" end at the tag.
    EXPECT_EQ(GetGIDataFileName(hash, "rsc"), "01/0123456789abcdef0123456789abcdef.rsc.neo");
    EXPECT_EQ(GetGIDataFileName(hash, "vis"), "01/0123456789abcdef0123456789abcdef.vis");
    EXPECT_EQ(GetGIDataFileName(hash, "iws"), "01/0123456789abcdef0123456789abcdef.iws.neo");
    EXPECT_EQ(GetGIDataFileName(hash, "pos"), "01/0123456789abcdef0123456789abcdef.pos");
}

TEST_F(GIDataFileTest, AnArchiveFolderIsRetriedUnderLightmapsTwoLevelsUp)
{
    RecordingFileSystem archive("archive:");
    GetFileSystem()->MountHandler(&archive);
    const Hash128 hash = MakeHash(1, 2);
    GIDataWriter::SyntheticSystem system;
    WriteGIFile("archive:/B/Lightmaps", hash, "ecm", GIDataWriter::WriteChartMask(system));
    // Drops the paths noted so far, such as any from writing the fixture, so the list holds just
    // the opens made by the read below.
    archive.opened.clear();
    GIChartMask* mask = nullptr;
    {
        LogCapture capture;
        // The file was written to archive:/B/Lightmaps alone. The reader has to fail in
        // archive:/B/GI/Level1, drop "Level1" and "GI", add "Lightmaps" and try again. The first
        // miss must stay silent, since a message there would appear on each normal archive load.
        ASSERT_TRUE(ReadChartMaskFile(mask, "archive:/B/GI/Level1", hash));
        EXPECT_TRUE(capture.Messages().empty());
    }
    ASSERT_EQ(archive.opened.size(), 2u);
    EXPECT_EQ(archive.opened[0], "archive:/B/GI/Level1/" + GetGIDataFileName(hash, "ecm"));
    EXPECT_EQ(archive.opened[1], "archive:/B/Lightmaps/" + GetGIDataFileName(hash, "ecm"));
    EXPECT_EQ(mask->width, 4);
    GIChartMask::Free(mask);

    LogCapture capture;
    // mask still holds the pointer freed above, so the null check after this shows that the reader
    // clears its output on failure. When both places miss, one message is logged, and it names the
    // file without a folder.
    EXPECT_FALSE(ReadChartMaskFile(mask, "archive:/B/GI/Level1", MakeHash(7, 7)));
    EXPECT_EQ(mask, nullptr);
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"Failed opening GI file: '" + GetGIDataFileName(MakeHash(7, 7), "ecm") + "'.\n"});
    // Unmounted while archive is still alive; TearDown destroys the file system later, when this
    // local object is gone.
    GetFileSystem()->UnmountHandler(&archive);
}

TEST_F(GIDataFileTest, TheStreamReadsPagesAndLargerRequestsDirectly)
{
    RecordingFileSystem files("rec:");
    GetFileSystem()->MountHandler(&files);
    // Each byte is its index times 7, cut to 8 bits, so a value read back shows where it came
    // from: index 4101 gives 28707, which is 35 modulo 256.
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), "rec:/file"));
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("rec:/file", 0, 3));
    TavixGeoStream stream(accessor);
    uint8_t out[16];

    // Ten bytes from 4092 end at 4101 and so cross the page boundary at 4096. The stream then asks
    // the file for exactly these ten bytes instead of filling its page.
    stream.Seek(4092);
    EXPECT_EQ(files.reads, 0) << "a seek reads nothing";
    EXPECT_EQ(stream.Read(out, 1, 10), 10u);
    EXPECT_EQ(files.reads, 1) << "across a page boundary: one direct read";
    EXPECT_EQ(files.lastPosition, 4092u);
    EXPECT_EQ(files.lastSize, 10u);
    EXPECT_EQ(out[9], uint8_t(4101 * 7));

    // Position 4100 lies in the page from 4096 to 8191. A request of four bytes fits there, so the
    // stream reads the whole page, starting at its boundary and not at 4100.
    stream.Seek(4100);
    EXPECT_EQ(stream.Read(out, 4, 1), 1u);
    EXPECT_EQ(files.reads, 2);
    EXPECT_EQ(files.lastPosition, 4096u) << "the page holding the position";
    EXPECT_EQ(files.lastSize, 4096u);
    // Read returns elements, not bytes: two elements of two bytes cover 4104 to 4107. They lie in
    // the page already held, so the read count stays at 2 while Tell moves on to 4108.
    EXPECT_EQ(stream.Read(out, 2, 2), 2u);
    EXPECT_EQ(files.reads, 2) << "served from the page";
    EXPECT_EQ(out[3], uint8_t(4107 * 7));
    EXPECT_EQ(stream.Tell(), 4108);

    // One byte is left at 9999 but an element needs two. The stream reports no element, leaves the
    // position where it was and shows the failure through IsOk, not through IsEof.
    stream.Seek(9999);
    EXPECT_EQ(stream.Read(out, 2, 1), 0u);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.Tell(), 9999);
    EXPECT_FALSE(stream.IsEof());
    accessor.Close();
    GetFileSystem()->UnmountHandler(&files);
}

// One row per kind of file. Plain function pointers let template instances and lambdas without
// captures sit in the same table, so a test can run over all kinds in one loop.
struct ReaderCase
{
    const char* tag;
    // Reads the fixture from the folder; true on success (the object freed).
    bool (*read)(const std::string& folder, const Hash128& hash);
    Bytes (*write)();
};

// Reader and Free are template arguments, not parameters, so that each instance is a plain
// function with the signature of ReaderCase::read.
template<class T, bool (*Reader)(T*&, const std::string&, const Hash128&), void (*Free)(T*)>
bool ReadAndFree(const std::string& folder, const Hash128& hash)
{
    T* object = nullptr;
    const bool ok = Reader(object, folder, hash);
    // The contract of the readers: true comes with an object and false with null. Free is called
    // in both cases, so each free function used here must accept null.
    EXPECT_EQ(ok, object != nullptr);
    Free(object);
    return ok;
}

// Gives the texture release the shape void(T*) that ReadAndFree asks of its Free argument.
void FreeRGBX(Geo::GeoRGBXTexture* texture)
{
    Geo::ReleaseRGBXTexture(texture);
}

// Visibility data is an untyped block with its own free function. This is ReadAndFree written out
// for it, with the same check of result against pointer.
bool ReadVisibility(const std::string& folder, const Hash128& hash)
{
    void* data = nullptr;
    const bool ok = ReadVisibilityFile(data, folder, hash);
    EXPECT_EQ(ok, data != nullptr);
    FreeVisibilityData(data);
    return ok;
}

// Built on the first call and then shared by the writers in kReaders. Keep it small: the
// truncation test reads a file once for each byte of its length, so its cost grows roughly with
// the square of the size.
const GIDataWriter::SyntheticSystem& FixtureSystem()
{
    static GIDataWriter::SyntheticSystem system = [] {
        GIDataWriter::SyntheticSystem s;
        s.pointsPerSide = 2;
        s.materialInstances = {Geo::GeoGuid{1, 1}, Geo::GeoGuid{1, 2}};
        return s;
    }();
    return system;
}

// The tag both names the file on disk and is what the tests below use to pick rows, so a new kind
// needs one row here to be covered by the truncation test.
const ReaderCase kReaders[] = {
    {"iws", &ReadAndFree<Enlighten::InputWorkspace, ReadInputWorkspaceFile, FreeGIDataObject>,
     [] { return GIDataWriter::WriteInputWorkspace(FixtureSystem()); }},
    {"vis", &ReadVisibility, [] { return GIDataWriter::WriteVisibility(FixtureSystem()); }},
    {"caw", &ReadAndFree<Enlighten::ClusterAlbedoWorkspaceMaterialData, ReadMaterialDataFile, FreeGIDataObject>,
     [] { return GIDataWriter::WriteMaterialData(FixtureSystem()); }},
    {"rsc", &ReadAndFree<Enlighten::RadSystemCore, ReadRadiosityCoreFile, FreeGIDataObject>,
     [] { return GIDataWriter::WriteRadiosityCore(FixtureSystem()); }},
    {"rgb", &ReadAndFree<Geo::GeoRGBXTexture, ReadRGBXTextureFile, FreeRGBX>,
     [] { return GIDataWriter::WriteRGBXTexture(FixtureSystem()); }},
    {"ecm", &ReadAndFree<GIChartMask, ReadChartMaskFile, GIChartMask::Free>,
     [] { return GIDataWriter::WriteChartMask(FixtureSystem()); }},
    {"rpc", &ReadAndFree<Enlighten::RadProbeSetCore, ReadProbeSetCoreFile, FreeGIDataObject>,
     [] { return GIDataWriter::WriteProbeSetCore(GIDataWriter::SyntheticProbeSet()); }},
    {"pos", &ReadAndFree<ProbeSetPositions, ReadProbePositionsFile, ProbeSetPositions::Destroy>,
     [] { return GIDataWriter::WriteProbePositions(GIDataWriter::SyntheticProbeSet()); }},
};

TEST_F(GIDataFileTest, EveryReaderReadsTheWritersFileAndFailsCleanlyOnEveryTruncation)
{
    const Hash128 hash = MakeHash(0xABCDEF, 0x1234);
    for (const ReaderCase& reader : kReaders)
    {
        SCOPED_TRACE(reader.tag);
        const Bytes whole = reader.write();
        WriteGIFile("mem:/GI/Whole", hash, reader.tag, whole);
        {
            LogCapture capture;
            EXPECT_TRUE(reader.read("mem:/GI/Whole", hash));
            EXPECT_TRUE(capture.Messages().empty());
        }
        const std::string failure = "Failed reading from: '" + GetGIDataFileName(hash, reader.tag) + "'.\n";
        // Runs from the empty file up to one byte short of the whole one. The same path is
        // overwritten each time, so the reader meets a file that opens but ends early.
        for (size_t length = 0; length < whole.size(); ++length)
        {
            WriteGIFile("mem:/GI/Cut", hash, reader.tag, Bytes(whole.begin(), whole.begin() + long(length)));
            LogCapture capture;
            // Taken after the file is written and just before the read, so the comparison covers
            // the kit blocks of this read alone. Whatever was allocated before the cut was met
            // must be freed again.
            const int64_t live = m_Allocator.Live();
            EXPECT_FALSE(reader.read("mem:/GI/Cut", hash)) << length;
            EXPECT_EQ(m_Allocator.Live(), live) << "all given back at " << length;
            EXPECT_EQ(capture.CountMessages(failure), 1) << length;
        }
    }
}

TEST_F(GIDataFileTest, AWrongMagicOrVersionGivesNullAndTheMessage)
{
    const Hash128 hash = MakeHash(3, 3);
    for (const ReaderCase& reader : kReaders)
    {
        // Just these four kinds are tried for magic and version; the other rows are passed over.
        if (std::strcmp(reader.tag, "iws") != 0 && std::strcmp(reader.tag, "caw") != 0 &&
            std::strcmp(reader.tag, "rsc") != 0 && std::strcmp(reader.tag, "rpc") != 0)
            continue;
        SCOPED_TRACE(reader.tag);
        // The magic is at byte 0 and the version at byte 4. Flipping one bit of either must be
        // enough for a refusal, though the rest of the file is intact.
        for (size_t word : {0u, 4u})
        {
            Bytes bytes = reader.write();
            bytes[word] ^= 1;
            WriteGIFile("mem:/GI/Bad", hash, reader.tag, bytes);
            LogCapture capture;
            EXPECT_FALSE(reader.read("mem:/GI/Bad", hash));
            EXPECT_EQ(capture.CountMessages("Failed reading from: '" + GetGIDataFileName(hash, reader.tag) + "'.\n"), 1);
        }
    }
}

TEST_F(GIDataFileTest, CountsBeyondTheFileAreRefusedBeforeAnythingIsAllocatedForThem)
{
    const Hash128 hash = MakeHash(4, 4);
    struct Claim
    {
        const char* tag;
        Bytes bytes;
    };
    Bytes core = GIDataWriter::WriteRadiosityCore(FixtureSystem());
    // The value is 2147483632, still positive as a signed 32-bit number, so a test for negative
    // counts does not catch it. The reader has to compare it with the bytes that are there.
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(core.data() + 8 + 48 + 4, &huge, 4); // the first block's length
    Bytes visibility = GIDataWriter::WriteVisibility(FixtureSystem());
    std::memcpy(visibility.data(), &huge, 4);
    Bytes mask = GIDataWriter::WriteChartMask(FixtureSystem());
    // Width and height are each 1048575. Their product is close to 2 to the power 40 and does not
    // fit in 32 bits, so the size has to be worked out in a wider type before it is compared with
    // the file.
    const uint32_t edge = 0xFFFFFu;
    std::memcpy(mask.data(), &edge, 4);
    std::memcpy(mask.data() + 4, &edge, 4);
    Bytes positions = GIDataWriter::WriteProbePositions(GIDataWriter::SyntheticProbeSet());
    std::memcpy(positions.data(), &huge, 4);
    const Claim claims[] = {{"rsc", core}, {"vis", visibility}, {"ecm", mask}, {"pos", positions}};
    for (const Claim& claim : claims)
    {
        SCOPED_TRACE(claim.tag);
        WriteGIFile("mem:/GI/Claims", hash, claim.tag, claim.bytes);
        for (const ReaderCase& reader : kReaders)
        {
            if (std::strcmp(reader.tag, claim.tag) != 0)
                continue;
            // Reset right before the read, so that Largest speaks of this read only. Small blocks
            // are allowed; one of 4096 bytes or more means that a count was believed before it was
            // checked.
            m_Allocator.ResetLargest();
            LogCapture capture;
            EXPECT_FALSE(reader.read("mem:/GI/Claims", hash));
            EXPECT_LT(m_Allocator.Largest(), 4096u) << "no block of the claimed size";
            EXPECT_EQ(capture.Messages().size(), 1u);
        }
    }
}

TEST_F(GIDataFileTest, ProbePositionsOfCountZeroAreEmptyAndAnEmptyChartMaskHasNoValues)
{
    const Hash128 hash = MakeHash(5, 5);
    const uint32_t zero = 0;
    // A "pos" file starts with a 32-bit count, so four zero bytes are a complete file. It must
    // give an object with an empty list, not null, which would mean failure.
    WriteGIFile("mem:/GI/Empty", hash, "pos", Bytes(reinterpret_cast<const uint8_t*>(&zero), reinterpret_cast<const uint8_t*>(&zero) + 4));
    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(ReadProbePositionsFile(positions, "mem:/GI/Empty", hash));
    EXPECT_TRUE(positions->GetPositions().empty());
    ProbeSetPositions::Destroy(positions);

    // Width 0 and height 5 make zero values. The read succeeds, values stays null and the height
    // is kept, so a user of the mask cannot take a non-null mask as proof that values exist.
    const uint32_t empty[2] = {0, 5};
    WriteGIFile("mem:/GI/Empty", hash, "ecm", Bytes(reinterpret_cast<const uint8_t*>(empty), reinterpret_cast<const uint8_t*>(empty) + 8));
    GIChartMask* mask = nullptr;
    ASSERT_TRUE(ReadChartMaskFile(mask, "mem:/GI/Empty", hash));
    EXPECT_EQ(mask->values, nullptr);
    EXPECT_EQ(mask->height, 5);
    GIChartMask::Free(mask);
}
} // namespace
