#pragma once
// Event entries of objects and the "EventManager" pool they come from.
// Entries are 24 bytes, carved from 4096-byte bubbles (label PoolAlloc,
// alignment 16) and recycled through a free list, so adding and removing
// events never calls the general allocator once a bubble exists.
// The pool is created by the run-time initialisation of the object core and
// destroyed at run-time clean-up. Main thread only.

#include <cstdint>

#include "Runtime/Allocator/FixedBlockPool.h"
#include "Runtime/BaseClasses/BaseObject.h"

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
};
static_assert(sizeof(EventEntry) == 24, "event entries are 24-byte pool blocks");

class EventManager
{
public:
    EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // Null only when memory runs out.
    EventEntry* AllocateEntry();
    void DeallocateEntry(EventEntry* entry);

    int32_t GetBubbleCount() const { return m_Pool.GetBubbleCount(); }

private:
    FixedBlockPool m_Pool;
};

// Null before run-time initialisation and after clean-up.
EventManager* GetEventManager();
