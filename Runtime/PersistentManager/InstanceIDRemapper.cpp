/*
 * Maps pairs of file index and local identifier to instance IDs and back. Small local identifiers
 * live in one dense table per file, with a paged array for the way back; the others live in a pair
 * of hash maps. While a block is active, its file's IDs are computed from a reserved range or kept
 * in block maps that EndBlock drops. New IDs come from one counter that only rises, so the stores
 * do not hand out the same ID twice and removed IDs are not reused.
 */
#include "Runtime/PersistentManager/InstanceIDRemapper.h"

#include <algorithm>
#include <climits>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Keys no mapping can have: file index -1 means none, and only even positive
// IDs are handed out.
const SerializedObjectIdentifier kEmptyIdentifier(-1, 0);
const SerializedObjectIdentifier kDeletedIdentifier(-1, 1);
}

InstanceIDRemapper::InstanceIDRemapper()
    : m_HighestInstanceID(0), m_BlockStart(0), m_BlockEnd(0), m_ActiveFileIndex(-1), m_BlockLargest(-1)
{
    // A dense_hash_map needs its empty key before the first insert and its deleted key before the
    // first erase.
    m_IdentifierToID.set_empty_key(kEmptyIdentifier);
    m_IdentifierToID.set_deleted_key(kDeletedIdentifier);
    m_IDToIdentifier.set_empty_key(kInstanceIDTableEmptyKey);
    m_IDToIdentifier.set_deleted_key(kInstanceIDTableDeletedKey);
}

InstanceIDRemapper::~InstanceIDRemapper()
{
    // Pages are raw allocations, so the vector does not free them. A page that was never needed is
    // null.
    for (ReverseEntry* page : m_ReversePages)
    {
        if (page != nullptr)
            TAVIX_FREE(kMemSerialization, page);
    }
}

// Finds the place of an ID in the paged array, used or not; FindReverse is the read-only form that
// returns just the used ones. IDs are positive and even, so half the ID is a dense index: ID 10
// has index 5. With grow, the page is created when missing, and null then means only that the ID
// is odd or not positive.
InstanceIDRemapper::ReverseEntry* InstanceIDRemapper::ReverseSlot(InstanceID instanceID, bool grow)
{
    if (instanceID <= 0 || (instanceID & 1) != 0)
        return nullptr;
    const uint32_t index = uint32_t(instanceID) >> 1;
    const size_t pageIndex = index >> kReversePageShift;
    if (pageIndex >= m_ReversePages.size())
    {
        if (!grow)
            return nullptr;
        m_ReversePages.resize(pageIndex + 1, nullptr);
    }
    ReverseEntry*& page = m_ReversePages[pageIndex];
    if (page == nullptr)
    {
        if (!grow)
            return nullptr;
        page = static_cast<ReverseEntry*>(TAVIX_MALLOC(kMemSerialization, sizeof(ReverseEntry) * kReversePageEntries));
        // The allocated memory is uninitialised; a file index of -1 marks a free entry, which
        // FindReverse relies on.
        std::fill(page, page + kReversePageEntries, ReverseEntry{-1, 0});
    }
    // The mask picks the entry within the page, so kReversePageEntries must be a power of two that
    // matches kReversePageShift.
    return &page[index & (kReversePageEntries - 1)];
}

const InstanceIDRemapper::ReverseEntry* InstanceIDRemapper::FindReverse(InstanceID instanceID) const
{
    if (instanceID <= 0 || (instanceID & 1) != 0)
        return nullptr;
    const uint32_t index = uint32_t(instanceID) >> 1;
    const size_t pageIndex = index >> kReversePageShift;
    if (pageIndex >= m_ReversePages.size() || m_ReversePages[pageIndex] == nullptr)
        return nullptr;
    const ReverseEntry* entry = &m_ReversePages[pageIndex][index & (kReversePageEntries - 1)];
    return entry->fileIndex >= 0 ? entry : nullptr;
}

InstanceID InstanceIDRemapper::NextInstanceID()
{
    // Tested before the addition, which could overflow. From 2147483644 the last ID, 2147483646,
    // is still handed out; after that each call fails with kInstanceIDNone.
    if (m_HighestInstanceID > INT32_MAX - 2)
    {
        ErrorString("The instance IDs of serialized objects are exhausted; the object cannot be given one.");
        return kInstanceIDNone;
    }
    m_HighestInstanceID += 2;
    return m_HighestInstanceID;
}

// Never lowers the counter. The minimum must be even, since IDs go up by two from it and the
// reverse pages take only even ones.
void InstanceIDRemapper::RaiseHighestInstanceID(InstanceID minimum)
{
    if (m_HighestInstanceID < minimum)
        m_HighestInstanceID = minimum;
}

// Asks the active block first, because its IDs are in neither the reverse pages nor the hash map.
// On failure the identifier is reset to the default one.
bool InstanceIDRemapper::InstanceIDToSerializedObjectIdentifier(InstanceID instanceID,
                                                                SerializedObjectIdentifier& identifier) const
{
    if (m_ActiveFileIndex != -1)
    {
        if (m_BlockStart != 0 && instanceID >= m_BlockStart && instanceID <= m_BlockEnd)
        {
            // The inverse of the formula in MapInstanceID: with a block start of 100, ID 106 has
            // offset 6 and local identifier 3.
            const int64_t offset = int64_t(instanceID) - m_BlockStart;
            if (offset % 2 == 0)
            {
                identifier = SerializedObjectIdentifier(m_ActiveFileIndex, offset / 2);
                return true;
            }
        }
        BlockIDToIdentifier::const_iterator block = m_BlockReverseMap.find(instanceID);
        if (block != m_BlockReverseMap.end())
        {
            identifier = SerializedObjectIdentifier(m_ActiveFileIndex, block->second);
            return true;
        }
    }
    if (const ReverseEntry* entry = FindReverse(instanceID))
    {
        identifier = SerializedObjectIdentifier(entry->fileIndex, entry->localIdentifier);
        return true;
    }
    IDToIdentifier::const_iterator it = m_IDToIdentifier.find(instanceID);
    if (it != m_IDToIdentifier.end())
    {
        identifier = it->second;
        return true;
    }
    identifier = SerializedObjectIdentifier();
    return false;
}

// Null with grow means that the identifier does not belong in a dense table, and the hash maps
// take it. Without grow, null can also mean that the table does not reach that far. The pointer
// holds only until a table grows.
InstanceID* InstanceIDRemapper::DenseSlot(const SerializedObjectIdentifier& identifier, bool grow)
{
    const int64_t local = identifier.localIdentifierInFile;
    const int32_t file = identifier.serializedFileIndex;
    if (file < 0 || local < 0 || local >= kDenseLocalLimit)
        return nullptr;
    if (size_t(file) >= m_DenseTables.size())
    {
        if (!grow)
            return nullptr;
        m_DenseTables.resize(size_t(file) + 1);
    }
    DenseTable& table = m_DenseTables[size_t(file)];
    if (size_t(local) >= table.size())
    {
        if (!grow)
            return nullptr;
        // At least doubles, up to the limit, so that rising identifiers do not resize each time: a
        // table of 100 asked for local 100 grows to 200, asked for local 500 to 501. The fill
        // value 0 has to equal kInstanceIDNone, which marks a free slot.
        table.resize(std::max(size_t(local) + 1, std::min(table.size() * 2, size_t(kDenseLocalLimit))), 0);
    }
    return &table[size_t(local)];
}

// Appends the file's entries from both stores: the dense ones in ascending order, the hashed ones
// in no particular order. The hash map is shared by all files, so it is walked in full. IDs of an
// active block are not included.
void InstanceIDRemapper::CollectFile(int32_t fileIndex, std::vector<std::pair<int64_t, InstanceID>>& entries) const
{
    if (fileIndex >= 0 && size_t(fileIndex) < m_DenseTables.size())
    {
        const DenseTable& table = m_DenseTables[size_t(fileIndex)];
        for (size_t local = 0; local < table.size(); ++local)
        {
            if (table[local] != kInstanceIDNone)
                entries.emplace_back(int64_t(local), table[local]);
        }
    }
    for (IdentifierToID::const_iterator it = m_IdentifierToID.begin(); it != m_IdentifierToID.end(); ++it)
    {
        if (it->first.serializedFileIndex == fileIndex)
            entries.emplace_back(it->first.localIdentifierInFile, it->second);
    }
}

// Returns the identifier's ID and makes one when there is none. The active file tries its block
// first; everything else goes to the dense table, or to the hash maps when the local identifier is
// negative or too large.
InstanceID InstanceIDRemapper::MapInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return kInstanceIDNone;
    if (identifier.serializedFileIndex == m_ActiveFileIndex)
    {
        // Nothing is stored for these: with a block start of 100, local identifier 3 is ID 106
        // each time it is asked for.
        if (InArithmeticBlock(identifier.localIdentifierInFile))
            return InstanceID(m_BlockStart + 2 * identifier.localIdentifierInFile);
        if (m_BlockStart == 0)
        {
            // Map-backed block: fresh IDs that live as long as the block.
            BlockIdentifierToID::iterator found = m_BlockMap.find(identifier.localIdentifierInFile);
            if (found != m_BlockMap.end())
                return found->second;
            const InstanceID instanceID = NextInstanceID();
            if (instanceID != kInstanceIDNone)
            {
                m_BlockMap.emplace(identifier.localIdentifierInFile, instanceID);
                m_BlockReverseMap.emplace(instanceID, identifier.localIdentifierInFile);
            }
            return instanceID;
        }
        // Past the arithmetic block: through the maps, so no later ID collides.
    }
    if (InstanceID* slot = DenseSlot(identifier, true))
    {
        if (*slot != kInstanceIDNone)
            return *slot;
        const InstanceID instanceID = NextInstanceID();
        // Nothing has been written yet, so when the IDs run out the slot stays free and no half
        // mapping is left behind.
        if (instanceID == kInstanceIDNone)
            return instanceID;
        ReverseEntry* reverse = ReverseSlot(instanceID, true);
        *slot = instanceID;
        *reverse = ReverseEntry{identifier.serializedFileIndex, int32_t(identifier.localIdentifierInFile)};
        return instanceID;
    }
    IdentifierToID::const_iterator it = m_IdentifierToID.find(identifier);
    if (it != m_IdentifierToID.end())
        return it->second;
    const InstanceID instanceID = NextInstanceID();
    if (instanceID == kInstanceIDNone)
        return instanceID;
    // Both directions are written together; the removal functions likewise erase both.
    m_IdentifierToID.insert(std::make_pair(identifier, instanceID));
    m_IDToIdentifier.insert(std::make_pair(instanceID, identifier));
    return instanceID;
}

// Appends the removed IDs to the caller's list without clearing it.
void InstanceIDRemapper::RemoveFile(int32_t fileIndex, std::vector<InstanceID>& removed)
{
    // In local identifier order, as an ordered walk of the file would give.
    std::vector<std::pair<int64_t, InstanceID>> ofFile;
    CollectFile(fileIndex, ofFile);
    std::sort(ofFile.begin(), ofFile.end());
    for (const std::pair<int64_t, InstanceID>& entry : ofFile)
    {
        removed.push_back(entry.second);
        const SerializedObjectIdentifier identifier(fileIndex, entry.first);
        // A slot exists for just the entries that came from the dense table. The hash maps hold
        // only identifiers outside the dense range, so a null slot means that the entry is in
        // them.
        if (InstanceID* slot = DenseSlot(identifier, false))
        {
            *slot = kInstanceIDNone;
            ReverseSlot(entry.second, false)->fileIndex = -1;
        }
        else
        {
            m_IdentifierToID.erase(identifier);
            m_IDToIdentifier.erase(entry.second);
        }
    }
    // The swap frees the table's memory. The outer vector keeps its size, because the other tables
    // are found by file index.
    if (fileIndex >= 0 && size_t(fileIndex) < m_DenseTables.size())
        DenseTable().swap(m_DenseTables[size_t(fileIndex)]);
}

// Frees both directions of one mapping. An unknown ID, or one that belongs to a block, changes
// nothing.
void InstanceIDRemapper::RemoveInstanceID(InstanceID instanceID)
{
    if (const ReverseEntry* entry = FindReverse(instanceID))
    {
        *DenseSlot(SerializedObjectIdentifier(entry->fileIndex, entry->localIdentifier), false) = kInstanceIDNone;
        // Comes last, because the entry's file index and local identifier were needed to find the
        // dense slot.
        ReverseSlot(instanceID, false)->fileIndex = -1;
        return;
    }
    IDToIdentifier::iterator it = m_IDToIdentifier.find(instanceID);
    if (it == m_IDToIdentifier.end())
        return;
    // The forward key is read through the reverse entry, so the reverse entry is erased second.
    m_IdentifierToID.erase(it->second);
    m_IDToIdentifier.erase(it);
}

// Grows the file's dense table once, up to the largest identifier below the limit, instead of step
// by step while mapping. An empty list, or one without a dense identifier, leaves largestDense at
// -1 and makes no table. The active file is left out because its IDs come from the block first.
void InstanceIDRemapper::ReserveForFile(int32_t fileIndex, const int64_t* localIdentifiers, size_t count)
{
    if (fileIndex < 0 || fileIndex == m_ActiveFileIndex)
        return;
    int64_t largestDense = -1;
    for (size_t i = 0; i < count; ++i)
    {
        if (localIdentifiers[i] < kDenseLocalLimit)
            largestDense = std::max(largestDense, localIdentifiers[i]);
    }
    if (largestDense >= 0)
        DenseSlot(SerializedObjectIdentifier(fileIndex, largestDense), true);
}

// The bulk form of mapping: instanceIDs needs room for count results, in the order of the input.
// An identifier listed twice gets the same ID, because the second one finds the slot filled. When
// the IDs run out, kInstanceIDNone is written.
void InstanceIDRemapper::MapIdentifiersOfFile(int32_t fileIndex, const int64_t* localIdentifiers, size_t count,
                                               InstanceID* instanceIDs)
{
    ReserveForFile(fileIndex, localIdentifiers, count);
    // Decided after the reservation, which may just have created the table.
    const bool dense = fileIndex >= 0 && fileIndex != m_ActiveFileIndex && size_t(fileIndex) < m_DenseTables.size();
    for (size_t i = 0; i < count; ++i)
    {
        const SerializedObjectIdentifier identifier(fileIndex, localIdentifiers[i]);
        // The file's table holds every small identifier of the list now.
        const uint64_t local = uint64_t(localIdentifiers[i]);
        // As an unsigned number a negative identifier is huge, so this one comparison sends
        // negative and too large ones to the general path.
        if (!dense || local >= m_DenseTables[size_t(fileIndex)].size())
        {
            instanceIDs[i] = SerializedObjectIdentifierToInstanceID(identifier);
            continue;
        }
        InstanceID& slot = m_DenseTables[size_t(fileIndex)][size_t(local)];
        if (slot == kInstanceIDNone)
        {
            const InstanceID instanceID = NextInstanceID();
            if (instanceID != kInstanceIDNone)
            {
                *ReverseSlot(instanceID, true) = ReverseEntry{fileIndex, int32_t(local)};
                slot = instanceID;
            }
        }
        instanceIDs[i] = slot;
    }
}

void InstanceIDRemapper::GetLoadedInstanceIDsOfFile(int32_t fileIndex, std::set<InstanceID>& loaded) const
{
    std::vector<std::pair<int64_t, InstanceID>> ofFile;
    CollectFile(fileIndex, ofFile);
    // Taken after the collecting and held across all lookups, so the liveness answers belong to
    // one moment.
    GetObjectMutexLocked();
    for (const std::pair<int64_t, InstanceID>& entry : ofFile)
    {
        if (FindLiveObject(entry.second) != nullptr)
            loaded.insert(entry.second);
    }
    ReleaseObjectMutex();
}

// Reserves a run of IDs for one file, so that mapping needs no storage. With the counter at 98 and
// a largest identifier of 3, the block is 100 to 106 and the counter moves to 106.
void InstanceIDRemapper::BeginBlock(int32_t fileIndex, int64_t largestLocalIdentifier)
{
    if (m_ActiveFileIndex != -1)
    {
        ErrorString("An instance ID block is already active; the previous block is ended first.");
        EndBlock();
    }
    // A negative largest identifier still gives a block of one ID, for local identifier 0.
    if (largestLocalIdentifier < 0)
        largestLocalIdentifier = 0;
    m_ActiveFileIndex = fileIndex;
    // The block spans IDs start .. start + 2 * largest; it must stay inside
    // the positive 32-bit range, or the file's IDs come from the block map.
    const int64_t start = int64_t(m_HighestInstanceID) + 2;
    // Dividing the room left, instead of doubling the identifier, keeps the test itself from
    // overflowing.
    if (start <= INT32_MAX && largestLocalIdentifier <= (int64_t(INT32_MAX) - start) / 2)
    {
        m_BlockStart = InstanceID(start);
        m_BlockEnd = InstanceID(start + 2 * largestLocalIdentifier);
        m_BlockLargest = largestLocalIdentifier;
        // Moves the counter past the whole block at once, so that IDs made for other files
        // meanwhile lie behind it.
        m_HighestInstanceID = m_BlockEnd;
    }
    else
    {
        // A start of 0 with an active file is what makes MapInstanceID use the block maps.
        m_BlockStart = 0;
        m_BlockEnd = 0;
        m_BlockLargest = -1;
    }
}

// Forgets the block's mappings but leaves the counter where it is, so objects that still carry the
// block's IDs cannot clash with later ones.
void InstanceIDRemapper::EndBlock()
{
    m_BlockStart = 0;
    m_BlockEnd = 0;
    m_BlockLargest = -1;
    m_ActiveFileIndex = -1;
    m_BlockMap.clear();
    m_BlockReverseMap.clear();
}
