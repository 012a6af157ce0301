/*
 * Checks ArchiveStorageWriter by itself: how it cuts data into blocks, which kinds and nodes it
 * refuses, and what it logs on misuse. Calls run from Open through BeginBlock or
 * BeginStreamedBlock to AddData and then Finish, and both AddData and Finish fail when no block
 * was begun. Results are judged by the writer's block list and header, the captured log and the
 * raw file bytes, without reading the archive back through a reader.
 */
#include "tests/Archive/ArchiveTestSupport.h"

#include "Runtime/Archive/ArchiveStorageReader.h"

namespace
{
const char* const kBeginBlockMessage = "BeginBlock must be called before adding any data to the archive '%s'!";

std::string WithPath(const char* format, const std::string& path)
{
    char text[2048];
    snprintf(text, sizeof(text), format, path.c_str());
    return text;
}
} // namespace

using ArchiveStorageWriterTest = ArchiveTest;

TEST_F(ArchiveStorageWriterTest, ChunksBlocksAndStoresWhatDoesNotShrink)
{
    const std::string path = Path("chunks.tavix");
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false, false));
    ASSERT_TRUE(writer.BeginBlock(2, 1, 0x20000));
    const std::vector<uint8_t> data = MakeTestPattern(300000);
    // Given in uneven pieces: whole chunks and gathered ones must agree.
    ASSERT_TRUE(writer.AddData(data.data(), 1000));
    // The first 1000 bytes are too few for a chunk and wait. This call adds 130072 to complete the
    // first chunk, holds a second whole one of 131072, and leaves 37856 for the third block.
    ASSERT_TRUE(writer.AddData(data.data() + 1000, 299000));
    const std::vector<uint8_t> noise = MakeNoise(5000);
    // Beginning a block closes the one before, so the remaining 37856 bytes become a record of
    // their own and are not joined with the noise.
    ASSERT_TRUE(writer.BeginBlock(2, 1, 0x20000));
    ASSERT_TRUE(writer.AddData(noise.data(), noise.size()));
    uint32_t crc = 0;
    ASSERT_TRUE(writer.Finish(&crc));

    const ArchiveBlockList& blocks = writer.GetBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].uncompressedSize, 131072u);
    EXPECT_EQ(blocks[1].uncompressedSize, 131072u);
    EXPECT_EQ(blocks[2].uncompressedSize, 37856u);
    EXPECT_EQ(blocks[0].GetCompressionType(), 2u);
    EXPECT_LT(blocks[0].compressedSize, 131072u);
    // Incompressible: stored with kind 0 although the block was begun with LZ4.
    EXPECT_EQ(blocks[3].flags, 0u);
    EXPECT_EQ(blocks[3].compressedSize, 5000u);
    EXPECT_EQ(writer.GetHeader().m_Flags, 0xC0u);

    uLong expected = crc32(0L, Z_NULL, 0);
    // Feeding both buffers in turn gives the CRC of their concatenation: the writer's checksum
    // covers the data as given, not as compressed, and ignores block borders.
    expected = crc32(expected, data.data(), static_cast<uInt>(data.size()));
    expected = crc32(expected, noise.data(), static_cast<uInt>(noise.size()));
    EXPECT_EQ(crc, static_cast<uint32_t>(expected));
    EXPECT_EQ(ReadWholeFile(path).size(), static_cast<size_t>(writer.GetHeader().m_FileSize));
}

TEST_F(ArchiveStorageWriterTest, BlockKindsAndEmptyStreamedBlock)
{
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(Path("kinds.tavix").c_str(), false, false));
    EXPECT_FALSE(writer.BeginBlock(1, 1, 0x20000));
    EXPECT_FALSE(writer.BeginBlock(3, 1, 0x20000));
    EXPECT_FALSE(writer.BeginStreamedBlock(2, 1)); // LZ4 has no stream encoder
    EXPECT_TRUE(writer.BeginBlock(0, 1, 0x20000));
    EXPECT_TRUE(writer.BeginStreamedBlock(0, 1));
    EXPECT_TRUE(writer.BeginStreamedBlock(0, 1));
    const uint8_t bytes[3] = { 1, 2, 3 };
    ASSERT_TRUE(writer.AddData(bytes, 3));
    uint32_t crc;
    ASSERT_TRUE(writer.Finish(&crc));
    // The empty chunked and the empty streamed block left no record.
    ASSERT_EQ(writer.GetBlocks().size(), 1u);
    // 0x40 marks a streamed block and the low bits hold kind 0; a chunked block of kind 0 would
    // have flags 0.
    EXPECT_EQ(writer.GetBlocks()[0].flags, 0x40);
    EXPECT_EQ(writer.GetBlocks()[0].uncompressedSize, 3u);
}

TEST_F(ArchiveStorageWriterTest, NodesMustBeUniqueAndDisjoint)
{
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(Path("nodes.tavix").c_str(), false, false));
    EXPECT_TRUE(writer.AddNode("a", 0, 0, 100));
    EXPECT_TRUE(writer.AddNode("b", 0, 100, 100));
    // The range 50 to 59 lies within a's 0 to 99. Node b was accepted because it starts at 100,
    // just where a ends: ranges may touch.
    EXPECT_FALSE(writer.AddNode("c", 0, 50, 10));
    EXPECT_TRUE(LogCapture::Contains("Node 'c' overlaps with existing node 'a' in the archive"));
    EXPECT_FALSE(writer.AddNode("a", 0, 500, 10));
    EXPECT_TRUE(LogCapture::Contains("Node 'a' already exists in the archive"));
    // The refused name stays taken.
    EXPECT_FALSE(writer.AddNode("c", 0, 300, 10));
}

TEST_F(ArchiveStorageWriterTest, MessagesOfMisuse)
{
    const std::string path = Path("misuse.tavix");
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false, false));
    const uint8_t byte = 1;
    EXPECT_FALSE(writer.AddData(&byte, 1));
    EXPECT_TRUE(LogCapture::Contains(WithPath(kBeginBlockMessage, path)));
    LogCapture::Clear();
    uint32_t crc;
    EXPECT_FALSE(writer.Finish(&crc));
    const std::vector<std::string> messages = LogCapture::Messages();
    // Finish first logs the same message as AddData and then its own. The log was cleared before
    // the call, so the exact count and order can be checked.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], WithPath(kBeginBlockMessage, path));
    EXPECT_EQ(messages[1], WithPath("Unable to process final block of to archive file: '%s'", path));

    ArchiveStorageWriter badBlock;
    ASSERT_TRUE(badBlock.Open(Path("zero.tavix").c_str(), false, false));
    // A chunk size of zero is refused even though kind 0 itself is valid.
    EXPECT_FALSE(badBlock.BeginBlock(0, 1, 0));

    ArchiveStorageWriter unopenable;
    const std::string nowhere = Path("missing/dir/x.tavix");
    EXPECT_FALSE(unopenable.Open(nowhere.c_str(), false, false));
    EXPECT_TRUE(LogCapture::Contains(WithPath("Unable to open archive file for writing: '%s'", nowhere)));
}

TEST_F(ArchiveStorageWriterTest, HeaderFirstLayoutRemovesItsTemporaryFile)
{
    const std::string path = Path("first.tavix");
    ArchiveLayout layout;
    layout.infoAfterHeader = true;
    WriteArchive(path, SampleMembers(), layout);
    // Blocks info placed ahead of the data depends on block sizes known only after compression.
    // The name checked is the output path plus ".tmp", and that file must not outlast Finish.
    EXPECT_FALSE(IsFileCreated((path + ".tmp").c_str()));
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    ASSERT_GT(bytes.size(), 46u);
    // The blocks info follows the 46-byte header: its hash is 16 zero bytes.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 46, bytes.begin() + 62), std::vector<uint8_t>(16, 0));
}
