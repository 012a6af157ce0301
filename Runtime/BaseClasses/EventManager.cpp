#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
const int32_t kEventBubbleSize = 4096;
const int32_t kEventBlocksPerBubble = kEventBubbleSize / int32_t(sizeof(EventEntry));

RuntimeStatic<EventManager> s_EventManager(kMemManager, 16, "EventManager", "", kRuntimeStaticCreateAtInitialize, 0);
}

EventManager* GetEventManager()
{
    return s_EventManager.Get();
}

EventManager::EventManager()
    : m_FreeList(nullptr), m_Bubbles(nullptr), m_BubbleCount(0), m_BubbleCapacity(0)
{
}

EventManager::~EventManager()
{
    for (int32_t i = 0; i < m_BubbleCount; ++i)
        TAVIX_FREE(kMemPoolAlloc, m_Bubbles[i]);
    TAVIX_FREE(kMemPoolAlloc, m_Bubbles);
}

bool EventManager::AddBubble()
{
    if (m_BubbleCount == m_BubbleCapacity)
    {
        int32_t capacity = m_BubbleCapacity == 0 ? 4 : m_BubbleCapacity * 2;
        void* grown = TAVIX_REALLOC(kMemPoolAlloc, m_Bubbles, uint64_t(capacity) * sizeof(void*));
        if (grown == nullptr)
            return false;
        m_Bubbles = static_cast<void**>(grown);
        m_BubbleCapacity = capacity;
    }
    char* bubble = static_cast<char*>(AllocateMemory(kEventBubbleSize, 16, kMemPoolAlloc,
                                                     kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (bubble == nullptr)
    {
        LogMessage("out of memory!", 0, "", __LINE__, kLogError, 0);
        return false;
    }
    m_Bubbles[m_BubbleCount++] = bubble;
    // Chain the blocks in address order in front of the current free list.
    for (int32_t i = kEventBlocksPerBubble - 1; i >= 0; --i)
    {
        FreeBlock* block = reinterpret_cast<FreeBlock*>(bubble + i * int32_t(sizeof(EventEntry)));
        block->next = m_FreeList;
        m_FreeList = block;
    }
    return true;
}

EventEntry* EventManager::AllocateEntry()
{
    if (m_FreeList == nullptr && !AddBubble())
        return nullptr;
    FreeBlock* block = m_FreeList;
    m_FreeList = block->next;
    return reinterpret_cast<EventEntry*>(block);
}

void EventManager::DeallocateEntry(EventEntry* entry)
{
    if (entry == nullptr)
        return;
    FreeBlock* block = reinterpret_cast<FreeBlock*>(entry);
    block->next = m_FreeList;
    m_FreeList = block;
}
