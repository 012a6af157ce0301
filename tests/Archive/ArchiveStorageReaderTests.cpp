/*
 * Checks that archives made by the engine's writer or by the byte builders come back byte for byte
 * through ArchiveStorageReader, and that cut, altered or unknown input ends in an error or a short
 * read. A test puts a file in the fixture's temporary folder, initialises a fresh reader, reads
 * nodes or plain ranges, and calls CloseFile before the handle releases the reader. Node offsets
 * count in the uncompressed stream, so Read takes a node's offset plus a position inside the
 * member.
 */
#include "tests/Archive/ArchiveTestSupport.h"

#include <thread>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveStorageReader.h"

namespace
{
// Ties the reader to the test's scope, so an ASSERT that returns early still releases it. Do not
// copy the handle: each copy would release the same pointer.
struct ReaderHandle
{
    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    ~ReaderHandle() { reader->Release(); }
    ArchiveStorageReader* operator->() { return reader; }
};

// Returns just the bytes the reader reported, so a short read shows as a shorter vector and
// comparing contents also checks the length. The reader's own result goes to ok, because a short
// read can still count as success.
std::vector<uint8_t> ReadRange(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, bool* ok = nullptr)
{
    std::vector<uint8_t> out(size);
    uint64_t got = 0;
    const bool result = reader.Read(offset, size, out.data(), &got);
    if (ok != nullptr)
        *ok = result;
    out.resize(got);
    return out;
}

// Reads every node and compares it with the member of the same path.
void ExpectMembers(ArchiveStorageReader& reader, const std::vector<FixtureMember>& members)
{
    ASSERT_EQ(reader.GetNodes().size(), members.size());
    for (size_t i = 0; i < members.size(); ++i)
    {
        const ArchiveStorageNode& node = reader.GetNodes()[i];
        EXPECT_EQ(node.path, members[i].path);
        ASSERT_EQ(node.size, static_cast<int64_t>(members[i].data.size()));
        if (node.size == 0)
            continue;
        EXPECT_EQ(ReadRange(reader, node.offset, node.size), members[i].data) << node.path;
        // And in uneven pieces, front to back.
        std::vector<uint8_t> pieces;
        // Chunk sizes are not multiples of 40000, so pieces cross block borders: with chunks of
        // 65536 the second piece, 40000 to 79999, spans two blocks.
        for (uint64_t at = 0; at < static_cast<uint64_t>(node.size); at += 40000)
        {
            const std::vector<uint8_t> piece = ReadRange(reader, node.offset + at, std::min<uint64_t>(40000, node.size - at));
            pieces.insert(pieces.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(pieces, members[i].data) << node.path;
    }
}
} // namespace

using ArchiveStorageReaderTest = ArchiveTest;

TEST_F(ArchiveStorageReaderTest, RoundTripsEveryLayoutAndKind)
{
    struct Case { const char* what; ArchiveLayout layout; };
    auto make = [](uint32_t kind, bool streamed, bool infoAfterHeader, bool web) {
        ArchiveLayout l;
        l.kind = kind;
        l.streamed = streamed;
        l.infoAfterHeader = infoAfterHeader;
        l.web = web;
        // The sample members add up to 370017 bytes, which chunks of 65536 cut into six blocks;
        // the second member begins inside the fifth. Streamed layouts ignore this value.
        l.blockSize = 0x10000;
        return l;
    };
    const Case cases[] = {
        { "lz4, info at end", make(2, false, false, false) },
        { "lz4, info after header", make(2, false, true, false) },
        { "lz4, web signature", make(2, false, false, true) },
        { "lz4, web, info after header", make(2, false, true, true) },
        { "stored chunks", make(0, false, false, false) },
        { "stored stream", make(0, true, false, false) },
        { "stored stream, info after header", make(0, true, true, false) },
    };
    const std::vector<FixtureMember> members = SampleMembers();
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = Path(("rt" + std::to_string(index++)).c_str());
        const uint32_t crc = WriteArchive(path, members, c.layout);
        EXPECT_EQ(crc, ZlibCrc(members));
        ReaderHandle reader;
        ASSERT_EQ(reader->Initialize(path.c_str()), 0);
        EXPECT_EQ(reader->GetHeader().m_Signature, c.layout.web ? "TavixWeb" : "TavixFS");
        EXPECT_TRUE(reader->IsDirectoryRead());
        // Also false for the stored streams: their block is flagged as streamed, but kind 0 means
        // it is not compressed.
        EXPECT_FALSE(reader->HasStreamedCompressedBlocks());
        ExpectMembers(*reader.reader, members);
        reader->CloseFile();
    }
}

TEST_F(ArchiveStorageReaderTest, ReadsAtAndPastTheEnd)
{
    const std::string path = Path("ends.tavix");
    const std::vector<FixtureMember> members = { { "a", MakeTestPattern(200000) } };
    WriteArchive(path, members);
    ReaderHandle reader;
    ASSERT_EQ(reader->Initialize(path.c_str()), 0);
    EXPECT_EQ(reader->GetTotalUncompressedSize(), 200000u);
    bool ok = true;
    EXPECT_TRUE(ReadRange(*reader.reader, 200000, 10, &ok).empty());
    EXPECT_FALSE(ok);
    // Starts ten bytes before the end and asks for 100: the call succeeds with the ten that exist,
    // whereas the read above, starting exactly at the end, fails.
    const std::vector<uint8_t> tail = ReadRange(*reader.reader, 199990, 100, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(tail, std::vector<uint8_t>(members[0].data.end() - 10, members[0].data.end()));
    reader->CloseFile();
}

TEST_F(ArchiveStorageReaderTest, LegacyArchives)
{
    const std::vector<FixtureMember> members = {
        { "level0", MakeTestPattern(350000, 5) }, { "sharedassets0.assets", MakeTestPattern(1000, 6) }, { "x.resS", { 1, 2 } },
    };
    struct Case { const char* what; std::vector<uint8_t> bytes; bool directoryAtOnce; };
    // The last field tells whether Initialize alone finds the directory. In the web case it lies
    // inside the LZMA data, so the nodes appear only once enough of the stream has been read.
    const Case cases[] = {
        { "raw v1", MakeLegacyArchive(false, 1, members), true },
        { "raw v4", MakeLegacyArchive(false, 4, members), true },
        { "web v3", MakeLegacyArchive(true, 3, members), false },
        { "older", MakeOlderArchive(members), true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = Path("legacy");
        WriteWholeFile(path, c.bytes);
        ReaderHandle reader;
        ASSERT_EQ(reader->Initialize(path.c_str()), 0);
        EXPECT_EQ(reader->IsDirectoryRead(), c.directoryAtOnce);
        if (!c.directoryAtOnce)
        {
            EXPECT_TRUE(reader->GetNodes().empty());
            EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
            // The first read from offset 0 that covers the directory finds it.
            ReadRange(*reader.reader, 0, 4);
            // The directory takes 63 bytes here: 4 for the count, then records of 15, 29 and 15.
            // The first read shows only the count; the next runs on to byte 204 and completes it.
            EXPECT_FALSE(reader->IsDirectoryRead());
            ReadRange(*reader.reader, 4, 200);
            EXPECT_TRUE(reader->IsDirectoryRead());
        }
        ExpectMembers(*reader.reader, members);
        // Legacy nodes are flagged by name; the older layout stores flags.
        EXPECT_EQ(reader->GetNodes()[0].flags, 4u);
        // MakeOlderArchive stores 4 for each node, so x.resS has 4 there, while in the legacy
        // layouts the reader gives that name 0.
        EXPECT_EQ(reader->GetNodes()[2].flags, reader->GetHeader().m_Kind == kArchiveKindOlder ? 4u : 0u);
        reader->CloseFile();
    }
}

TEST_F(ArchiveStorageReaderTest, StreamedLzmaWindowsRestartAndContinue)
{
    const std::vector<FixtureMember> members = { { "big", MakeTestPattern(600000, 9) } };
    const std::string path = Path("web");
    WriteWholeFile(path, MakeLegacyArchive(true, 3, members));
    ReaderHandle reader;
    ASSERT_EQ(reader->Initialize(path.c_str()), 0);
    const std::vector<uint8_t> stream = LegacyDataStream(members);
    // The offsets jump both ways: 10 lies behind the 300000 read before it, 262144 lies ahead of
    // 131072. The directory is 16 bytes long, so the read at 10 begins inside it, which is why
    // ranges are compared with the whole decoded stream and not with the member.
    for (uint64_t offset : { 0ull, 300000ull, 10ull, 131072ull, 262144ull, 500000ull })
        EXPECT_EQ(ReadRange(*reader.reader, offset, 5000), std::vector<uint8_t>(stream.begin() + offset, stream.begin() + offset + 5000))
            << offset;
    reader->CloseFile();
}

TEST_F(ArchiveStorageReaderTest, DamagedArchivesFailCleanly)
{
    const std::string path = Path("good.tavix");
    ArchiveLayout layout;
    layout.blockSize = 0x8000;
    WriteArchive(path, { { "a", MakeTestPattern(100000) }, { "b", MakeNoise(3000) } }, layout);
    const std::vector<uint8_t> good = ReadWholeFile(path);
    const std::string bad = Path("bad.tavix");

    // Every cut of the file: no crash, and a cut inside the header or the
    // blocks info (at the end of the file) never initialises.
    for (size_t cut = 1; cut < good.size(); cut += (cut < 200 ? 1 : 997))
    {
        // Cuts move byte by byte through the first 200 bytes, which include the header, then in
        // strides of 997 to limit the number of files written.
        WriteWholeFile(bad, std::vector<uint8_t>(good.begin(), good.begin() + cut));
        ReaderHandle reader;
        EXPECT_NE(reader->Initialize(bad.c_str()), 0) << cut;
    }

    // Deterministic byte changes anywhere: reads may fail, nothing may crash.
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> bytes = good;
        for (int n = 0; n < 3; ++n)
        {
            seed = seed * 1664525u + 1013904223u;
            // The first 150 rounds change only the last 120 bytes, where the blocks info lies;
            // later ones reach the whole file. The low bits of such a generator repeat quickly,
            // hence the shift before the remainder.
            const size_t at = (round < 150) ? (good.size() - 1 - (seed >> 8) % 120) : (seed >> 8) % good.size();
            bytes[at] = static_cast<uint8_t>(seed >> 3);
        }
        WriteWholeFile(bad, bytes);
        ReaderHandle reader;
        if (reader->Initialize(bad.c_str()) != 0)
            continue;
        // A changed record can name a huge size, and ReadRange allocates the full size before it
        // reads, so the request is capped at 200000 bytes.
        for (const ArchiveStorageNode& node : reader->GetNodes())
            ReadRange(*reader.reader, node.offset, std::min<int64_t>(node.size, 200000));
        reader->CloseFile();
    }
}

// Another program cuts the archive short while it is open: blocks decoded
// from the file's view fault past the new end, and the reader answers with
// a short read, as reading the bytes would, instead of ending the process.
TEST_F(ArchiveStorageReaderTest, FileCutShortWhileOpenGivesShortReads)
{
    const std::string path = Path("cut.tavix");
    ArchiveLayout layout;
    layout.blockSize = 0x8000;
    // Each member fills exactly 32 blocks of 32768 bytes, so b starts on a block border and no
    // block holds data of both.
    const std::vector<FixtureMember> members = { { "a", MakeTestPattern(1 << 20, 4) }, { "b", MakeTestPattern(1 << 20, 5) } };
    WriteArchive(path, members, layout);
    ReaderHandle reader;
    ASSERT_EQ(reader->Initialize(path.c_str()), 0);
    EXPECT_EQ(ReadRange(*reader.reader, 0, members[0].data.size()), members[0].data);

    const uint64_t bStart = BlockFileOffset(*reader.reader, (1u << 20) / layout.blockSize);
    // A mapped file stays readable to the end of the page that holds its new end; only later pages
    // fault. With too little data after the cut, no fault might occur and the test would prove
    // nothing.
    ASSERT_GT(ReadWholeFile(path).size(), bStart + 3 * 4096); // b's blocks span pages
    ASSERT_EQ(truncate(path.c_str(), off_t(bStart + 10)), 0);

    bool ok = false;
    const std::vector<uint8_t> whole = ReadRange(*reader.reader, 1 << 20, 1 << 20, &ok);
    EXPECT_LT(whole.size(), members[1].data.size());
    // This range lies in b's seventh block, wholly past the cut, and covers only part of it, so no
    // byte can come back.
    const std::vector<uint8_t> piece = ReadRange(*reader.reader, (1 << 20) + 0x30000 + 100, 5000, &ok); // through the cache
    EXPECT_TRUE(piece.empty());
    EXPECT_EQ(ReadRange(*reader.reader, 0, members[0].data.size()), members[0].data); // before the cut: still whole
    reader->CloseFile();
}

TEST_F(ArchiveStorageReaderTest, RejectsUnknownKindsAndUnplaceableTables)
{
    const std::string path = Path("k.tavix");
    WriteArchive(path, { { "a", MakeTestPattern(1000) } });
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    // Blocks info at the end: hash, count, then the first record's flags.
    const size_t infoStart = bytes.size() - (20 + 10 + 4 + 21 + 1);
    // The 1000 bytes make one block, so a single 10-byte record follows the 16-byte hash and the
    // 4-byte count. Its last byte, at 16 + 4 + 9 = 29, holds the kind in the low six bits; the
    // ASSERT confirms the position before the byte is changed.
    ASSERT_EQ(bytes[infoStart + 16 + 4 + 9] & 0x3F, 2);
    bytes[infoStart + 16 + 4 + 9] = 7;
    WriteWholeFile(path, bytes);
    LogCapture::Clear();
    ReaderHandle reader;
    EXPECT_EQ(reader->Initialize(path.c_str()), -1);
    EXPECT_TRUE(LogCapture::Contains("Unable to read header from archive file: " + path));

    BigEndianBytes zeroSize;
    // The flags 0xC0 are those the writer sets when the blocks info sits at the end of the file.
    // The size field is 0, so there is no end to count back from, and Initialize answers 1 instead
    // of -1.
    zeroSize.Str("TavixFS").U32(6).Str("5.x.x").Str("5.3.2p4").I64(0).U32(24).U32(24).U32(0xC0).Zeros(24);
    WriteWholeFile(path, zeroSize.bytes);
    ReaderHandle second;
    EXPECT_EQ(second->Initialize(path.c_str()), 1);

    ReaderHandle missing;
    EXPECT_EQ(missing->Initialize(Path("nothing-here").c_str()), -1);
    EXPECT_TRUE(LogCapture::Contains("Unable to open archive file: " + Path("nothing-here")));
}

TEST_F(ArchiveStorageReaderTest, ThreadsShareTheCache)
{
    const std::string path = Path("shared.tavix");
    std::vector<FixtureMember> members;
    for (int i = 0; i < 8; ++i)
        members.push_back({ "m" + std::to_string(i), MakeTestPattern(90000 + i * 1000, i) });
    ArchiveLayout layout;
    layout.blockSize = 0x8000;
    WriteArchive(path, members, layout);
    ReaderHandle reader;
    ASSERT_EQ(reader->Initialize(path.c_str()), 0);

    std::atomic<int> mismatches{ 0 };
    auto work = [&](int seed) {
        reader->OpenFile();
        for (int round = 0; round < 20; ++round)
            for (size_t i = 0; i < members.size(); ++i)
            {
                const size_t m = (i + seed + round) % members.size();
                const ArchiveStorageNode& node = reader->GetNodes()[m];
                // Unaligned pieces, so that blocks are shared through the cache.
                const uint64_t at = (seed * 7919 + round * 104729) % (node.size - 3000);
                // The remainder keeps all 3000 bytes inside the member: seed 1 and round 1 give
                // 112648, and in the member of 90000 bytes 112648 % 87000 = 25648. A failed or
                // short read counts as a mismatch too, since vectors of different length are
                // unequal.
                if (ReadRange(*reader.reader, node.offset + at, 3000) !=
                    std::vector<uint8_t>(members[m].data.begin() + at, members[m].data.begin() + at + 3000))
                    ++mismatches;
            }
        reader->CloseFile();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
    reader->CloseFile();
}
