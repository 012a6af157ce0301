/*
 * Takes event entries from one fixed-block pool and returns them to it; the pool lives inside a
 * run-time static.
 */
#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<EventManager> s_EventManager(kMemManager, 16, "EventManager", "", kRuntimeStaticCreateAtInitialize, 0);
}

EventManager* GetEventManager()
{
    return s_EventManager.Get();
}

EventManager::EventManager()
    : m_Pool("EventManager", int32_t(sizeof(EventEntry)), 4096, kMemPoolAlloc, 16)
{
}

EventEntry* EventManager::AllocateEntry()
{
    // No EventEntry constructor runs here: the caller fills in the fields.
    return static_cast<EventEntry*>(m_Pool.AllocateBlock());
}

void EventManager::DeallocateEntry(EventEntry* entry)
{
    m_Pool.Deallocate(entry);
}
