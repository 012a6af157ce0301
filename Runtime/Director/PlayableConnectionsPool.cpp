#include "Runtime/Director/PlayableConnectionsPool.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicStack.h"

PlayableConnections::PlayableConnections(uint32_t blockSizeClass)
    : link(), inputs(kMemDirector), outputs(kMemDirector), sizeClass(blockSizeClass)
{
    inputs.reserve(size_t(4) << blockSizeClass);
    outputs.reserve(size_t(4) << blockSizeClass);
}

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

PlayableConnectionsPoolState& PoolState()
{
    static PlayableConnectionsPoolState s_State;
    return s_State;
}

PlayableConnections* NewPlayableConnectionsBlock(uint32_t sizeClass)
{
    return TAVIX_NEW(PlayableConnections, kMemDirector)(sizeClass);
}

PlayableConnections* BlockOfPoolNode(AtomicNode* node)
{
    // The link is the block's first member.
    return reinterpret_cast<PlayableConnections*>(node);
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
        pool.grew.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    }
    block->inputs.clear();
    block->outputs.clear();
    return block;
}

void Return(PlayableConnections* block)
{
    if (block == nullptr)
        return;
    PlayableConnectionsPoolState& pool = PoolState();
    pool.inUse[block->sizeClass].fetch_sub(1, std::memory_order_acq_rel);
    pool.freeLists[block->sizeClass].Push(&block->link);
}

void Refill()
{
    PlayableConnectionsPoolState& pool = PoolState();
    if (pool.grew.load(std::memory_order_acquire) == 0)
        return;
    for (uint32_t sizeClass = 0; sizeClass < kPlayableConnectionsSizeClassCount; ++sizeClass)
    {
        const int32_t created = pool.created[sizeClass].load(std::memory_order_acquire);
        if (created == 0 || !pool.freeLists[sizeClass].IsEmpty())
            continue;
        const int32_t count = int32_t(float(created) * kPlayablePoolPreallocationFactor);
        for (int32_t i = 0; i < count; ++i)
            pool.freeLists[sizeClass].Push(&NewPlayableConnectionsBlock(sizeClass)->link);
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
            AtomicNode* next = node->Next();
            TAVIX_DELETE(BlockOfPoolNode(node), kMemDirector);
            pool.created[sizeClass].fetch_sub(1, std::memory_order_acq_rel);
            node = next;
        }
    }
    pool.grew.store(0, std::memory_order_release);
}

PlayableConnectionsPoolStats GetStats(uint32_t sizeClass)
{
    PlayableConnectionsPoolState& pool = PoolState();
    PlayableConnectionsPoolStats stats;
    stats.created = pool.created[sizeClass].load(std::memory_order_acquire);
    stats.inUse = pool.inUse[sizeClass].load(std::memory_order_acquire);
    stats.free = stats.created - stats.inUse;
    return stats;
}

bool GetGrewFlag()
{
    return PoolState().grew.load(std::memory_order_acquire) != 0;
}
}
