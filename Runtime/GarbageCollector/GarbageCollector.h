#pragma once
// Unloading of unreferenced assets: a mark-and-sweep collection over every
// live engine object. Roots are the scene's components (objects created at
// run time that derive from Component, except script behaviours attached to
// no game object), objects whose hide flags carry "don't unload" (32), the
// global managers and whatever the extra-roots callbacks mark; references are
// followed through each object's reference-remap transfer (and through the
// script heap when asked); everything left unmarked is deleted in batches
// (BatchDelete.h).
//
// Game objects and transforms created at run time and every asset bundle are
// left out of the collection: never deleted, never walked. Textures, meshes,
// scripts, asset bundles, the resource manager, preload data and a few
// managers are marked when reached but their references are not followed, so
// assets held only by them are unloaded.
//
// Threads: UnloadUnusedAssets is main-thread only, and runs while the preload
// thread is parked (the unload operation's integration), so no load changes
// the instance-ID table meanwhile. MarkInstanceIDReachable is called only from
// inside a collection (walks and extra-roots callbacks).

#include <atomic>
#include <cstdint>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

class GenericSlowGarbageCollector;

// The object table of one collection; lives for the duration of the call.
class GarbageCollectorState
{
public:
    struct Entry
    {
        Object* object;
        uint32_t flags;
    };
    enum : uint32_t
    {
        kClassIDMask = (1u << 29) - 1,  // bits 0-28
        kReachedBit = 1u << 29,
        kPersistentBit = 1u << 30,      // belongs to a serialized file
        kKeepBit = 1u << 31,            // hide flag 32: never unloaded
    };
    typedef std::vector<Entry, StlAllocator<Entry, kMemGarbageCollector>> EntryArray;
    typedef std::vector<uint32_t, StlAllocator<uint32_t, kMemGarbageCollector>> IndexArray;
    typedef google::dense_hash_map<InstanceID, uint32_t, InstanceIDHashFunctor, std::equal_to<InstanceID>,
                                   SparseHashAllocator<std::pair<const InstanceID, uint32_t>, kMemGarbageCollector>>
        IndexMap;

    GarbageCollectorState();

    EntryArray entries;
    IndexArray rootStack;
    // Copy of the root-stack size, decremented atomically as roots are taken.
    std::atomic<int32_t> rootCounter{0};
    // Instance ID -> entry index of every entry not reached when the map was built.
    IndexMap indexMap;
    int32_t liveObjectCountAtStart = 0;
    bool scriptHeap = false;
    // The walker whose pending stack marks go to (null outside the walk).
    GenericSlowGarbageCollector* collector = nullptr;
};

// Marks the object reached when it takes part in the collection: an ID of 0,
// an ID not in the table or an entry already reached is ignored; otherwise the
// entry is marked and, when its class's references are followed, queued for
// walking. Game objects, components, materials and scenes report their
// references through it.
void MarkInstanceIDReachable(InstanceID instanceID, GarbageCollectorState& state);

// True for the classes whose references the collection does not follow (the
// exact class ID, not derived classes).
bool IsGarbageCollectorLeafClass(ClassID classID);

// Runs one collection and logs the count of unloaded objects and the phase
// times. With scriptHeap set (and script hooks installed) references held by
// managed objects count too. Returns the number of objects unloaded.
int32_t UnloadUnusedAssets(bool scriptHeap);
