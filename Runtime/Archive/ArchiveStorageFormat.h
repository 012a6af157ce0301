#pragma once
// The archive storage format: one file holding named nodes whose bytes are
// stored in a sequence of blocks, each compressed on its own. This header is
// the one definition of the byte layout shared by the reader, the writer and
// the converter. All integers are big-endian; strings are zero-terminated
// ASCII; no field is aligned.
//
// Signatures:
//   "TavixFS"                current archive, format versions 0-6 (writes 6)
//   "TavixWeb" + version 6   current archive under the web-compatible signature
//   "TavixWeb" + other       legacy web archive: one LZMA stream (directory + data)
//   "TavixRaw"               legacy raw archive: as the web one, uncompressed
//   "TavixArchive"           older archive, format version 5 only
//
// Current layout: [header][blocks info][data] or, with flag 0x80,
// [header][data][blocks info]. Blocks info = 16-byte hash, u32 block count,
// block records {u32 uncompressed, u32 compressed, u16 flags}, then with flag
// 0x40 the directory: u32 node count, node records {i64 offset, i64 size,
// u32 flags, path}.
//
// Three-way results: 0 success, 1 the data ended early (more may make it
// succeed), -1 not a supported archive. Every count is checked against the
// bytes that remain before anything is reserved for its records.
// Nothing here logs or keeps state: any thread may call it on its own stream.

#include <cstdint>
#include <string>
#include <vector>

class ArchiveStream;

enum ArchiveStorageHeaderFlags : uint32_t
{
    kArchiveCompressionTypeMask = 0x3F,
    kArchiveBlocksAndDirectoryInfoCombined = 0x40,
    kArchiveBlocksInfoAtTheEnd = 0x80,
    kArchiveOldWebPluginCompatibility = 0x100,
    kArchiveMaxHeaderFlags = 0x1FF,
};

enum ArchiveStorageBlockFlags : uint16_t
{
    kArchiveBlockCompressionTypeMask = 0x3F,
    kArchiveBlockStreamed = 0x40,
};

enum ArchiveStorageNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 1,
    kArchiveNodeSerializedFile = 4,
};

// Which of the variants a header was read from.
enum ArchiveStorageKind : int32_t
{
    kArchiveKindUnknown = 0,
    kArchiveKindCurrent,    // "TavixFS", or "TavixWeb" version 6
    kArchiveKindLegacyWeb,  // "TavixWeb", other versions
    kArchiveKindLegacyRaw,  // "TavixRaw"
    kArchiveKindOlder,      // "TavixArchive"
};

constexpr uint32_t kArchiveCurrentFormatVersion = 6;
constexpr uint32_t kArchiveHashSize = 16;
// Longest signature with its terminator ("TavixArchive").
constexpr uint32_t kArchiveLongestSignatureSize = 13;

extern const char* const kArchiveSignatureCurrent;   // "TavixFS"
extern const char* const kArchiveSignatureWeb;       // "TavixWeb"
extern const char* const kArchiveSignatureRaw;       // "TavixRaw"
extern const char* const kArchiveSignatureOlder;     // "TavixArchive"

struct ArchiveStorageBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;

    uint32_t GetCompressionType() const { return flags & kArchiveBlockCompressionTypeMask; }
    bool IsStreamed() const { return (flags & kArchiveBlockStreamed) != 0; }
};

struct ArchiveStorageNode
{
    int64_t offset = 0;
    int64_t size = 0;
    uint32_t flags = 0;
    std::string path;
};

using ArchiveBlockList = std::vector<ArchiveStorageBlock>;
using ArchiveNodeList = std::vector<ArchiveStorageNode>;

class ArchiveStorageHeader
{
public:
    // "TavixFS", format 6, "5.x.x", "5.3.2p4", sizes 0, flags 0.
    ArchiveStorageHeader();

    // "TavixWeb" and flag 0x100.
    void SetWebCompatible();

    // Recognises the signature at the stream position and sets the kind.
    // Leaves the stream right after the signature. Three-way result.
    int ReadSignature(ArchiveStream& stream);
    // Parses the current header after the signature. Three-way result.
    int Read(ArchiveStream& stream);
    // Writes the eight header fields; false when a write falls short.
    bool Write(ArchiveStream& stream) const;

    // Signature + versions + 27; with flag 0x100, versions + 36.
    uint64_t GetHeaderSize() const;
    // Current archive: header size, or file size - compressed blocks-info
    // size with flag 0x80 (-1 when the file size is 0).
    int64_t GetBlocksInfoOffset() const;
    // Bytes that must be present before blocks and directory are known.
    uint64_t GetMetadataEnd() const;
    // File offset of the data stream.
    uint64_t GetDataOffset() const;

    uint32_t GetCompressionType() const { return m_Flags & kArchiveCompressionTypeMask; }

    std::string m_Signature;
    uint32_t m_FormatVersion;
    std::string m_PlayerVersion;
    std::string m_EngineRevision;
    int64_t m_FileSize;
    uint32_t m_CompressedBlocksInfoSize;
    uint32_t m_UncompressedBlocksInfoSize;
    uint32_t m_Flags;

    ArchiveStorageKind m_Kind;
    // Legacy web and raw archives: the header-size field (data start).
    uint32_t m_LegacyHeaderSize;
    // Older archive: file offset of the data stream.
    uint64_t m_OlderDataOffset;
};

// Legacy web or raw header after the signature; derives the single streamed
// block (LZMA for web, none for raw). Three-way result.
int ReadLegacyHeader(ArchiveStream& stream, ArchiveStorageHeader& header, ArchiveBlockList& blocks);
// A legacy raw archive (header, then the directory at the data start) or an
// older archive, completely. Three-way result.
int ReadLegacyArchive(ArchiveStream& stream, ArchiveStorageHeader& header, ArchiveBlockList& blocks, ArchiveNodeList& nodes);

int ReadBlocksInfo(ArchiveStream& stream, uint8_t hash[kArchiveHashSize], ArchiveBlockList& blocks);
bool WriteBlocksInfo(ArchiveStream& stream, const uint8_t hash[kArchiveHashSize], const ArchiveBlockList& blocks);
// Current directory, or for legacy web and raw archives the legacy one;
// an older archive gives -1.
int ReadDirectory(ArchiveStream& stream, const ArchiveStorageHeader& header, ArchiveNodeList& nodes);
bool WriteDirectory(ArchiveStream& stream, const ArchiveNodeList& nodes);

// 20 + 10 x blocks.
uint64_t GetBlocksInfoSize(const ArchiveBlockList& blocks);
// 4 + sum of (path length + 21).
uint64_t GetDirectorySize(const ArchiveNodeList& nodes);

// Reads a signature byte by byte and tells whether it is one of the four.
bool IsArchiveFile(ArchiveStream& stream);

// True when the extension of the last path component is empty, "assets" or
// "sharedAssets" (exact case): such nodes of legacy archives are serialized files.
bool IsSerializedFileName(const char* path);
