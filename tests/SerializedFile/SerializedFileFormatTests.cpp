// Header validation, metadata parsing and the whole-table checks.
#include <cstring>

#include "tests/SerializedFile/SerializedFileTestSupport.h"

namespace
{
// Stores the most significant byte first, so 100 becomes 00 00 00 64. The four bytes at `at` must
// already exist, as the vector is not grown. Tests also use it to patch finished files, whose
// header fields have this order whatever the byte order of the rest.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

// Builds the header alone. fileSize is merely a claim, and nothing in here checks the values
// against each other, which lets the cases below combine them freely.
std::vector<uint8_t> Header(uint32_t metadataSize, uint32_t fileSize, uint32_t version, uint32_t dataOffset, uint8_t endianness)
{
    std::vector<uint8_t> bytes(kSerializedFileHeaderSize, 0);
    PutBigEndian(bytes, 0, metadataSize);
    PutBigEndian(bytes, 4, fileSize);
    PutBigEndian(bytes, 8, version);
    PutBigEndian(bytes, 12, dataOffset);
    bytes[16] = endianness;
    return bytes;
}

// Builds a file holding a single object with path ID 1. The path ID and the default size of 8 also
// appear in the entry bytes that a later test searches for, so they must change together.
std::vector<uint8_t> OneObjectFile(uint32_t version, size_t objectSize = 8)
{
    SerializedFileWriter writer(version, false, false);
    writer.AddType(kClassSampleObject, nullptr);
    std::vector<uint8_t> data(objectSize, 0xAB);
    writer.AddObject(1, kClassSampleObject, kClassSampleObject, data.data(), data.size());
    std::vector<uint8_t> bytes;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}
}

TEST(SerializedFileHeader, ValidationResults)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> header;
        uint64_t readable;
        int32_t result;
    };
    // Limits are tested on both sides: with a file of 100 bytes, a data offset of 100 passes and
    // 101 fails. Metadata of 80 bytes after the 20-byte header ends exactly at 100 and passes,
    // while 81 fails. The version 8 rows follow other rules, as there the metadata lies at the end
    // of the file and the header's last eight bytes are not looked at.
    const Case cases[] = {
        {"fewer than 20 readable bytes", Header(10, 100, 15, 40, 0), 19, kSerializedFileInvalid},
        {"metadata size all ones", Header(0xFFFFFFFFu, 100, 15, 40, 0), 100, kSerializedFileInvalid},
        {"format version 1", Header(10, 100, 1, 40, 0), 100, kSerializedFileInvalid},
        {"format version 16 is too new", Header(10, 100, 16, 40, 0), 100, kSerializedFileTooNew},
        {"top bit set is too new", Header(10, 100, 0x80000000u, 40, 0), 100, kSerializedFileTooNew},
        {"too new wins over a bad size", Header(10, 0xFFFFFFF0u, 16, 40, 0), 100, kSerializedFileTooNew},
        {"data offset past the file", Header(10, 100, 15, 101, 0), 100, kSerializedFileInvalid},
        {"file past the readable end", Header(10, 101, 15, 40, 0), 100, kSerializedFileInvalid},
        {"metadata past the file", Header(81, 100, 15, 40, 0), 100, kSerializedFileInvalid},
        {"metadata ending at the file's end", Header(80, 100, 15, 100, 0), 100, kSerializedFileOk},
        {"endianness 2", Header(10, 100, 15, 40, 2), 100, kSerializedFileInvalid},
        {"data offset at the file size", Header(10, 100, 9, 100, 1), 100, kSerializedFileOk},
        {"old version with no metadata", Header(0, 100, 8, 0, 0), 100, kSerializedFileInvalid},
        {"old version metadata larger than the file", Header(101, 100, 8, 0, 0), 200, kSerializedFileInvalid},
        {"old version file past the readable end", Header(10, 100, 8, 0, 0), 99, kSerializedFileInvalid},
        {"old version ignores bytes 12-19", Header(10, 100, 8, 0xFFFFFFFFu, 7), 100, kSerializedFileOk},
    };
    for (const Case& c : cases)
    {
        SerializedFileHeader header;
        // Only the header bytes exist in the buffer even when `readable` says 100 or 200, so the
        // parser must use that number for comparison and never read beyond the header.
        EXPECT_EQ(ParseSerializedFileHeader(c.header.data(), c.readable, header), c.result) << c.name;
    }

    SerializedFileHeader old;
    ASSERT_EQ(ParseSerializedFileHeader(Header(10, 100, 8, 0, 0).data(), 100, old), kSerializedFileOk);
    // Before version 9 the metadata offset is worked out from the end: 100 - 10 = 90. Object data
    // must stop at the same point.
    EXPECT_EQ(old.metadataOffset, 90u);
    EXPECT_EQ(old.objectDataEnd, 90u);
    EXPECT_EQ(old.dataOffset, 0u);
}

TEST(SerializedFileHeader, OpeningReportsTooNewAndRejectsShortFiles)
{
    std::vector<uint8_t> bytes = OneObjectFile(15);
    // Offset 8 holds the format version. The file is otherwise one that opens, so the result can
    // only come from this number.
    PutBigEndian(bytes, 8, 16);
    EXPECT_EQ(OpenResult(bytes), kSerializedFileTooNew);
    EXPECT_EQ(OpenResult(std::vector<uint8_t>(19, 0)), kSerializedFileInvalid);
    // An empty vector may return a null data pointer, so the length has to be checked before the
    // first byte is touched.
    EXPECT_EQ(OpenResult(std::vector<uint8_t>()), kSerializedFileInvalid);
}

TEST(SerializedFileMetadata, EmptyVersion9FileWithDataOffsetAtTheEndIsValid)
{
    SerializedFileWriter writer(9, false, false);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    SerializedFileHeader header;
    ASSERT_EQ(ParseSerializedFileHeader(bytes.data(), bytes.size(), header), kSerializedFileOk);
    // With no objects there is no data area, and its offset falls on the end of the file. The
    // check must therefore accept equality.
    EXPECT_EQ(header.dataOffset, header.fileSize);
    OpenedFile file(bytes);
    ASSERT_EQ(file.result, kSerializedFileOk);
    EXPECT_EQ(file->GetHighestPathID(), 0);
}

TEST(SerializedFileMetadata, ObjectMayEndAtTheDataEndButNotOneBytePast)
{
    for (uint32_t version : {8u, 15u})
    {
        SCOPED_TRACE(version);
        std::vector<uint8_t> bytes = OneObjectFile(version);
        ASSERT_EQ(OpenResult(bytes), kSerializedFileOk);
        OpenedFile file(bytes);
        const SerializedFile::ObjectInfo& object = file->GetObjects()[0];
        SerializedFileHeader header;
        // The result can be ignored here because the same bytes have just been opened
        // successfully.
        ParseSerializedFileHeader(bytes.data(), bytes.size(), header);
        // The writer ends the data area with the last object.
        EXPECT_EQ(object.byteStart + object.byteSize, header.objectDataEnd);
    }
    // One byte more: the same file with its last data byte cut off.
    std::vector<uint8_t> cut = OneObjectFile(15);
    cut.pop_back();
    // The header must state the new size. Otherwise the file would be refused for ending past the
    // readable bytes, and the object's own range would never be tested.
    PutBigEndian(cut, 4, uint32_t(cut.size()));
    EXPECT_EQ(OpenResult(cut), kSerializedFileInvalid);
    // Before version 9 the object must end where the metadata block starts:
    // the entry {path ID 1, start 32, size 8} is stored at the end of the
    // file; one byte more reaches into the metadata.
    std::vector<uint8_t> old = OneObjectFile(8);
    const uint8_t entry[] = {1, 0, 0, 0, 32, 0, 0, 0, 8, 0, 0, 0};
    // The object's data is filled with 0xAB, so the search can't stop inside it by accident.
    auto at = std::search(old.begin(), old.end(), entry, entry + sizeof(entry));
    ASSERT_NE(at, old.end());
    // Byte 8 is the low byte of the little-endian size. The object ran from 32 to 40, where the
    // metadata starts; with size 9 it would end at 41.
    at[8] = 9;
    EXPECT_EQ(OpenResult(old), kSerializedFileInvalid);
}

// Each row after the first breaks one rule. The type ID and script index of a row go to the object
// with path ID 3 alone, while scriptFile changes the script table itself.
TEST(SerializedFileMetadata, TablesTheLookupsCannotTrustAreRejected)
{
    struct Case
    {
        const char* name;
        std::vector<int64_t> pathIDs;
        int32_t typeID;
        int16_t scriptIndex;
        int32_t scriptFile;
    };
    const Case cases[] = {
        {"valid", {1, 2, 3}, kClassSampleObject, 0, 1},
        {"descending path IDs", {1, 3, 2}, kClassSampleObject, 0, 1},
        {"repeated path ID", {1, 2, 2}, kClassSampleObject, 0, 1},
        {"type ID without a record", {1, 2, 3}, 99, 0, 1},
        {"script index past the table", {1, 2, 3}, kClassSampleObject, 1, 1},
        {"script index below -1", {1, 2, 3}, kClassSampleObject, -2, 1},
        {"script in a file that is not referenced", {1, 2, 3}, kClassSampleObject, 0, 2},
        {"script with a negative file index", {1, 2, 3}, kClassSampleObject, 0, -1},
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter writer(15, false, false);
        // Lets Write succeed with the broken tables, so that the rejection comes from opening the
        // file.
        writer.SetUnchecked(true);
        writer.AddType(kClassSampleObject, nullptr);
        writer.AddExternalReference("other.assets");
        // A single external reference was added, so file index 1 is the last valid one and 2
        // points past it.
        writer.AddScriptReference(c.scriptFile, 40);
        uint8_t data[4] = {};
        for (int64_t pathID : c.pathIDs)
            writer.AddObject(pathID, pathID == 3 ? c.typeID : kClassSampleObject, kClassSampleObject, data, 4,
                             pathID == 3 ? c.scriptIndex : -1);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        // The expected result hangs on the row's name: renaming "valid" would turn its expectation
        // around.
        EXPECT_EQ(OpenResult(bytes), std::strcmp(c.name, "valid") == 0 ? kSerializedFileOk : kSerializedFileInvalid)
            << c.name;
    }
}

TEST(SerializedFileMetadata, EngineVersionCheck)
{
    struct Case
    {
        const char* version;
        bool typeTrees;
        bool objects;
        uint32_t options;
        bool accepted;
    };
    // Without type trees, a file with objects needs either the exact engine version or a text
    // ending in a line that is just "2". A trailing space or "2x" is enough to fail. The "4.0.0"
    // rows show the three ways past the check: type trees present, no objects, or the built-in
    // resources option.
    const Case cases[] = {
        {"5.3.2p4", false, true, 0, true},
        {"anything\n2", false, true, 0, true},
        {"\n2", false, true, 0, true},
        {"5.3.2p5", false, true, 0, false},
        {"5.3.2p4 ", false, true, 0, false},
        {"5.3.2p4\n3", false, true, 0, false},
        {"5.3.2p4\n2x", false, true, 0, false},
        {"4.0.0", true, true, 0, true},
        {"4.0.0", false, false, 0, true},
        {"4.0.0", false, true, kSerializedFileBuiltinResources, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileWriter writer(15, false, c.typeTrees);
        writer.SetEngineVersion(c.version);
        if (c.objects)
        {
            SampleObject* object = NewSample(3);
            writer.AddObject(1, *object);
            // The object is gone before Write runs, so AddObject must already have taken its data.
            DeleteObject(object);
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        LogCapture log;
        EXPECT_EQ(OpenResult(bytes, c.options), c.accepted ? kSerializedFileOk : kSerializedFileInvalid);
        std::string expected = std::string("Invalid serialized file version. File: \"test.assets\". Expected version: "
                                           "5.3.2p4. Actual version: ") + c.version + ".";
        // One comparison covers both directions: the message must appear when the file is rejected
        // and must be absent when it is accepted.
        EXPECT_EQ(log.Text().find(expected) != std::string::npos, !c.accepted) << log.Text();
    }
}

TEST(SerializedFileMetadata, TargetPlatformOtherThanThisOneIsRejected)
{
    for (bool bigEndian : {false, true})
    {
        SerializedFileWriter writer(15, bigEndian, false);
        writer.SetTargetPlatform(5);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        LogCapture log;
        EXPECT_EQ(OpenResult(bytes), kSerializedFileInvalid);
        // The printed 5 also proves the byte order: read the wrong way round, it would appear as
        // 83886080.
        EXPECT_NE(log.Text().find("The file can not be loaded because it was created for another build target that is "
                                  "not compatible with this platform.\nPlease make sure to build AssetBundles using the "
                                  "build target platform that it is used by.\nFile's Build target is: 5\n"),
                  std::string::npos);
    }
    // The stored bytes of a big-endian file: 00 00 00 09.
    SerializedFileWriter big(15, true, false);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(big.Write(bytes));
    // The seven characters and their terminating zero take 8 bytes, and the platform number
    // follows at once as four more.
    const uint8_t expected[] = {'5', '.', '3', '.', '2', 'p', '4', 0, 0, 0, 0, 9};
    EXPECT_EQ(std::memcmp(bytes.data() + kSerializedFileHeaderSize, expected, sizeof(expected)), 0);
    EXPECT_EQ(OpenResult(bytes), kSerializedFileOk);
}

TEST(SerializedFileMetadata, LongIdentifiersArePaddedFromTheMetadataStart)
{
    // All eight bytes differ, so a match in the file can't be a shifted or partial one.
    const int64_t pathID = 0x0123456789ABCDEFll;
    // Engine versions of four lengths move the object table to every
    // residue modulo 4.
    for (const char* version : {"a\n2", "ab\n2", "abc\n2", "abcd\n2"})
    {
        SCOPED_TRACE(version);
        SerializedFileWriter writer(14, false, false);
        // The texts take 4, 5, 6 and 7 bytes with the terminating zero, which gives the remainders
        // 0 to 3. The "\n2" ending is needed as well: without type trees, a file with an object
        // would otherwise fail the engine version check.
        writer.SetEngineVersion(version);
        writer.AddType(kClassSampleObject, nullptr);
        uint8_t data[4] = {};
        writer.AddObject(pathID, kClassSampleObject, kClassSampleObject, data, 4);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        uint8_t stored[8];
        std::memcpy(stored, &pathID, 8);
        auto at = std::search(bytes.begin(), bytes.end(), stored, stored + 8);
        ASSERT_NE(at, bytes.end());
        // Measured from the start of the metadata, after the header, since that is where the
        // padding is counted from.
        EXPECT_EQ((size_t(at - bytes.begin()) - kSerializedFileHeaderSize) % 4, 0u);
        OpenedFile file(bytes);
        ASSERT_EQ(file.result, kSerializedFileOk);
        EXPECT_TRUE(file->HasObject(pathID));
    }
}

TEST(SerializedFileMetadata, TruncatedMetadataNeverParses)
{
    // Every shorter metadata block of a file with every table filled fails
    // (or, where only trailing strings are cut, still parses) without
    // reading past the block: in both byte orders, and for both sizes of
    // object entry (version 14 has no flags byte).
    const struct
    {
        uint32_t version;
        bool bigEndian;
    } forms[] = {{15, false}, {15, true}, {14, false}, {14, true}};
    for (const auto& form : forms)
    {
        SCOPED_TRACE(testing::Message() << form.version << (form.bigEndian ? " big-endian" : ""));
        std::vector<uint8_t> bytes = WriteSampleFile(form.version, form.bigEndian, true);
        SerializedFileHeader header;
        ASSERT_EQ(ParseSerializedFileHeader(bytes.data(), bytes.size(), header), kSerializedFileOk);
        std::vector<uint8_t> block(bytes.begin() + header.metadataOffset,
                                   bytes.begin() + header.metadataOffset + header.metadataLength);
        SerializedFileMetadata whole;
        // The complete block must parse and contain objects first; otherwise the failures counted
        // below would prove nothing.
        ASSERT_TRUE(ParseSerializedFileMetadata(block.data(), block.size(), header, 0, "whole", whole));
        ASSERT_FALSE(whole.objects.empty());
        int parsed = 0;
        for (size_t size = 0; size < block.size(); ++size)
        {
            // Each cut is copied into a vector of exactly its own size, so a read past the end
            // leaves the allocation and a memory checker can catch it. Size 0 is included.
            std::vector<uint8_t> cut(block.begin(), block.begin() + long(size));
            SerializedFileMetadata metadata;
            // The header still states the full metadata length, so the parser has to go by the
            // size passed in.
            if (ParseSerializedFileMetadata(cut.data(), cut.size(), header, 0, "cut", metadata))
                ++parsed;
        }
        // Only the cuts inside the trailing texts can still parse.
        EXPECT_LE(parsed, int(sizeof("sharedassets0.assets")) + 2);
    }
}
