#pragma once
// SerializedFileWriter: builds serialized files that SerializedFile reads,
// for tests, tools and data builds. It is a library of its own and is never
// linked into the player.
//
// Any accepted format version (default: the current one), either byte
// order, with or without type trees. Layout written (deterministic, so a
// file read back and written again gives the same bytes):
// - type records in ascending type ID, objects in ascending path ID;
// - version 9 and later: header, metadata, the data area at the next
//   multiple of 16, each object at the next multiple of 8 from the data
//   offset, the file ending with the last object;
// - before version 9: header, the objects from offset 32 (each at a
//   multiple of 8), then the endianness byte and the metadata.
// Values the reader does not interpret are written as given, else as zero:
// type hashes and script identity hashes, the skipped text of external
// references, the trailing text, header bytes 12-19 before version 9.
//
// One thread per writer.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFileFormat.h"

class Object;
class SerializedFile;

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(uint32_t formatVersion = kSerializedFileVersionCurrent, bool bigEndian = false,
                                  bool typeTrees = true);

    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    bool IsBigEndian() const { return m_BigEndian; }
    bool HasTypeTrees() const { return m_TypeTrees; }
    void SetEngineVersion(const std::string& version) { m_EngineVersion = version; }
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }
    // Writes the tables as given: objects in the order added, none of the
    // checks below (files the reader must reject, for its tests).
    void SetUnchecked(bool unchecked) { m_Unchecked = unchecked; }

    // A type record; the tree is copied (null: none). A later record with
    // the same type ID replaces the earlier one.
    void AddType(int32_t typeID, const TypeTree* tree, const uint32_t* typeHash = nullptr,
                 const uint32_t* scriptID = nullptr);
    bool HasType(int32_t typeID) const;
    // Returns the script type index.
    int16_t AddScriptReference(int32_t localFileIndex, int64_t localIdentifier);
    // Returns the file ID (1-based) that designates the reference.
    int32_t AddExternalReference(const SerializedExternalReference& external);
    int32_t AddExternalReference(const char* pathName, const uint32_t* guid = nullptr, int32_t type = 0);

    // An object whose bytes are already in the file's byte order.
    void AddObject(int64_t pathID, int32_t typeID, int16_t classID, const void* bytes, size_t size,
                   int16_t scriptTypeIndex = -1, uint8_t flags = 0);
    // An engine object written through its write transfer (and byte-swapped
    // along its type tree for a big-endian file); its class's type record
    // is added (with the generated tree) unless one exists. transferFlags
    // are handed to the write transfer.
    void AddObject(int64_t pathID, Object& object, uint32_t transferFlags = 0);

    // The whole file; false (and a logged error) when the tables cannot be
    // written in this version: repeated path IDs, a path ID or script
    // identifier too wide for the version, an object naming no type record,
    // indices out of range, or a file larger than 4 GiB.
    bool Write(std::vector<uint8_t>& out) const;
    bool WriteToFile(const char* path) const;

    // Takes over everything an opened file holds (format version, byte
    // order, type trees, tables and object bytes).
    bool CopyFrom(const SerializedFile& file);

private:
    struct PendingObject
    {
        SerializedObjectEntry entry;
        std::vector<uint8_t> bytes;
    };
    struct PendingType
    {
        int32_t typeID;
        uint32_t scriptID[4];
        uint32_t typeHash[4];
        TypeTreePtr tree;
    };
    bool WriteMetadata(std::vector<uint8_t>& out, const std::vector<const PendingObject*>& objects,
                       const std::vector<uint32_t>& starts) const;

    uint32_t m_FormatVersion;
    bool m_BigEndian;
    bool m_TypeTrees;
    bool m_Unchecked = false;
    std::string m_EngineVersion;
    int32_t m_TargetPlatform;
    std::vector<PendingType> m_Types;
    std::vector<PendingObject> m_Objects;
    std::vector<SerializedScriptReference> m_Scripts;
    std::vector<SerializedExternalReference> m_Externals;
};

// Reverses every scalar and array count of an object's native-order bytes,
// guided by the type tree of its layout; false when the bytes do not match
// the tree.
bool SwapObjectBytesByTypeTree(std::vector<uint8_t>& bytes, const TypeTree& tree);
