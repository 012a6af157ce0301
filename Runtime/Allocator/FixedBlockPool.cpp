/*
 * Hands out blocks of one size from bubbles, larger chunks taken from the memory manager, through
 * a free list whose links lie in the free blocks themselves. Allocate pops the front block and
 * adds a bubble when the list is empty; Deallocate pushes to the front, so the block freed last is
 * reused first. Bubbles are returned only when the pool is destroyed. Nothing here locks, so
 * callers must serialise their use of a pool. A run-time registry at the end deletes the pools
 * handed to it.
 */
#include "Runtime/Allocator/FixedBlockPool.h"

#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstdio>

namespace
{
const int32_t kBubbleGranularity = 4096;

int32_t RoundUp(int32_t value, int32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Free blocks stay poisoned under the sanitizer; only these touch their link.
TAVIX_NO_SANITIZE_ADDRESS void* ReadNextFree(const void* block)
{
    return *static_cast<void* const*>(block);
}
TAVIX_NO_SANITIZE_ADDRESS void WriteNextFree(void* block, void* next)
{
    *static_cast<void**>(block) = next;
}
}

FixedBlockPool::FixedBlockPool(const char*, int32_t blockSize, int32_t bubbleSize, int32_t label, int32_t alignment)
    : m_Alignment(alignment)
    , m_Label(label)
{
    // A free block must hold an aligned pointer, hence at least 8 bytes and a multiple of 8. A
    // block size of 20 and a bubble size of 1000 become 24 and 4096, giving 170 blocks with 16
    // bytes left over.
    m_BlockSize = RoundUp(blockSize < 8 ? 8 : blockSize, 8);
    m_BubbleSize = RoundUp(bubbleSize < m_BlockSize ? m_BlockSize : bubbleSize, kBubbleGranularity);
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

FixedBlockPool::~FixedBlockPool()
{
    for (int32_t i = 0; i < m_BubbleCount; ++i)
    {
        // Free blocks are still poisoned, and the memory manager must get the bubble back fully
        // accessible.
        TAVIX_UNPOISON_MEMORY(m_Bubbles[i], m_BubbleSize);
        TAVIX_FREE(m_Label, m_Bubbles[i]);
    }
    TAVIX_FREE(m_Label, m_Bubbles);
    m_Bubbles = nullptr;
    m_BubbleCount = 0;
    m_BubbleCapacity = 0;
    m_FreeList = nullptr;
}

void* FixedBlockPool::Allocate(int32_t size)
{
    if (size > m_BlockSize)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "requested larger amount than block size! requested: %d, blocksize: %d",
                      size, m_BlockSize);
        ErrorString(message);
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        // AddBubble returns nothing; a list that is still empty is the sign that it failed or that
        // growth is off.
        AddBubble();
        if (m_FreeList == nullptr)
            return nullptr;
    }
    FreeBlock* block = m_FreeList;
    m_FreeList = static_cast<FreeBlock*>(ReadNextFree(block));
    // The bytes past the requested size stay poisoned.
    TAVIX_UNPOISON_MEMORY(block, size > 0 ? size : 0);
    return block;
}

void FixedBlockPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    TAVIX_POISON_MEMORY(block, m_BlockSize);
    // The link overwrites the first 8 bytes of the block, which must come from this pool and must
    // not be on the list already.
    WriteNextFree(block, m_FreeList);
    m_FreeList = static_cast<FreeBlock*>(block);
}

void FixedBlockPool::AddBubble()
{
    if (!m_CanGrow)
        return;
    char* bubble = static_cast<char*>(
        AllocateMemory(m_BubbleSize, m_Alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    // The table grows to 4, 8, 16 entries and so on. m_Bubbles is replaced only on success, so a
    // failure keeps the earlier bubbles known to the destructor.
    if (m_BubbleCount == m_BubbleCapacity)
    {
        int32_t capacity = m_BubbleCapacity == 0 ? 4 : m_BubbleCapacity * 2;
        void** bubbles = static_cast<void**>(ReallocateMemory(m_Bubbles, sizeof(void*) * capacity, 16, m_Label,
                                                              kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
        if (bubbles == nullptr)
        {
            // The bubble is not in the table yet, so it would leak if it were not freed here.
            TAVIX_FREE(m_Label, bubble);
            ErrorString("out of memory!");
            return;
        }
        m_Bubbles = bubbles;
        m_BubbleCapacity = capacity;
    }
    m_Bubbles[m_BubbleCount++] = bubble;

    // Blocks in address order, the last one in front of the old free list.
    for (int32_t i = 0; i < m_BlocksPerBubble - 1; ++i)
        reinterpret_cast<FreeBlock*>(bubble + i * m_BlockSize)->next =
            reinterpret_cast<FreeBlock*>(bubble + (i + 1) * m_BlockSize);
    // When Allocate calls this the old list is empty, so the last block gets a null link and ends
    // the chain.
    reinterpret_cast<FreeBlock*>(bubble + (m_BlocksPerBubble - 1) * m_BlockSize)->next = m_FreeList;
    m_FreeList = reinterpret_cast<FreeBlock*>(bubble);
    // Comes last because the links above are written with ordinary stores, which the sanitizer
    // would report on poisoned memory.
    TAVIX_POISON_MEMORY(bubble, m_BubbleSize);
}

// ---------------------------------------------------------------------------
// Registry of pools released at run-time clean-up.

namespace
{
// Owns the pools added to it: they must come from the matching allocation label, be added once and
// not be deleted elsewhere.
class FixedBlockPoolRegistry
{
public:
    FixedBlockPoolRegistry() = default;
    ~FixedBlockPoolRegistry()
    {
        for (int32_t i = 0; i < m_Count; ++i)
            TAVIX_DELETE(m_Pools[i], kMemPoolAlloc);
        TAVIX_FREE(kMemPoolAlloc, m_Pools);
    }

    void Add(FixedBlockPool* pool)
    {
        if (m_Count == m_Capacity)
        {
            int32_t capacity = m_Capacity == 0 ? 16 : m_Capacity * 2;
            FixedBlockPool** pools = static_cast<FixedBlockPool**>(
                ReallocateMemory(m_Pools, sizeof(FixedBlockPool*) * capacity, 16, kMemPoolAlloc, 0, "", __LINE__));
            if (pools == nullptr)
                return; // reported by the memory manager; the pool stays its owner's
            m_Pools = pools;
            m_Capacity = capacity;
        }
        m_Pools[m_Count++] = pool;
    }
    int32_t Count() const { return m_Count; }

private:
    FixedBlockPool** m_Pools = nullptr;
    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
};

RuntimeStatic<FixedBlockPoolRegistry> s_FixedBlockPoolRegistry(kMemPoolAlloc, 16, "FixedBlockPoolRegistry", "",
                                                               kRuntimeStaticCreateAtInitialize);
}

void RegisterFixedBlockPool(FixedBlockPool* pool)
{
    if (pool == nullptr)
        return;
    // A pool registered before run-time initialisation creates the registry.
    s_FixedBlockPoolRegistry.GetOrCreate()->Add(pool);
}

int32_t GetRegisteredFixedBlockPoolCount()
{
    // Checks Exists first, so that merely asking for the count does not create the registry.
    return s_FixedBlockPoolRegistry.Exists() ? s_FixedBlockPoolRegistry->Count() : 0;
}
