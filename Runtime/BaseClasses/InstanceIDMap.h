#pragma once
// The instance-ID table (instance ID -> live Object), the global object
// mutex that guards it, and the resolution of instance IDs to objects.
//
// Threads:
// - Every insertion and erasure happens under the object mutex (recursive).
// - Main-thread readers (InstanceIDToObject, FindAllDerivedObjects) read
//   without it; readers on other threads take it (InstanceIDToObjectThreadSafe
//   with flag bit 0, or their own GetObjectMutexLocked bracket).
// - Loading threads create objects in mode 1 and never write the table; the
//   main thread registers them later (Object::RegisterLoadedObject).
// - The run-time counter is changed without the mutex only on the main
//   thread (AllocateNextLowestInstanceID, the mode-2 path of Produce).
//
// The table is created by the run-time initialisation of the object core
// (131,072 buckets, label BaseObject) and destroyed at run-time clean-up.

#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/SparseHashAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"

// IDs step by 2 (up for stored objects, down for the others) and stay
// dense. Eight neighbouring IDs land in neighbouring buckets, so the objects
// of one load or one walk share cache lines; the runs of eight themselves
// are spread over the power-of-two bucket array by Robert Jenkins' 32-bit
// integer hash.
struct InstanceIDHashFunctor
{
    size_t operator()(InstanceID key) const
    {
        const uint32_t id = uint32_t(key);
        uint32_t a = id >> 4;
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return (size_t(a) << 3) | ((id >> 1) & 7u);
    }
};

typedef google::dense_hash_map<InstanceID, Object*, InstanceIDHashFunctor, std::equal_to<InstanceID>,
                               SparseHashAllocator<std::pair<const InstanceID, Object*>, kMemBaseObject>>
    InstanceIDMap;

// Null before run-time initialisation and after clean-up.
InstanceIDMap* GetInstanceIDMap();
// Made and freed by the object core's run-time initialise / clean-up.
void CreateInstanceIDMap();
void DestroyInstanceIDMap();
// How many times an object has left the table (or the table went): while it
// stays the same, an object just entered is still the one under its ID.
uint64_t GetInstanceIDMapRemovalCount();

// The global object mutex (recursive). In the engine's lock order it comes
// last: after the persistent manager's main and threaded-object mutexes.
void GetObjectMutexLocked();
void ReleaseObjectMutex();
// Whether the calling thread holds it (for lock-order checks).
bool IsObjectMutexHeldByCurrentThread();
// Holds it for a scope.
class ObjectMutexLock
{
public:
    ObjectMutexLock() { GetObjectMutexLocked(); }
    ~ObjectMutexLock() { ReleaseObjectMutex(); }
    ObjectMutexLock(const ObjectMutexLock&) = delete;
    ObjectMutexLock& operator=(const ObjectMutexLock&) = delete;
};

// Resolution. The dereference of a reference (main thread): 0 -> null; the
// live object when registered; else, for a positive ID, the persistent
// manager's read; a negative ID that is not live gives null.
Object* InstanceIDToObject(InstanceID instanceID);
// The live object alone, never loading (main thread, or with the mutex held).
Object* FindLiveObject(InstanceID instanceID);
// Null for IDs <= 0; else the persistent manager's read (null without one).
Object* ReadObjectThroughPersistentManager(InstanceID instanceID);
// With threaded set: the persistent manager's thread-safe load; else the dereference.
Object* InstanceIDToObjectOrLoadThreaded(InstanceID instanceID, bool threaded);
// Without flag bit 0: the dereference. With it: the table under the mutex,
// else an object a loading thread has read but not handed over. Never loads.
Object* InstanceIDToObjectThreadSafe(InstanceID instanceID, int32_t flags);
bool IsObjectAvailable(InstanceID instanceID);
// Sets to 0 every element whose ID is live.
void RemoveLiveInstanceIDs(InstanceID* instanceIDs, int32_t count);
// File form of a reference, through the persistent manager ((0, 0) without one).
void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID);
InstanceID LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID);

// Detaches the ID from its serialized file and destroys the object when live.
void UnloadObjectByInstanceID(InstanceID instanceID);

// Guard consulted by the destroy rules around physics contact, animation-event
// and similar callbacks.
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// The next run-time ID the counter would hand out minus 2 (for tests and the
// scene manager's bookkeeping).
InstanceID GetLowestInstanceIDCounter();
