/*
 * Parses and writes the byte layout of archive headers, block tables and directories on top of an
 * ArchiveStream. ReadSignature comes first, because the kind it stores decides which parser
 * accepts the header: Read for the current layout, ReadLegacyHeader for the web and raw ones,
 * ReadLegacyArchive for raw and older ones. For the current layout, ReadBlocksInfo and
 * ReadDirectory then fill the lists, and the offset getters turn the parsed header into file
 * positions. All of them move the stream they are given, so the order of calls is part of the
 * contract. The small read and write helpers treat a short transfer as failure, which the parsers
 * mostly report as 1. Record sizes, readers, writers and size functions describe the same bytes
 * and must change together.
 */
#include "Runtime/Archive/ArchiveStorageFormat.h"

#include <cstring>

#include "Runtime/Archive/ArchiveStream.h"

// The extern declarations in the header give these const pointers external linkage; without that
// include they would be private to this file.
const char* const kArchiveSignatureCurrent = "TavixFS";
const char* const kArchiveSignatureWeb = "TavixWeb";
const char* const kArchiveSignatureRaw = "TavixRaw";
const char* const kArchiveSignatureOlder = "TavixArchive";

namespace
{
// Bytes of the smallest record of each kind, for count checks.
constexpr uint64_t kBlockRecordSize = 10;
// Offset, size, flags and the terminator of an empty path, 21 bytes in all. It is a lower bound,
// so a count that passes the check can still run out of data later.
constexpr uint64_t kMinNodeRecordSize = 8 + 8 + 4 + 1;
constexpr uint64_t kMinLegacyNodeRecordSize = 1 + 4 + 4;
constexpr uint64_t kLegacySizePairSize = 8;
// One entry of the uncompressed bounds (8) plus one record of compressed bound, kind and streamed
// word (8 + 4 + 4). Both tables have the same number of entries, so one check covers them.
constexpr uint64_t kOlderBoundsRecordSize = 8 + 16;

bool ReadBytes(ArchiveStream& stream, void* dest, uint64_t size)
{
    uint64_t got = 0;
    // Success of the stream call is not enough: a read that delivers fewer bytes also counts as
    // failure, so no caller goes on with a partly filled buffer.
    return stream.Read(size, dest, &got) && got == size;
}

bool WriteBytes(ArchiveStream& stream, const void* src, uint64_t size)
{
    uint64_t put = 0;
    return stream.Write(size, src, &put) && put == size;
}

bool ReadU16(ArchiveStream& stream, uint16_t& value)
{
    uint8_t b[2];
    if (!ReadBytes(stream, b, 2))
        return false;
    value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool ReadU32(ArchiveStream& stream, uint32_t& value)
{
    uint8_t b[4];
    if (!ReadBytes(stream, b, 4))
        return false;
    // The casts come before the shifts because a plain byte is promoted to int, and a top byte of
    // 0x80 or more shifted by 24 would reach the sign bit.
    value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return true;
}

bool ReadI64(ArchiveStream& stream, int64_t& value)
{
    uint8_t b[8];
    if (!ReadBytes(stream, b, 8))
        return false;
    // Built up in an unsigned value, so shifting high bits is well defined; the cast at the end
    // restores the sign. Eight 0xFF bytes become -1, which callers must reject where a size or
    // offset is expected.
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    value = static_cast<int64_t>(v);
    return true;
}

bool WriteU16(ArchiveStream& stream, uint16_t value)
{
    const uint8_t b[2] = { uint8_t(value >> 8), uint8_t(value) };
    return WriteBytes(stream, b, 2);
}

bool WriteU32(ArchiveStream& stream, uint32_t value)
{
    const uint8_t b[4] = { uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value) };
    return WriteBytes(stream, b, 4);
}

bool WriteI64(ArchiveStream& stream, int64_t value)
{
    uint8_t b[8];
    const uint64_t v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(v >> (56 - 8 * i));
    return WriteBytes(stream, b, 8);
}

// Reads up to the zero byte. Without a limit the string may run to the end
// of the data; with one, a longer text stops there (and is then no match).
bool ReadString(ArchiveStream& stream, std::string& out, uint64_t limit = UINT64_MAX)
{
    out.clear();
    for (uint64_t i = 0; i < limit; ++i)
    {
        char c;
        if (!ReadBytes(stream, &c, 1))
            return false;
        if (c == '\0')
            return true;
        out.push_back(c);
    }
    return true;
}

bool WriteString(ArchiveStream& stream, const std::string& text)
{
    // The extra byte is the terminator c_str() guarantees; ReadString depends on it to find the
    // end.
    return WriteBytes(stream, text.c_str(), text.size() + 1);
}

uint64_t Remaining(ArchiveStream& stream)
{
    const uint64_t size = stream.Size();
    const uint64_t pos = stream.Position();
    // A position beyond the end gives 0. Plain subtraction would wrap to a huge number and let
    // every count check pass.
    return pos < size ? size - pos : 0;
}

// True when count records of at least recordSize bytes fit in what remains.
bool CountFits(ArchiveStream& stream, uint64_t count, uint64_t recordSize)
{
    // Dividing rather than multiplying keeps a huge count from wrapping. With 100 bytes left and
    // 21-byte records, 4 fits and 5 does not.
    return count <= Remaining(stream) / recordSize;
}

int ReadCurrentNodes(ArchiveStream& stream, ArchiveNodeList& nodes)
{
    uint32_t count;
    if (!ReadU32(stream, count))
        return 1;
    // Must come before the resize: the count is taken straight from the input, and four bytes
    // could otherwise request memory for billions of nodes.
    if (!CountFits(stream, count, kMinNodeRecordSize))
        return 1;
    nodes.clear();
    nodes.resize(count);
    for (ArchiveStorageNode& node : nodes)
    {
        if (!ReadI64(stream, node.offset) || !ReadI64(stream, node.size) || !ReadU32(stream, node.flags) ||
            !ReadString(stream, node.path))
        {
            // The list is emptied on failure, so a caller never sees some nodes filled in and the
            // rest left at their defaults.
            nodes.clear();
            return 1;
        }
        // A negative range, or one that wraps, is no place in any data stream.
        if (node.offset < 0 || node.size < 0 || node.offset > INT64_MAX - node.size)
        {
            nodes.clear();
            return -1;
        }
    }
    return 0;
}

int ReadLegacyNodes(ArchiveStream& stream, ArchiveNodeList& nodes)
{
    uint32_t count;
    if (!ReadU32(stream, count))
        return 1;
    if (!CountFits(stream, count, kMinLegacyNodeRecordSize))
        return 1;
    nodes.clear();
    nodes.resize(count);
    for (ArchiveStorageNode& node : nodes)
    {
        uint32_t offset, size;
        if (!ReadString(stream, node.path) || !ReadU32(stream, offset) || !ReadU32(stream, size))
        {
            nodes.clear();
            return 1;
        }
        // The fields are unsigned 32-bit values widened to 64 bits, so they cannot be negative and
        // their sum cannot wrap. That is why the range check of ReadCurrentNodes is not needed
        // here.
        node.offset = offset;
        node.size = size;
        // Legacy records hold no flags, so the flag is derived from the file name.
        node.flags = IsSerializedFileName(node.path.c_str()) ? uint32_t(kArchiveNodeSerializedFile) : 0u;
    }
    return 0;
}

int ReadOlderArchive(ArchiveStream& stream, ArchiveStorageHeader& header, ArchiveBlockList& blocks, ArchiveNodeList& nodes)
{
    // The stream must stand right after the signature. The value read here is an absolute file
    // position, while the directory offset read further down is relative to it.
    int64_t headerOffset;
    if (!ReadI64(stream, headerOffset))
        return 1;
    if (headerOffset < 0 || !stream.Seek(headerOffset, kArchiveSeekBegin))
        return 1;
    if (!ReadU32(stream, header.m_FormatVersion))
        return 1;
    if (header.m_FormatVersion != 5)
        return -1;
    uint8_t hash[kArchiveHashSize];
    uint32_t ignored, directoryOffset, dataOffset;
    if (!ReadString(stream, header.m_PlayerVersion) || !ReadString(stream, header.m_EngineRevision) ||
        !ReadBytes(stream, hash, sizeof(hash)) || !ReadU32(stream, ignored) || !ReadU32(stream, ignored) ||
        !ReadU32(stream, directoryOffset))
        return 1;
    if (!stream.Seek(headerOffset + directoryOffset, kArchiveSeekBegin))
        return 1;
    if (!ReadU32(stream, dataOffset))
        return 1;
    header.m_OlderDataOffset = dataOffset;
    // The node list has the same record layout as in current archives, so its range checks apply
    // here too. The stream is left at the block count that follows it.
    const int result = ReadCurrentNodes(stream, nodes);
    if (result != 0)
        return result;

    uint32_t count;
    if (!ReadU32(stream, count))
        return 1;
    blocks.clear();
    if (count == 0)
        return 0;
    // Both tables hold count + 1 entries, since n blocks have n + 1 bounds. The sum is done in 64
    // bits so that a count of 0xFFFFFFFF does not wrap to 0 and pass.
    if (!CountFits(stream, uint64_t(count) + 1, kOlderBoundsRecordSize))
        return 1;
    std::vector<int64_t> uncompressed(uint64_t(count) + 1);
    for (int64_t& bound : uncompressed)
        if (!ReadI64(stream, bound))
            return 1;
    blocks.resize(count);
    int64_t previous = 0;
    // Entry i closes block i - 1 and opens block i, so sizes are differences of neighbours. With
    // count 2, uncompressed bounds 0, 100, 250 and compressed bounds 0, 40, 90, the blocks get 40
    // and 50 compressed bytes for 100 and 150 uncompressed.
    for (uint32_t i = 0; i <= count; ++i)
    {
        int64_t bound;
        uint32_t kind, streamed;
        if (!ReadI64(stream, bound) || !ReadU32(stream, kind) || !ReadU32(stream, streamed))
        {
            blocks.clear();
            return 1;
        }
        if (i > 0)
        {
            // Bounds must rise (checked before subtracting: they are
            // untrusted 64-bit values), and each block's sizes are 32-bit
            // in every other variant.
            if (bound < previous || uncompressed[i] < uncompressed[i - 1] || previous < 0 || uncompressed[i - 1] < 0 ||
                uint64_t(bound) - uint64_t(previous) > UINT32_MAX ||
                uint64_t(uncompressed[i]) - uint64_t(uncompressed[i - 1]) > UINT32_MAX)
            {
                blocks.clear();
                return -1;
            }
            blocks[i - 1].compressedSize = static_cast<uint32_t>(uint64_t(bound) - uint64_t(previous));
            blocks[i - 1].uncompressedSize = static_cast<uint32_t>(uint64_t(uncompressed[i]) - uint64_t(uncompressed[i - 1]));
        }
        // The last entry only closes the final block; its kind and streamed words are read to
        // advance the stream but dropped, as there is no block at index count. A kind of 3 with
        // the streamed bit set gives flags 0x43.
        if (i < count)
            blocks[i].flags = static_cast<uint16_t>((kind & kArchiveBlockCompressionTypeMask) | ((streamed & 1) ? kArchiveBlockStreamed : 0));
        previous = bound;
    }
    return 0;
}
} // namespace

ArchiveStorageHeader::ArchiveStorageHeader()
    : m_Signature(kArchiveSignatureCurrent)
    , m_FormatVersion(kArchiveCurrentFormatVersion)
    , m_PlayerVersion("5.x.x")
    , m_EngineRevision("5.3.2p4")
    , m_FileSize(0)
    , m_CompressedBlocksInfoSize(0)
    , m_UncompressedBlocksInfoSize(0)
    , m_Flags(0)
    , m_Kind(kArchiveKindCurrent)
    , m_LegacyHeaderSize(0)
    , m_OlderDataOffset(0)
{
}

// The flag is combined with those already set. Call this before relying on GetHeaderSize or an
// offset, since the flag changes the result.
void ArchiveStorageHeader::SetWebCompatible()
{
    m_Signature = kArchiveSignatureWeb;
    m_Flags |= kArchiveOldWebPluginCompatibility;
}

int ArchiveStorageHeader::ReadSignature(ArchiveStream& stream)
{
    std::string signature;
    ReadString(stream, signature, kArchiveLongestSignatureSize);
    // Reset before matching, so a failed call does not leave the kind of an earlier one, and the
    // kind-checked parsers refuse the header.
    m_Kind = kArchiveKindUnknown;
    if (signature == kArchiveSignatureCurrent)
    {
        m_Signature = signature;
        m_Kind = kArchiveKindCurrent;
        return 0;
    }
    if (signature == kArchiveSignatureWeb)
    {
        const uint64_t afterSignature = stream.Position();
        uint32_t version;
        if (!ReadU32(stream, version))
            return 1;
        // The version was only peeked at to tell the two web variants apart. Both header parsers
        // read it again as their first field, so the position must go back to just after the
        // signature.
        if (!stream.Seek(static_cast<int64_t>(afterSignature), kArchiveSeekBegin))
            return 1;
        m_Signature = signature;
        m_Kind = version == kArchiveCurrentFormatVersion ? kArchiveKindCurrent : kArchiveKindLegacyWeb;
        if (m_Kind == kArchiveKindCurrent)
            m_Flags |= kArchiveOldWebPluginCompatibility;
        return 0;
    }
    if (signature == kArchiveSignatureRaw)
    {
        m_Signature = signature;
        m_Kind = kArchiveKindLegacyRaw;
        return 0;
    }
    if (signature == kArchiveSignatureOlder)
    {
        m_Signature = signature;
        m_Kind = kArchiveKindOlder;
        return 0;
    }
    return -1;
}

int ArchiveStorageHeader::Read(ArchiveStream& stream)
{
    if (m_Kind != kArchiveKindCurrent)
        return -1;
    // Taken from the signature because m_Flags is about to be overwritten by the stored value,
    // losing the bit ReadSignature set.
    const bool web = m_Signature == kArchiveSignatureWeb;
    if (!ReadU32(stream, m_FormatVersion))
        return 1;
    if (m_FormatVersion > kArchiveCurrentFormatVersion)
        return -1;
    if (!ReadString(stream, m_PlayerVersion) || !ReadString(stream, m_EngineRevision) || !ReadI64(stream, m_FileSize) ||
        !ReadU32(stream, m_CompressedBlocksInfoSize) || !ReadU32(stream, m_UncompressedBlocksInfoSize))
        return 1;
    // The stored table may be at most as large as its unpacked form; equal sizes are accepted.
    if (m_CompressedBlocksInfoSize > m_UncompressedBlocksInfoSize)
        return -1;
    if (!ReadU32(stream, m_Flags))
        return 1;
    if (m_Flags > kArchiveMaxHeaderFlags || m_FileSize < 0)
        return -1;
    // The web signature is the flag: keep the two in agreement so that the
    // header size matches what the writer reserved.
    if (web)
        m_Flags |= kArchiveOldWebPluginCompatibility;
    return 0;
}

// Field order must match Read. The sizes and flags have fixed widths, so writing the header again
// with other numbers takes the same number of bytes as long as the strings stay the same. A
// failure midway leaves the fields already written in the stream.
bool ArchiveStorageHeader::Write(ArchiveStream& stream) const
{
    return WriteString(stream, m_Signature) && WriteU32(stream, m_FormatVersion) && WriteString(stream, m_PlayerVersion) &&
           WriteString(stream, m_EngineRevision) && WriteI64(stream, m_FileSize) && WriteU32(stream, m_CompressedBlocksInfoSize) &&
           WriteU32(stream, m_UncompressedBlocksInfoSize) && WriteU32(stream, m_Flags);
}

uint64_t ArchiveStorageHeader::GetHeaderSize() const
{
    const uint64_t versions = m_PlayerVersion.size() + m_EngineRevision.size();
    if (m_Flags & kArchiveOldWebPluginCompatibility)
        return versions + 36;
    // The 27 bytes are three string terminators, the version (4), the file size (8), two table
    // sizes (4 each) and the flags (4). The default header takes 7 + 12 + 27 = 46 bytes.
    return m_Signature.size() + versions + 27;
}

int64_t ArchiveStorageHeader::GetBlocksInfoOffset() const
{
    if (m_Flags & kArchiveBlocksInfoAtTheEnd)
    {
        // With the table at the end its position is counted back from the file size, so a size of
        // 0 gives no position and -1 reports that.
        if (m_FileSize == 0)
            return -1;
        return m_FileSize - static_cast<int64_t>(m_CompressedBlocksInfoSize);
    }
    return static_cast<int64_t>(GetHeaderSize());
}

uint64_t ArchiveStorageHeader::GetMetadataEnd() const
{
    switch (m_Kind)
    {
        case kArchiveKindLegacyWeb:
        case kArchiveKindLegacyRaw:
            return m_LegacyHeaderSize;
        case kArchiveKindCurrent:
        {
            const int64_t offset = GetBlocksInfoOffset();
            // A negative offset must be caught before the cast below, which would turn it into a
            // huge number. The caller gets 0, meaning no end can be given.
            if (offset < 0)
                return 0;
            // With the table at the end this equals the file size, so the whole file has to be
            // present before the blocks are known.
            return static_cast<uint64_t>(offset) + m_CompressedBlocksInfoSize;
        }
        default:
            return 0;
    }
}

uint64_t ArchiveStorageHeader::GetDataOffset() const
{
    switch (m_Kind)
    {
        case kArchiveKindLegacyWeb:
        case kArchiveKindLegacyRaw:
            return m_LegacyHeaderSize;
        case kArchiveKindOlder:
            return m_OlderDataOffset;
        default:
            // With the table at the end, data follows the header directly; otherwise it follows
            // the table. For a 46-byte header and a 100-byte table the data starts at 46 or 146.
            if (m_Flags & kArchiveBlocksInfoAtTheEnd)
                return GetHeaderSize();
            return GetHeaderSize() + m_CompressedBlocksInfoSize;
    }
}

int ReadLegacyHeader(ArchiveStream& stream, ArchiveStorageHeader& header, ArchiveBlockList& blocks)
{
    if (header.m_Kind != kArchiveKindLegacyWeb && header.m_Kind != kArchiveKindLegacyRaw)
        return -1;
    uint32_t ignored, headerSize, limit, pairCount;
    if (!ReadU32(stream, header.m_FormatVersion) || !ReadString(stream, header.m_PlayerVersion) ||
        !ReadString(stream, header.m_EngineRevision))
        return 1;
    // The hash and checksum exist from version 4 on. They are read only to move past them;
    // skipping this would shift every later field by 20 bytes.
    if (header.m_FormatVersion >= 4)
    {
        uint8_t hash[kArchiveHashSize];
        uint32_t checksum;
        if (!ReadBytes(stream, hash, sizeof(hash)) || !ReadU32(stream, checksum))
            return 1;
    }
    if (!ReadU32(stream, ignored) || !ReadU32(stream, headerSize) || !ReadU32(stream, limit) || !ReadU32(stream, pairCount))
        return 1;
    if (limit > pairCount)
        return 1;
    if (!CountFits(stream, pairCount, kLegacySizePairSize))
        return 1;
    uint32_t compressedEnd = 0, uncompressedEnd = 0;
    // Each pair overwrites the one before, so only the last survives. Pairs (100, 300) and (250,
    // 700) yield a single block of 250 compressed and 700 uncompressed bytes. With no pairs both
    // sizes stay 0 and a block is still produced.
    for (uint32_t i = 0; i < pairCount; ++i)
        if (!ReadU32(stream, compressedEnd) || !ReadU32(stream, uncompressedEnd))
            return 1;
    uint32_t fileSize = 0;
    if (header.m_FormatVersion >= 2 && !ReadU32(stream, fileSize))
        return 1;
    if (header.m_FormatVersion >= 3 && !ReadU32(stream, ignored))
        return 1;

    // Sizes, flags and the block list are stored only after every read has succeeded, so a result
    // of 1 leaves them untouched. The version number and strings above are already overwritten by
    // then.
    header.m_LegacyHeaderSize = headerSize;
    header.m_FileSize = fileSize;
    header.m_Flags = 0;
    header.m_CompressedBlocksInfoSize = 0;
    header.m_UncompressedBlocksInfoSize = 0;
    ArchiveStorageBlock block;
    block.compressedSize = compressedEnd;
    block.uncompressedSize = uncompressedEnd;
    block.flags = static_cast<uint16_t>(kArchiveBlockStreamed |
                                        (header.m_Kind == kArchiveKindLegacyWeb ? 1 /* LZMA */ : 0 /* none */));
    blocks.clear();
    blocks.push_back(block);
    return 0;
}

int ReadLegacyArchive(ArchiveStream& stream, ArchiveStorageHeader& header, ArchiveBlockList& blocks, ArchiveNodeList& nodes)
{
    if (header.m_Kind == kArchiveKindOlder)
        return ReadOlderArchive(stream, header, blocks, nodes);
    // The legacy web kind is refused because its directory lies inside the compressed stream and
    // cannot be read from the file directly; ReadDirectory accepts that kind on decoded data.
    if (header.m_Kind != kArchiveKindLegacyRaw)
        return -1;
    const int result = ReadLegacyHeader(stream, header, blocks);
    if (result != 0)
        return result;
    // The directory starts where the header-size field says, which need not be where header
    // parsing stopped.
    if (!stream.Seek(header.m_LegacyHeaderSize, kArchiveSeekBegin))
        return 1;
    return ReadLegacyNodes(stream, nodes);
}

int ReadBlocksInfo(ArchiveStream& stream, uint8_t hash[kArchiveHashSize], ArchiveBlockList& blocks)
{
    uint32_t count;
    // The hash is handed to the caller as read; nothing here compares it with anything.
    if (!ReadBytes(stream, hash, kArchiveHashSize) || !ReadU32(stream, count))
        return 1;
    if (!CountFits(stream, count, kBlockRecordSize))
        return 1;
    blocks.clear();
    blocks.resize(count);
    for (ArchiveStorageBlock& block : blocks)
    {
        // The uncompressed size comes first in the file, the reverse of the older layout's block
        // calculation order, and WriteBlocksInfo must keep the same order.
        if (!ReadU32(stream, block.uncompressedSize) || !ReadU32(stream, block.compressedSize) || !ReadU16(stream, block.flags))
        {
            blocks.clear();
            return 1;
        }
    }
    return 0;
}

bool WriteBlocksInfo(ArchiveStream& stream, const uint8_t hash[kArchiveHashSize], const ArchiveBlockList& blocks)
{
    if (!WriteBytes(stream, hash, kArchiveHashSize) || !WriteU32(stream, static_cast<uint32_t>(blocks.size())))
        return false;
    for (const ArchiveStorageBlock& block : blocks)
        if (!WriteU32(stream, block.uncompressedSize) || !WriteU32(stream, block.compressedSize) || !WriteU16(stream, block.flags))
            return false;
    return true;
}

int ReadDirectory(ArchiveStream& stream, const ArchiveStorageHeader& header, ArchiveNodeList& nodes)
{
    switch (header.m_Kind)
    {
        case kArchiveKindCurrent: return ReadCurrentNodes(stream, nodes);
        case kArchiveKindLegacyWeb:
        case kArchiveKindLegacyRaw: return ReadLegacyNodes(stream, nodes);
        default: return -1;
    }
}

bool WriteDirectory(ArchiveStream& stream, const ArchiveNodeList& nodes)
{
    if (!WriteU32(stream, static_cast<uint32_t>(nodes.size())))
        return false;
    for (const ArchiveStorageNode& node : nodes)
        if (!WriteI64(stream, node.offset) || !WriteI64(stream, node.size) || !WriteU32(stream, node.flags) ||
            !WriteString(stream, node.path))
            return false;
    return true;
}

uint64_t GetBlocksInfoSize(const ArchiveBlockList& blocks)
{
    // The 20 bytes are the 16-byte hash and the 4-byte count, so three blocks take 50 bytes. This
    // has to equal what WriteBlocksInfo emits.
    return 20 + kBlockRecordSize * blocks.size();
}

uint64_t GetDirectorySize(const ArchiveNodeList& nodes)
{
    uint64_t size = 4;
    // 21 is the fixed part of a node record including the path's terminator. One node with a
    // 10-character path gives 4 + 31 = 35 bytes.
    for (const ArchiveStorageNode& node : nodes)
        size += node.path.size() + 21;
    return size;
}

// Moves the stream past what it read and does not restore the position, so seek back before
// calling ReadSignature. The web signature is accepted without looking at the version behind it.
bool IsArchiveFile(ArchiveStream& stream)
{
    std::string signature;
    ReadString(stream, signature, kArchiveLongestSignatureSize);
    return signature == kArchiveSignatureCurrent || signature == kArchiveSignatureWeb ||
           signature == kArchiveSignatureRaw || signature == kArchiveSignatureOlder;
}

bool IsSerializedFileName(const char* path)
{
    if (path == nullptr)
        return false;
    const char* slash = strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    // The dot is searched for only after the last slash, so a dot in a folder name does not count:
    // "data.v1/level0" has an empty extension and gives true, while "level0.bin" gives false. A
    // name ending in a dot also counts as having an empty extension.
    const char* dot = strrchr(name, '.');
    const char* extension = dot != nullptr ? dot + 1 : "";
    return strcmp(extension, "") == 0 || strcmp(extension, "assets") == 0 || strcmp(extension, "sharedAssets") == 0;
}
