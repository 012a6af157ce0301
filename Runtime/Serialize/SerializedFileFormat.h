#pragma once
// The serialized file format: a 20-byte header (big-endian in every file), a
// metadata block (engine version, target platform, type records, object
// table, script type references, external references) and an object data
// area. This module turns header and metadata bytes into plain tables and
// back; it reads no file and creates no object (SerializedFile does that).
//
// Accepted format versions: 0 and 2 to 15 (1 is refused). Version 9 and later keep the metadata
// right after the header; older ones keep it at the end of the file, led by
// the endianness byte.
//
// Everything parsed here is untrusted: counts are checked against the bytes
// left before anything is reserved, every fixed-size field that would run
// past the block fails the parse, and the tables are validated as a whole
// (ascending path IDs, known type IDs, script and external indices in range,
// object extents inside the data area) before they are handed out.
//
// Plain functions and data; any thread, one table per thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/TypeTree.h"

enum SerializedFileFormatVersion : uint32_t
{
    kSerializedFileVersionOldest = 2,
    // Version 5: GUID and type in external references; trailing string.
    kSerializedFileVersionExternalGUID = 5,
    kSerializedFileVersionEngineVersion = 7,
    kSerializedFileVersionTargetPlatform = 8,
    // Version 9: metadata after the header, data offset and endianness in it.
    kSerializedFileVersionHeaderMetadata = 9,
    kSerializedFileVersionScriptTypes = 11,
    // Version 13: type-tree flag and hashes in the type records.
    kSerializedFileVersionTypeHashes = 13,
    // Version 14: 64-bit path IDs and script identifiers, aligned to 4.
    kSerializedFileVersionLongIdentifiers = 14,
    kSerializedFileVersionObjectFlags = 15,
    kSerializedFileVersionCurrent = 15,
};

enum
{
    kSerializedFileHeaderSize = 20,
    // The only target platform this build loads.
    kSerializedFileTargetPlatform = 9,
};

// Results of header validation and of SerializedFile::Init.
enum SerializedFileResult : int32_t
{
    kSerializedFileInvalid = -1,
    kSerializedFileOk = 0,
    kSerializedFileTooNew = 1,
};

// Opening option: the file is a built-in resource file (no engine-version
// check; its objects get every hide flag).
enum : uint32_t
{
    kSerializedFileOptionsAlways = 0x100,
    kSerializedFileBuiltinResources = 0x1000000,
};

extern const char* const kSerializedFileEngineVersion; // "5.3.2p4"
extern const char* const kDefaultResourcesPathName;     // "library/tavix default resources"

// The header as validated: where the metadata lies and how the objects are
// addressed, all relative to the serialized file's start.
struct SerializedFileHeader
{
    uint32_t metadataSize = 0; // as stored
    uint32_t fileSize = 0;
    uint32_t formatVersion = 0;
    uint32_t dataOffset = 0; // 0 before version 9
    uint8_t endianness = 0;  // 0 little, 1 big (version 9 and later)
    // The metadata block as stored (with the leading endianness byte of
    // files before version 9).
    uint32_t metadataOffset = 0;
    uint32_t metadataLength = 0;
    // Object data must end at or before this (file size, or the metadata
    // block's start before version 9).
    uint32_t objectDataEnd = 0;
};

// Validates the 20 header bytes. readableBytes: bytes available from the
// serialized file's start (the readable end minus the start offset), or 0
// when fewer than 20 could be read. Silent; returns a SerializedFileResult.
// The metadata block (metadataOffset, metadataLength) must lie inside the
// file; for version 9 and later the endianness comes from the header, before
// 9 it is the block's first byte, taken by ParseSerializedFileMetadata.
int32_t ParseSerializedFileHeader(const uint8_t* header, uint64_t readableBytes, SerializedFileHeader& out);

struct TypeTreeDeleter
{
    void operator()(TypeTree* tree) const { TAVIX_DELETE(tree, kMemTypeTree); }
};
typedef std::unique_ptr<TypeTree, TypeTreeDeleter> TypeTreePtr;
TypeTreePtr MakeTypeTree();

struct SerializedTypeRecord
{
    int32_t typeID = 0;
    uint32_t scriptID[4] = {0, 0, 0, 0}; // stored only for negative type IDs
    uint32_t typeHash[4] = {0, 0, 0, 0}; // stored from version 13 on
    TypeTreePtr typeTree;                // null without a stored tree
};

struct SerializedObjectEntry
{
    int64_t pathID = 0;
    uint32_t byteStart = 0; // relative to the data offset, as stored
    uint32_t byteSize = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    int16_t scriptTypeIndex = -1;
    uint8_t flags = 0; // version 15 and later
};

struct SerializedScriptReference
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
    bool operator==(const SerializedScriptReference& o) const
    {
        return localSerializedFileIndex == o.localSerializedFileIndex && localIdentifierInFile == o.localIdentifierInFile;
    }
};

struct SerializedExternalReference
{
    std::string pathName;
    std::string skippedText; // version 6 and later: stored, not interpreted
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t type = 0;
};

struct SerializedFileMetadata
{
    uint8_t endianness = 0; // 0 little, 1 big
    std::string engineVersion;
    int32_t targetPlatform = -2;
    bool hasTypeTrees = false;
    std::vector<SerializedTypeRecord> types; // in file order
    std::vector<SerializedObjectEntry> objects;
    std::vector<SerializedScriptReference> scripts;
    std::vector<SerializedExternalReference> externals;
    std::string trailingText; // version 5 and later: stored, not interpreted
};

// Parses the metadata block (as stored, see SerializedFileHeader) of a
// validated header. pathName is used in the
// messages; options carry kSerializedFileBuiltinResources. Logs only the
// target-platform and engine-version messages. On failure the tables are
// left in no defined state.
bool ParseSerializedFileMetadata(const uint8_t* metadata, size_t size, const SerializedFileHeader& header,
                                 uint32_t options, const char* pathName, SerializedFileMetadata& out);

// The byte offset of the "m_Script" reference in an object of the given
// stored layout (children of the root summed, aligned after 0x4000); -1 when
// it cannot be found before a variable-sized field.
int64_t FindScriptReferenceOffset(const TypeTree& tree);

// The class ID substitutions made after loading (114 with a default-
// resources script becomes 218; 241, 243, 245, 1012 become their current
// classes).
void ApplyClassIDSubstitutions(SerializedFileMetadata& metadata);
// The same for one object, given its file's script and external tables.
void ApplyClassIDSubstitution(int16_t& classID, int16_t& scriptTypeIndex,
                              const std::vector<SerializedScriptReference>& scripts,
                              const std::vector<SerializedExternalReference>& externals);
