#pragma once
// ActivationMap: the persistent manager's objects read (or being read) but
// not integrated yet, by instance ID. Entries live in an array in the order
// they were added:
// - a load's objects come out in the order it made them (a file's objects in
//   ascending ID order), so handing them on needs no sort and walks memory
//   in order;
// - a loading thread keeps its object's position across the read and marks
//   it completed without a second lookup (Find with the position checks that
//   the entry is still the one it made);
// - a load's IDs usually ascend two by two from the first entry's: an entry
//   whose ID is the first one + 2 * its position is found by arithmetic, and
//   only the others go into a hash map from ID to position.
// An erased entry leaves an empty place in the array until the map empties
// or is reset.
//
// Threads: none of its own; the persistent manager's threaded-object mutex
// guards it.

#include <cstdint>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/SparseHashAllocator.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

class Object;

class ActivationMap
{
public:
    struct Entry
    {
        InstanceID instanceID; // kInstanceIDNone: erased
        // The object's class, kept here so that handing a whole load to the
        // awake queue does not visit every object again.
        ClassID classID;
        Object* object;
        bool loadStarted; // reading has begun
        bool completed;   // reading has finished
    };

    ActivationMap();
    ActivationMap(const ActivationMap&) = delete;
    ActivationMap& operator=(const ActivationMap&) = delete;

    Entry* Find(InstanceID instanceID);
    const Entry* Find(InstanceID instanceID) const;
    // The entry at a position Add returned, when it still holds the ID and
    // the object; else the entry of the ID wherever it is (null: none).
    Entry* Find(InstanceID instanceID, const Object* object, uint32_t position);
    // A new entry for an ID not present; its position stays valid until the
    // map empties or is reset.
    uint32_t Add(InstanceID instanceID, Object* object, ClassID classID, bool loadStarted);
    Entry& At(uint32_t position) { return m_Entries[position]; }
    void Erase(Entry& entry);

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    // Room for this many more entries.
    void Reserve(size_t additional);
    // Forgets every entry (the objects are the caller's) and frees the room.
    void Reset();

    // Every entry present, in the order added.
    template<class Function>
    void ForEach(Function&& function) const
    {
        for (const Entry& entry : m_Entries)
        {
            if (entry.instanceID != kInstanceIDNone)
                function(entry);
        }
    }

private:
    bool OnLine(InstanceID instanceID, size_t position) const
    {
        return int64_t(instanceID) == int64_t(m_LineStart) + 2 * int64_t(position);
    }

    typedef google::dense_hash_map<InstanceID, uint32_t, InstanceIDHashFunctor, std::equal_to<InstanceID>,
                                   SparseHashAllocator<std::pair<const InstanceID, uint32_t>, kMemSerialization>>
        Positions;

    std::vector<Entry, StlAllocator<Entry, kMemSerialization>> m_Entries;
    // The first entry's ID; entries off the line ID = start + 2 * position
    // are in m_Positions.
    InstanceID m_LineStart = kInstanceIDNone;
    Positions m_Positions;
    size_t m_Count = 0;
};
