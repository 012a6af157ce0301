/*
 * Checks how the archive header, blocks info and directory are read and written, using byte arrays
 * in memory. An archive is read in steps on one stream: ReadSignature comes first and sets the
 * kind, then the header is read, then blocks info and directory, with separate legacy readers for
 * the other kinds. The steps answer 0 for success, 1 when the data is too short and -1 when it
 * cannot be accepted. The difference matters to a caller that gets an archive piece by piece: it
 * can wait after 1 but must give up after -1.
 */
#include <gtest/gtest.h>

#include "Runtime/Archive/ArchiveStorageFormat.h"
#include "Runtime/Archive/ArchiveStream.h"
#include "tests/Archive/ArchiveTestFixtures.h"

namespace
{
// Lays out the fields by hand, without ArchiveStorageHeader::Write, so a mistake made alike in
// Read and Write would still show. With the signature TavixFS the sizes are 8 + 4 + 6 + 8 + 8 + 12
// = 46 bytes, terminators included.
BigEndianBytes CurrentHeader(const char* signature, uint32_t version, uint32_t compressed, uint32_t uncompressed, uint32_t flags,
                             int64_t fileSize = 1000)
{
    BigEndianBytes b;
    b.Str(signature).U32(version).Str("5.x.x").Str("5.3.2p4").I64(fileSize).U32(compressed).U32(uncompressed).U32(flags);
    return b;
}

// Read continues where ReadSignature stopped and needs the kind it found, so the order is fixed. A
// -1 can come from either step.
int ParseHeader(const std::vector<uint8_t>& bytes, ArchiveStorageHeader& header)
{
    MemoryArchiveStream stream(bytes.data(), bytes.size());
    const int result = header.ReadSignature(stream);
    if (result != 0)
        return result;
    return header.Read(stream);
}
} // namespace

TEST(ArchiveStorageHeader, SizesAndRoundTrip)
{
    ArchiveStorageHeader header;
    EXPECT_EQ(header.GetHeaderSize(), 46u);
    header.m_FileSize = 12345;
    header.m_CompressedBlocksInfoSize = 30;
    header.m_UncompressedBlocksInfoSize = 40;
    // 0xC3 carries compression type 3 in its low bits, and with it the blocks info lies at the end
    // of the file: it starts at 12345 - 30 = 12315 and ends at 12345. The data therefore follows
    // the 46-byte header directly.
    header.m_Flags = 0xC3;
    MemoryArchiveStream out;
    ASSERT_TRUE(header.Write(out));
    EXPECT_EQ(out.GetBuffer().size(), 46u);

    ArchiveStorageHeader back;
    ASSERT_EQ(ParseHeader(out.GetBuffer(), back), 0);
    EXPECT_EQ(back.m_Kind, kArchiveKindCurrent);
    EXPECT_EQ(back.m_FileSize, 12345);
    EXPECT_EQ(back.m_Flags, 0xC3u);
    EXPECT_EQ(back.GetCompressionType(), 3u);
    EXPECT_EQ(back.GetBlocksInfoOffset(), 12345 - 30);
    EXPECT_EQ(back.GetMetadataEnd(), 12345u);
    EXPECT_EQ(back.GetDataOffset(), 46u);

    ArchiveStorageHeader web;
    // The web compatible header is 2 bytes longer, the data offset moves along with it, and it
    // still reads back as the current kind.
    web.SetWebCompatible();
    EXPECT_EQ(web.GetHeaderSize(), 48u);
    MemoryArchiveStream webOut;
    ASSERT_TRUE(web.Write(webOut));
    ArchiveStorageHeader webBack;
    ASSERT_EQ(ParseHeader(webOut.GetBuffer(), webBack), 0);
    EXPECT_EQ(webBack.m_Kind, kArchiveKindCurrent);
    EXPECT_EQ(webBack.GetHeaderSize(), 48u);
    EXPECT_EQ(webBack.GetDataOffset(), 48u);
}

TEST(ArchiveStorageHeader, AcceptsAndRejects)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; int result; };
    // 44 of the 46 bytes remain, so the flags at the end are incomplete.
    std::vector<uint8_t> truncated = CurrentHeader("TavixFS", 6, 0, 0, 0).bytes;
    truncated.resize(truncated.size() - 2);
    // Several cases sit on either side of a limit: flags pass up to 0x1FF and fail at 0x200, and
    // the compressed size may equal the uncompressed one, 10 and 10, but not exceed it, 11 over
    // 10. A cut inside the signature gives -1, unlike a cut further on, which gives 1.
    const Case cases[] = {
        { "flags 0x1FF", CurrentHeader("TavixFS", 6, 0, 0, 0x1FF).bytes, 0 },
        { "flags 0x200", CurrentHeader("TavixFS", 6, 0, 0, 0x200).bytes, -1 },
        { "version 0", CurrentHeader("TavixFS", 0, 0, 0, 0).bytes, 0 },
        { "version 7", CurrentHeader("TavixFS", 7, 0, 0, 0).bytes, -1 },
        { "compressed > uncompressed", CurrentHeader("TavixFS", 6, 11, 10, 0).bytes, -1 },
        { "compressed == uncompressed", CurrentHeader("TavixFS", 6, 10, 10, 0).bytes, 0 },
        { "negative file size", CurrentHeader("TavixFS", 6, 0, 0, 0, -5).bytes, -1 },
        { "web version 6", CurrentHeader("TavixWeb", 6, 0, 0, 0x100).bytes, 0 },
        { "cut short", truncated, 1 },
        { "unknown signature", CurrentHeader("TavixFX", 6, 0, 0, 0).bytes, -1 },
        { "cut inside the signature", { 'T', 'a', 'v' }, -1 },
        { "no terminator", std::vector<uint8_t>(64, 'A'), -1 },
    };
    for (const Case& c : cases)
    {
        ArchiveStorageHeader header;
        EXPECT_EQ(ParseHeader(c.bytes, header), c.result) << c.what;
    }
}

TEST(ArchiveStorageHeader, RecognisesVariants)
{
    const std::vector<FixtureMember> members = { { "level0", { 1, 2, 3 } } };
    struct Case { std::vector<uint8_t> bytes; ArchiveStorageKind kind; };
    // The signature TavixWeb alone does not make an archive legacy: with version 6 it is the
    // current kind.
    const Case cases[] = {
        { CurrentHeader("TavixFS", 6, 0, 0, 0).bytes, kArchiveKindCurrent },
        { CurrentHeader("TavixWeb", 6, 0, 0, 0x100).bytes, kArchiveKindCurrent },
        { MakeLegacyArchive(true, 3, members), kArchiveKindLegacyWeb },
        { MakeLegacyArchive(false, 3, members), kArchiveKindLegacyRaw },
        { MakeOlderArchive(members), kArchiveKindOlder },
    };
    for (const Case& c : cases)
    {
        MemoryArchiveStream stream(c.bytes.data(), c.bytes.size());
        ArchiveStorageHeader header;
        EXPECT_EQ(header.ReadSignature(stream), 0);
        EXPECT_EQ(header.m_Kind, c.kind);
        // ReadSignature has moved the first stream on, so IsArchiveFile gets a fresh one set at
        // the start.
        MemoryArchiveStream again(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(IsArchiveFile(again));
    }
    // These five letters begin the known signatures too, but a matching start is not enough.
    const std::vector<uint8_t> other = { 'T', 'a', 'v', 'i', 'x', 0 };
    MemoryArchiveStream stream(other.data(), other.size());
    EXPECT_FALSE(IsArchiveFile(stream));
}

TEST(ArchiveStorageFormat, BlocksInfoAndDirectoryRoundTrip)
{
    // The 24 bytes are a 16-byte hash, a 4-byte block count and a 4-byte node count. A node adds 8
    // for its offset, 8 for its size, 4 for its flags and the path with its terminator, so "a"
    // takes 22.
    EXPECT_EQ(GetBlocksInfoSize({}) + GetDirectorySize({}), 24u);
    ArchiveStorageNode one;
    one.path = "a";
    EXPECT_EQ(GetDirectorySize({ one }), 4u + 22u);

    const uint8_t hash[16] = {};
    ArchiveBlockList blocks(2);
    // The fields are uncompressed size, compressed size and flags. The blocks unpack to 131072 +
    // 100 = 131172 bytes, and the nodes cover the same range, 131000 + 172; the second node starts
    // in the first block and ends in the second.
    blocks[0] = { 131072, 5000, 2 };
    blocks[1] = { 100, 100, 0x40 };
    ArchiveNodeList nodes(2);
    nodes[0] = { 0, 131000, 4, "CAB-1/level0" };
    nodes[1] = { 131000, 172, 1, "dir" };
    MemoryArchiveStream out;
    ASSERT_TRUE(WriteBlocksInfo(out, hash, blocks));
    ASSERT_TRUE(WriteDirectory(out, nodes));
    EXPECT_EQ(out.GetBuffer().size(), GetBlocksInfoSize(blocks) + GetDirectorySize(nodes));

    MemoryArchiveStream in(out.GetBuffer().data(), out.GetBuffer().size());
    uint8_t readHash[16];
    ArchiveBlockList readBlocks;
    ArchiveNodeList readNodes;
    ArchiveStorageHeader header;
    // ReadBlocksInfo leaves the stream at the directory, so the reads must follow the order of the
    // writes.
    ASSERT_EQ(ReadBlocksInfo(in, readHash, readBlocks), 0);
    ASSERT_EQ(ReadDirectory(in, header, readNodes), 0);
    ASSERT_EQ(readBlocks.size(), 2u);
    EXPECT_EQ(readBlocks[0].compressedSize, 5000u);
    EXPECT_EQ(readBlocks[1].IsStreamed(), true);
    ASSERT_EQ(readNodes.size(), 2u);
    EXPECT_EQ(readNodes[0].path, "CAB-1/level0");
    EXPECT_EQ(readNodes[1].offset, 131000);
    EXPECT_EQ(readNodes[1].flags, 1u);
}

TEST(ArchiveStorageFormat, CountsThatCannotFitAreShortData)
{
    // A block count of a billion in a 30-byte region, a node count of a
    // billion after it: both fail with 1 before anything is reserved.
    BigEndianBytes b;
    // After the hash and the count only 10 bytes are left.
    b.Zeros(16).U32(1000000000).Zeros(10);
    uint8_t hash[16];
    ArchiveBlockList blocks;
    MemoryArchiveStream in(b.bytes.data(), b.Size());
    EXPECT_EQ(ReadBlocksInfo(in, hash, blocks), 1);
    EXPECT_TRUE(blocks.empty());

    BigEndianBytes d;
    d.U32(1000000000).Zeros(40);
    MemoryArchiveStream dir(d.bytes.data(), d.Size());
    ArchiveNodeList nodes;
    ArchiveStorageHeader header;
    EXPECT_EQ(ReadDirectory(dir, header, nodes), 1);

    // A node with a negative size is not a place in any data stream.
    BigEndianBytes neg;
    // The node is complete, with offset 0 and size -1. More input could not mend it, hence -1 and
    // not 1.
    neg.U32(1).I64(0).I64(-1).U32(0).Str("x");
    MemoryArchiveStream negIn(neg.bytes.data(), neg.Size());
    EXPECT_EQ(ReadDirectory(negIn, header, nodes), -1);
}

TEST(ArchiveStorageFormat, LegacyHeaders)
{
    const std::vector<FixtureMember> members = { { "level0", { 9, 9 } }, { "x.resS", { 7 } } };
    for (uint32_t version : { 1u, 3u, 4u })
    {
        const std::vector<uint8_t> raw = MakeLegacyArchive(false, version, members);
        MemoryArchiveStream stream(raw.data(), raw.size());
        ArchiveStorageHeader header;
        ArchiveBlockList blocks;
        ArchiveNodeList nodes;
        ASSERT_EQ(header.ReadSignature(stream), 0);
        ASSERT_EQ(ReadLegacyArchive(stream, header, blocks, nodes), 0) << version;
        // Legacy data forms a single streamed block, flag 0x40, however many members it holds.
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].flags, 0x40);
        // Versions 3 and 4 carry the file size in the header; for version 1 it stays 0.
        EXPECT_EQ(header.m_FileSize, version >= 2 ? int64_t(raw.size()) : 0);
        ASSERT_EQ(nodes.size(), 2u);
        // level0 gets flag 4 and x.resS gets 0, in line with what IsSerializedFileName says of
        // such names.
        EXPECT_EQ(nodes[0].flags, 4u);
        EXPECT_EQ(nodes[1].flags, 0u);
        EXPECT_EQ(header.GetMetadataEnd(), header.m_LegacyHeaderSize);
    }

    const std::vector<uint8_t> web = MakeLegacyArchive(true, 3, members);
    MemoryArchiveStream webStream(web.data(), web.size());
    ArchiveStorageHeader header;
    ArchiveBlockList blocks;
    ASSERT_EQ(header.ReadSignature(webStream), 0);
    // Only the header is read: a web archive's directory sits inside the LZMA stream, out of reach
    // of a reader working on the raw bytes. The block flags are the 0x40 seen above plus 1 for
    // LZMA.
    ASSERT_EQ(ReadLegacyHeader(webStream, header, blocks), 0);
    EXPECT_EQ(blocks[0].flags, 0x41);

    const std::vector<uint8_t> limited = MakeLegacyArchive(false, 3, members, 2);
    MemoryArchiveStream limitedStream(limited.data(), limited.size());
    ArchiveStorageHeader limitedHeader;
    ASSERT_EQ(limitedHeader.ReadSignature(limitedStream), 0);
    EXPECT_EQ(ReadLegacyHeader(limitedStream, limitedHeader, blocks), 1);
}

TEST(ArchiveStorageFormat, OlderArchive)
{
    const std::vector<FixtureMember> members = { { "a", { 1, 2, 3 } }, { "b", { 4 } } };
    for (uint32_t version : { 5u, 4u })
    {
        const std::vector<uint8_t> bytes = MakeOlderArchive(members, version);
        MemoryArchiveStream stream(bytes.data(), bytes.size());
        ArchiveStorageHeader header;
        ArchiveBlockList blocks;
        ArchiveNodeList nodes;
        ASSERT_EQ(header.ReadSignature(stream), 0);
        const int result = ReadLegacyArchive(stream, header, blocks, nodes);
        // Version 4 still passes ReadSignature and is refused only when the archive itself is
        // read.
        if (version != 5)
        {
            EXPECT_EQ(result, -1);
            continue;
        }
        ASSERT_EQ(result, 0);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].uncompressedSize, 4u);
        EXPECT_EQ(nodes.size(), 2u);
        // The members' 3 + 1 = 4 bytes end the file, so the data starts 4 bytes before its end.
        EXPECT_EQ(header.GetDataOffset(), bytes.size() - 4);
        ArchiveNodeList none;
        // An older archive gets its nodes from ReadLegacyArchive; ReadDirectory refuses a header
        // of this kind.
        EXPECT_EQ(ReadDirectory(stream, header, none), -1);
    }
}

TEST(IsSerializedFileName, Extensions)
{
    struct Case { const char* path; bool serialized; };
    // Case counts: x.assets is serialized, x.ASSETS is not. A dot in a folder name is ignored, as
    // in dir.v2/level1, and a name with no extension, or with nothing after the dot, counts as
    // serialized.
    const Case cases[] = {
        { "level0", true }, { "x.assets", true }, { "y.sharedAssets", true }, { "x.resS", false },
        { "x.ASSETS", false }, { "dir.v2/level1", true }, { "a/b.assets", true }, { "trailing.", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSerializedFileName(c.path), c.serialized) << c.path;
}
