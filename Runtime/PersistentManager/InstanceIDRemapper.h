#pragma once
// InstanceIDRemapper: the two-way mapping between the positive instance IDs
// of objects stored in files and their serialized object identifiers
// {serialized file index, local identifier in the file}.
//
// IDs are handed out one at a time (the highest so far + 2) on first use, or
// as a block for a whole file loaded with fresh IDs: while the block is
// active, the identifiers 0..largest of its file map arithmetically
// (start + 2 * local identifier) with no map entry, and the IDs of the block
// stop mapping to the file when the block ends. Every ID handed out is even
// and positive, and none is handed out twice.
//
// A block whose arithmetic would leave the 32-bit ID range (64-bit local
// identifiers can be far apart) falls back to a map of its own that lives as
// long as the block; identifiers of the block's file outside 0..largest go
// through the ordinary maps, so they never collide with later IDs.
//
// Identifiers with small local identifiers (the usual 1, 2, 3, ... of a
// file) are kept in arrays both ways: per file indexed by local identifier,
// and back in pages indexed by ID. The others are in hash maps.
//
// Threads: no lock of its own; the persistent manager calls it only with its
// main mutex held.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = -1; // -1: none
    int64_t localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int32_t fileIndex, int64_t localIdentifier)
        : serializedFileIndex(fileIndex), localIdentifierInFile(localIdentifier)
    {
    }
    bool operator<(const SerializedObjectIdentifier& o) const
    {
        if (serializedFileIndex != o.serializedFileIndex)
            return serializedFileIndex < o.serializedFileIndex;
        return localIdentifierInFile < o.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& o) const
    {
        return serializedFileIndex == o.serializedFileIndex && localIdentifierInFile == o.localIdentifierInFile;
    }
};

// Local identifiers are mostly small and consecutive within a file: eight
// neighbours land in neighbouring buckets (a file's objects are looked up in
// order), and the runs of eight are spread by a 64-bit mix with the file.
struct SerializedObjectIdentifierHash
{
    size_t operator()(const SerializedObjectIdentifier& identifier) const
    {
        const uint64_t local = uint64_t(identifier.localIdentifierInFile);
        uint64_t h = (local >> 3) ^ (uint64_t(uint32_t(identifier.serializedFileIndex)) * 0x9E3779B97F4A7C15ull);
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        h ^= h >> 31;
        return size_t((h << 3) | (local & 7u));
    }
};

class InstanceIDRemapper
{
public:
    InstanceIDRemapper();
    ~InstanceIDRemapper();
    InstanceIDRemapper(const InstanceIDRemapper&) = delete;
    InstanceIDRemapper& operator=(const InstanceIDRemapper&) = delete;

    // {-1, 0} and false when the ID maps to nothing.
    bool InstanceIDToSerializedObjectIdentifier(InstanceID instanceID, SerializedObjectIdentifier& identifier) const;
    // 0 for file index -1 (and when the ID range is exhausted); else the
    // mapped ID, assigning highest + 2 on first use. An identifier already in
    // a dense table (most references a load reads) is found inline.
    InstanceID SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
    {
        // A negative file index or local identifier wraps past the tables.
        const size_t file = size_t(uint32_t(identifier.serializedFileIndex));
        const uint64_t local = uint64_t(identifier.localIdentifierInFile);
        if (identifier.serializedFileIndex != m_ActiveFileIndex && file < m_DenseTables.size())
        {
            const DenseTable& table = m_DenseTables[file];
            if (local < table.size() && table[size_t(local)] != kInstanceIDNone)
                return table[size_t(local)];
        }
        return MapInstanceID(identifier);
    }
    // Removes every mapping of the file; their IDs are appended to the list.
    void RemoveFile(int32_t fileIndex, std::vector<InstanceID>& removed);
    void RemoveInstanceID(InstanceID instanceID);
    // IDs mapped to the file whose objects are live in the instance-ID table.
    void GetLoadedInstanceIDsOfFile(int32_t fileIndex, std::set<InstanceID>& loaded) const;
    // Before the IDs of many identifiers of one file are asked: the file's
    // table of small local identifiers grows once rather than step by step.
    void ReserveForFile(int32_t fileIndex, const int64_t* localIdentifiers, size_t count);
    // The IDs of many identifiers of one file at once, as
    // SerializedObjectIdentifierToInstanceID would give them one by one.
    void MapIdentifiersOfFile(int32_t fileIndex, const int64_t* localIdentifiers, size_t count,
                              InstanceID* instanceIDs);

    // Fresh-block load of a file: its identifiers 0..largestLocalIdentifier
    // get IDs from highest + 2 on, two apart. One block at a time.
    void BeginBlock(int32_t fileIndex, int64_t largestLocalIdentifier);
    void EndBlock();
    bool IsBlockActive() const { return m_ActiveFileIndex != -1; }
    // First ID of the active block (0 without one or for a map-backed block).
    InstanceID GetBlockStart() const { return m_BlockStart; }
    InstanceID GetBlockEnd() const { return m_BlockEnd; }

    InstanceID GetHighestInstanceID() const { return m_HighestInstanceID; }
    // Raises the highest ID handed out to at least the value.
    void RaiseHighestInstanceID(InstanceID minimum);

private:
    // Hash maps both ways: every load and every destruction looks IDs up,
    // while only the rare whole-file queries walk them.
    typedef google::dense_hash_map<
        SerializedObjectIdentifier, InstanceID, SerializedObjectIdentifierHash, std::equal_to<SerializedObjectIdentifier>,
        SparseHashAllocator<std::pair<const SerializedObjectIdentifier, InstanceID>, kMemSerialization>>
        IdentifierToID;
    typedef google::dense_hash_map<InstanceID, SerializedObjectIdentifier, InstanceIDHashFunctor, std::equal_to<InstanceID>,
                                   SparseHashAllocator<std::pair<const InstanceID, SerializedObjectIdentifier>, kMemSerialization>>
        IDToIdentifier;
    typedef std::map<int64_t, InstanceID, std::less<int64_t>,
                     StlAllocator<std::pair<const int64_t, InstanceID>, kMemSerialization>>
        BlockIdentifierToID;
    typedef std::map<InstanceID, int64_t, std::less<InstanceID>,
                     StlAllocator<std::pair<const InstanceID, int64_t>, kMemSerialization>>
        BlockIDToIdentifier;

    // SerializedObjectIdentifierToInstanceID past its inline lookup.
    InstanceID MapInstanceID(const SerializedObjectIdentifier& identifier);
    // highest + 2, or 0 (logged) when no even positive ID is left.
    InstanceID NextInstanceID();
    // The slot of a small local identifier of a file (a table indexed by
    // local identifier: most files number their objects 1, 2, 3, ... and
    // load them in that order), or null for one the maps hold.
    InstanceID* DenseSlot(const SerializedObjectIdentifier& identifier, bool grow);
    // The reverse entry of an ID (even, positive), in pages of consecutive
    // IDs; null when its page does not exist and grow is false.
    struct ReverseEntry
    {
        int32_t fileIndex; // -1: none
        int32_t localIdentifier;
    };
    ReverseEntry* ReverseSlot(InstanceID instanceID, bool grow);
    const ReverseEntry* FindReverse(InstanceID instanceID) const;
    // The mapped IDs of a file with their local identifiers, both stores.
    void CollectFile(int32_t fileIndex, std::vector<std::pair<int64_t, InstanceID>>& entries) const;
    bool InArithmeticBlock(int64_t localIdentifier) const
    {
        return m_BlockStart != 0 && localIdentifier >= 0 && localIdentifier <= m_BlockLargest;
    }

    enum { kDenseLocalLimit = 1 << 16 };
    typedef std::vector<InstanceID, StlAllocator<InstanceID, kMemSerialization>> DenseTable;
    // Per file index: the IDs of local identifiers below kDenseLocalLimit
    // (0: none); larger ones go through m_IdentifierToID.
    std::vector<DenseTable, StlAllocator<DenseTable, kMemSerialization>> m_DenseTables;
    // The way back for the IDs of the dense tables: IDs are handed out in
    // ascending order, so a page of 4,096 entries covers 8,192 consecutive
    // IDs and a file's IDs fill few pages. Other IDs are in m_IDToIdentifier.
    enum { kReversePageShift = 12, kReversePageEntries = 1 << kReversePageShift };
    std::vector<ReverseEntry*, StlAllocator<ReverseEntry*, kMemSerialization>> m_ReversePages;
    IdentifierToID m_IdentifierToID;
    IDToIdentifier m_IDToIdentifier;
    InstanceID m_HighestInstanceID;
    InstanceID m_BlockStart;
    InstanceID m_BlockEnd;
    int32_t m_ActiveFileIndex;
    int64_t m_BlockLargest;
    // Map-backed block: only used when the arithmetic block does not fit.
    BlockIdentifierToID m_BlockMap;
    BlockIDToIdentifier m_BlockReverseMap;
};
