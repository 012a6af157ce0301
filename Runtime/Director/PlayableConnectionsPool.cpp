/*
 * Keeps the memory for the slots of playable nodes in one lock-free free list per size class, so
 * connections can be made without an allocation while blocks are available. Take pops a block or
 * allocates one and sets the grew flag; Return pushes it back; Refill reads that flag and stocks
 * the classes that ran dry. The per-class counters created and inUse are shared by these functions
 * and give GetStats its figures. Purge empties the free lists and leaves blocks in use alone.
 */
#include "Runtime/Director/PlayableConnectionsPool.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
// New blocks per block ever created of a starved class at a refill.
constexpr float kPlayablePoolPreallocationFactor = 1.0f;

struct PlayableConnectionsPoolState
{
    AtomicStack freeLists[kPlayableConnectionsSizeClassCount];
    std::atomic<int32_t> created[kPlayableConnectionsSizeClassCount] = {};
    std::atomic<int32_t> inUse[kPlayableConnectionsSizeClassCount] = {};
    std::atomic<int32_t> grew{0};
};

// A function-local static: it is built at the first use, from whichever thread that comes, and so
// does not depend on the order in which other statics are constructed.
PlayableConnectionsPoolState& PoolState()
{
    static PlayableConnectionsPoolState s_State;
    return s_State;
}

PlayableConnections* NewPlayableConnectionsBlock(uint32_t sizeClass)
{
    const uint32_t capacity = 4u << sizeClass;
    // Rounded up to a multiple of 16 so that the input slots start aligned: a header of 40 bytes
    // would take 48, one of 48 stays 48.
    const size_t header = (sizeof(PlayableConnections) + 15) & ~size_t(15);
    // For size class 2 the capacity is 4 << 2 = 16, so 16 inputs and 16 outputs follow the header.
    const size_t size = header + capacity * (sizeof(PlayableInput) + sizeof(PlayableOutput));
    char* memory = static_cast<char*>(TAVIX_MALLOC(kMemDirector, size));
    PlayableConnections* block = new (memory) PlayableConnections();
    block->link = nullptr;
    block->sizeClass = sizeClass;
    block->inputs.SetInlineStorage(reinterpret_cast<PlayableInput*>(memory + header), capacity);
    block->outputs.SetInlineStorage(
        reinterpret_cast<PlayableOutput*>(memory + header + capacity * sizeof(PlayableInput)), capacity);
    return block;
}

void DeletePlayableConnectionsBlock(PlayableConnections* block)
{
    // The destructor frees slot arrays that have outgrown the block; the inline ones go with the
    // block's own memory.
    block->~PlayableConnections();
    TAVIX_FREE(kMemDirector, block);
}

PlayableConnections* BlockOfPoolNode(AtomicNode* node)
{
    // The link is the block's first word.
    return reinterpret_cast<PlayableConnections*>(node);
}

AtomicNode* PoolNodeOfBlock(PlayableConnections* block)
{
    return reinterpret_cast<AtomicNode*>(block);
}
}

namespace PlayableConnectionsPool
{
PlayableConnections* Take(uint32_t sizeClass)
{
    PlayableConnectionsPoolState& pool = PoolState();
    PlayableConnections* block = nullptr;
    if (AtomicNode* node = pool.freeLists[sizeClass].Pop())
    {
        block = BlockOfPoolNode(node);
        pool.inUse[sizeClass].fetch_add(1, std::memory_order_acq_rel);
    }
    else
    {
        block = NewPlayableConnectionsBlock(sizeClass);
        pool.created[sizeClass].fetch_add(1, std::memory_order_acq_rel);
        pool.inUse[sizeClass].fetch_add(1, std::memory_order_acq_rel);
        int32_t expected = 0;
        // Set once and left at 1 by later allocations, until Refill or Purge resets it.
        pool.grew.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    }
    // Clearing resets just the sizes. A block whose slots moved to larger storage keeps that
    // storage through the pool, so its capacity can exceed 4 << sizeClass.
    block->inputs.clear();
    block->outputs.clear();
    return block;
}

void Return(PlayableConnections* block)
{
    if (block == nullptr)
        return;
    PlayableConnectionsPoolState& pool = PoolState();
    // The class is read and the counter lowered before the push, because another thread may take
    // the block as soon as it is on the list.
    pool.inUse[block->sizeClass].fetch_sub(1, std::memory_order_acq_rel);
    pool.freeLists[block->sizeClass].Push(PoolNodeOfBlock(block));
}

void Refill()
{
    PlayableConnectionsPoolState& pool = PoolState();
    if (pool.grew.load(std::memory_order_acquire) == 0)
        return;
    for (uint32_t sizeClass = 0; sizeClass < kPlayableConnectionsSizeClassCount; ++sizeClass)
    {
        const int32_t created = pool.created[sizeClass].load(std::memory_order_acquire);
        // Classes never used, and those that still have a free block, are left as they are.
        if (created == 0 || !pool.freeLists[sizeClass].IsEmpty())
            continue;
        // With 3 blocks created and none free, 3 more are made and created becomes 6. They are not
        // counted in inUse, so they show up as free.
        const int32_t count = int32_t(float(created) * kPlayablePoolPreallocationFactor);
        for (int32_t i = 0; i < count; ++i)
            pool.freeLists[sizeClass].Push(PoolNodeOfBlock(NewPlayableConnectionsBlock(sizeClass)));
        pool.created[sizeClass].fetch_add(count, std::memory_order_acq_rel);
    }
    pool.grew.store(0, std::memory_order_release);
}

void Purge()
{
    PlayableConnectionsPoolState& pool = PoolState();
    for (uint32_t sizeClass = 0; sizeClass < kPlayableConnectionsSizeClassCount; ++sizeClass)
    {
        AtomicNode* node = pool.freeLists[sizeClass].PopAll();
        while (node != nullptr)
        {
            // The link lies inside the block, so it has to be read before the block is deleted.
            AtomicNode* next = node->Next();
            DeletePlayableConnectionsBlock(BlockOfPoolNode(node));
            pool.created[sizeClass].fetch_sub(1, std::memory_order_acq_rel);
            node = next;
        }
    }
    pool.grew.store(0, std::memory_order_release);
    // The nodes' own pooled blocks go with their connections.
    kinovar::memory::PurgePooledBlocks();
}

PlayableConnectionsPoolStats GetStats(uint32_t sizeClass)
{
    PlayableConnectionsPoolState& pool = PoolState();
    PlayableConnectionsPoolStats stats;
    stats.created = pool.created[sizeClass].load(std::memory_order_acquire);
    stats.inUse = pool.inUse[sizeClass].load(std::memory_order_acquire);
    // Derived from two separate loads, so the figures agree with each other exactly when no other
    // thread takes or returns blocks meanwhile.
    stats.free = stats.created - stats.inUse;
    return stats;
}

bool GetGrewFlag()
{
    return PoolState().grew.load(std::memory_order_acquire) != 0;
}
}
