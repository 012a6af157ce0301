/*
 * Feeds archives to ArchiveStorageConverter in pieces of varying size and checks what lands in the
 * output file. Once enough input for the header has arrived, the listener is called and has to
 * open the output; the directory callback follows, and Finish ends the run and yields a CRC-32 of
 * the uncompressed data stream. A source is either copied byte for byte or packed anew, and
 * IsCopying tells which. Feed answers with a negative number for failure, 1 when more input is
 * wanted and 0 when the archive is complete.
 */
#include "tests/Archive/ArchiveTestSupport.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/Archive/ArchiveStorageReader.h"

namespace
{
// Writes to the path given, with the kind given; records what it saw.
class TestListener : public IArchiveStorageConverterListener
{
public:
    TestListener(std::string path, uint32_t kind) : m_Path(std::move(path)), m_Kind(kind) {}

    // The call is counted even when it is refused. With answer false the output is never opened
    // and the converter gets false, which makes Finish fail later.
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++headerCalls;
        expectedSize = converter.GetExpectedSize();
        return answer && converter.OpenOutput(m_Path.c_str(), m_Kind, 0x20000);
    }
    bool OnDirectoryRead(ArchiveStorageConverter& converter) override
    {
        ++directoryCalls;
        // A missing node list counts as 0, so a directory callback that comes too early shows as a
        // wrong number and not as a crash.
        nodesAtDirectory = converter.GetNodes() != nullptr ? converter.GetNodes()->size() : 0;
        return true;
    }

    bool answer = true;
    int headerCalls = 0;
    int directoryCalls = 0;
    uint64_t expectedSize = 0;
    size_t nodesAtDirectory = 0;

private:
    std::string m_Path;
    uint32_t m_Kind;
};

// Reads the converted archive back and compares its members.
void ExpectArchiveHolds(const std::string& path, const std::vector<FixtureMember>& members)
{
    // The whole data stream is read at once and each member is cut out by its node's offset and
    // size, so the nodes must come in the order of members. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(reader->Initialize(path.c_str()), 0);
    std::vector<uint8_t> stream(reader->GetTotalUncompressedSize());
    uint64_t got = 0;
    ASSERT_TRUE(reader->Read(0, stream.size(), stream.data(), &got));
    ASSERT_EQ(reader->GetNodes().size(), members.size());
    for (size_t i = 0; i < members.size(); ++i)
    {
        const ArchiveStorageNode& node = reader->GetNodes()[i];
        EXPECT_EQ(node.path, members[i].path);
        EXPECT_EQ(std::vector<uint8_t>(stream.begin() + node.offset, stream.begin() + node.offset + node.size), members[i].data);
    }
    reader->CloseFile();
    reader->Release();
}

uint32_t StreamCrc(const std::vector<uint8_t>& stream)
{
    // crc32 with a null buffer gives zlib's start value. The length is narrowed to uInt, so a
    // stream has to fit that type.
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), stream.data(), static_cast<uInt>(stream.size())));
}

// Feeds in pieces of the given size; returns the last feed result.
int FeedAll(ArchiveStorageConverter& converter, const std::vector<uint8_t>& bytes, size_t piece)
{
    // Starting at 1 makes an empty input read as still wanting more. The last piece is clipped:
    // 100 bytes in pieces of 64 go as 64 and 36. Only a negative result stops the loop; after a 0
    // the remaining bytes are still fed.
    int result = 1;
    for (size_t at = 0; at < bytes.size() && result >= 0; at += piece)
        result = converter.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    return result;
}
} // namespace

using ArchiveStorageConverterTest = ArchiveTest;

TEST_F(ArchiveStorageConverterTest, OneByteAtATimeCopiesAnLz4Archive)
{
    const std::vector<FixtureMember> members = { { "CAB/level0", MakeTestPattern(50000, 4) }, { "CAB/x.resS", MakeNoise(9000, 1) } };
    const std::string source = Path("source.tavix");
    ArchiveLayout layout;
    layout.infoAfterHeader = true; // blocks info first, so the reader can start early
    layout.blockSize = 0x4000;
    WriteArchive(source, members, layout);
    const std::vector<uint8_t> bytes = ReadWholeFile(source);

    const std::string output = Path("__data");
    TestListener listener(output, 2);
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(converter.GetProgress(), 0.0f);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const int result = converter.Feed(&bytes[i], 1);
        ASSERT_GE(result, 0) << i;
        // Twelve bytes cover no more than the signature with its terminator and the version, 8 +
        // 4, so the listener must not have been called yet.
        if (i < 12)
        {
            EXPECT_EQ(listener.headerCalls, 0);
        }
    }
    EXPECT_EQ(listener.headerCalls, 1);
    // The source is LZ4 and kind 2 asks for LZ4, so the bytes pass through, and the output can be
    // compared with the source as a whole.
    EXPECT_TRUE(converter.IsCopying());
    EXPECT_EQ(converter.GetSourceFileSize(), bytes.size());
    EXPECT_GT(listener.expectedSize, 59000u);
    EXPECT_EQ(converter.GetProgress(), 1.0f);
    uint32_t crc = 0;
    ASSERT_TRUE(converter.Finish(&crc));
    EXPECT_EQ(listener.directoryCalls, 1);
    EXPECT_EQ(listener.nodesAtDirectory, 2u);
    std::vector<uint8_t> stream;
    for (const FixtureMember& m : members)
        stream.insert(stream.end(), m.data.begin(), m.data.end());
    // The copy is checked like a re-pack: CRC-32 of the data stream.
    EXPECT_EQ(crc, StreamCrc(stream));
    EXPECT_EQ(ReadWholeFile(output), bytes);
}

TEST_F(ArchiveStorageConverterTest, RepacksLegacyAndStoredSources)
{
    const std::vector<FixtureMember> members = { { "level0", MakeTestPattern(200000, 8) }, { "a.resS", MakeTestPattern(3000, 9) } };
    // kind is what the listener asks for, copies whether the source should pass through unchanged.
    // Stored chunks are copied even when LZ4 is asked for, so kind alone does not force a re-pack.
    // Raw version 3 is copied, while raw version 1, which carries no file size, and the web form
    // are packed anew.
    struct Case { const char* what; std::vector<uint8_t> bytes; uint32_t kind; bool copies; };
    const std::string stored = Path("stored.tavix");
    ArchiveLayout storedLayout;
    storedLayout.kind = 0;
    WriteArchive(stored, members, storedLayout);
    const Case cases[] = {
        { "legacy web, LZMA stream", MakeLegacyArchive(true, 3, members), 2, false },
        { "legacy raw v1, no file size", MakeLegacyArchive(false, 1, members), 2, false },
        { "legacy raw v3", MakeLegacyArchive(false, 3, members), 2, true },
        { "stored chunks into stored", ReadWholeFile(stored), 0, true },
        { "stored chunks into LZ4", ReadWholeFile(stored), 2, true },
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (bool threaded : { false, true })
        {
            // index runs on across cases and thread modes, five times two, giving out0 to out9, so
            // no run reads a file left by another.
            const std::string output = Path(("out" + std::to_string(index++)).c_str());
            TestListener listener(output, c.kind);
            ArchiveStorageConverter converter(&listener, threaded);
            // Both 0 and 1 pass here; whether the input was complete is left to Finish.
            ASSERT_GE(FeedAll(converter, c.bytes, 777), 0);
            uint32_t crc = 0;
            ASSERT_TRUE(converter.Finish(&crc));
            EXPECT_EQ(converter.IsCopying(), c.copies);
            EXPECT_NE(crc, 0u);
            if (c.copies)
            {
                EXPECT_EQ(ReadWholeFile(output), c.bytes);
            }
            // Legacy streams start with their directory; the members follow.
            ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
            ASSERT_EQ(reader->Initialize(output.c_str()), 0);
            std::vector<uint8_t> stream(reader->GetTotalUncompressedSize());
            uint64_t got = 0;
            if (!stream.empty())
            {
                ASSERT_TRUE(reader->Read(0, stream.size(), stream.data(), &got));
            }
            EXPECT_EQ(crc, StreamCrc(stream));
            EXPECT_TRUE(reader->IsDirectoryRead() || reader->GetHeader().m_Kind == kArchiveKindLegacyWeb);
            reader->CloseFile();
            reader->Release();
            // Copies were already compared byte for byte above, so only re-packed output needs its
            // members checked.
            if (!c.copies)
                ExpectArchiveHolds(output, members);
        }
    }
}

TEST_F(ArchiveStorageConverterTest, RefusesOlderArchivesAndListenerAborts)
{
    const std::vector<FixtureMember> members = { { "a", MakeTestPattern(100) } };
    TestListener listener(Path("o"), 2);
    ArchiveStorageConverter older(&listener, false);
    EXPECT_EQ(FeedAll(older, MakeOlderArchive(members), 64), -1);

    const std::string source = Path("s.tavix");
    WriteArchive(source, members);
    TestListener refusing(Path("r"), 2);
    refusing.answer = false;
    ArchiveStorageConverter aborted(&refusing, true);
    const std::vector<uint8_t> bytes = ReadWholeFile(source);
    // The feed result is not checked: this converter is threaded, and the test relies on Finish to
    // report the refusal.
    FeedAll(aborted, bytes, 10);
    uint32_t crc = 0;
    EXPECT_FALSE(aborted.Finish(&crc));
    EXPECT_EQ(refusing.headerCalls, 1);

    // Cut short: more input was needed, so Finish fails.
    TestListener cut(Path("c"), 2);
    ArchiveStorageConverter partial(&cut, false);
    // While feeding, a cut archive looks like one still arriving, so the answer is 1 and not -1.
    EXPECT_EQ(FeedAll(partial, std::vector<uint8_t>(bytes.begin(), bytes.end() - 5), 100), 1);
    EXPECT_FALSE(partial.Finish(&crc));
}

TEST_F(ArchiveStorageConverterTest, ThreadedConversionOfALargeArchive)
{
    // Bigger than the input buffer's seven blocks, with blocks larger than it.
    const std::vector<FixtureMember> members = { { "big", MakeTestPattern(3 << 20, 3) }, { "noise", MakeNoise(600000, 5) } };
    const std::string source = Path("big.tavix");
    ArchiveLayout layout;
    layout.infoAfterHeader = true;
    // The members come to 3145728 + 600000 = 3745728 bytes, packed in blocks of up to 1048576.
    layout.blockSize = 1 << 20;
    WriteArchive(source, members, layout);
    const std::vector<uint8_t> bytes = ReadWholeFile(source);
    // Kind 2 asks for LZ4 and kind 0 for stored output. The CRC covers the uncompressed data, so
    // both runs must give the same value.
    for (uint32_t kind : { 2u, 0u })
    {
        const std::string output = Path(kind == 2 ? "big-copy" : "big-stored");
        TestListener listener(output, kind);
        ArchiveStorageConverter converter(&listener, true);
        ASSERT_EQ(FeedAll(converter, bytes, 50000), 0);
        uint32_t crc = 0;
        ASSERT_TRUE(converter.Finish(&crc));
        EXPECT_EQ(crc, ZlibCrc(members));
        EXPECT_EQ(converter.GetProgress(), 1.0f);
        ExpectArchiveHolds(output, members);
    }
}
