#include "Runtime/Director/Memory/AnimationAllocators.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicStack.h"

namespace kinovar
{
namespace memory
{
namespace
{
// Pooled blocks are 64 << class bytes behind a 16-byte header: its first
// word is the free-list link, touched only by the free list (a late reader
// of the list may still read it after the block has left), its second the
// block's class, or kHeapBlock for a block straight from the heap.
constexpr uint32_t kSmallestPooledShift = 6;
constexpr uint32_t kPooledClassCount = 7;  // 64 .. 4096 bytes
constexpr uint32_t kHeapBlock = 0xFFFFu;
constexpr size_t kHeaderSize = 16;
static_assert((size_t(1) << (kSmallestPooledShift + kPooledClassCount - 1)) == kLargestPooledBlock);

struct BlockHeader
{
    AtomicNode* link;
    uint32_t sizeClass;
    uint32_t pad;
};
static_assert(sizeof(BlockHeader) == kHeaderSize);

struct BlockPool
{
    AtomicStack freeLists[kPooledClassCount];
    std::atomic<int32_t> created{0};
    std::atomic<int32_t> free{0};
};

BlockPool& Pool()
{
    static BlockPool s_Pool;
    return s_Pool;
}

uint32_t ClassOfSize(size_t size)
{
    uint32_t sizeClass = 0;
    while ((size_t(1) << (kSmallestPooledShift + sizeClass)) < size)
        ++sizeClass;
    return sizeClass;
}

void* Payload(BlockHeader* header) { return reinterpret_cast<char*>(header) + kHeaderSize; }
BlockHeader* HeaderOf(void* payload) { return reinterpret_cast<BlockHeader*>(static_cast<char*>(payload) - kHeaderSize); }
}

void* KinovarAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_Label != kMemAnimation)
        return TAVIX_MALLOC_ALIGNED(m_Label, size, alignment);
    // A size near the top would wrap with the header added: no block.
    if (size > SIZE_MAX - 2 * kHeaderSize - alignment)
        return nullptr;
    BlockHeader* header = nullptr;
    if (alignment > 16)
    {
        // Over-aligned blocks come from the heap too, with the header in
        // the padding before the payload: Deallocate reads it like any
        // other, and its pad word says how far back the heap block starts.
        char* base = static_cast<char*>(TAVIX_MALLOC_ALIGNED(kMemAnimation, alignment + size, alignment));
        if (base == nullptr)
            return nullptr;
        header = reinterpret_cast<BlockHeader*>(base + alignment - kHeaderSize);
        header->sizeClass = kHeapBlock;
        header->pad = alignment;
        return Payload(header);
    }
    if (size <= kLargestPooledBlock)
    {
        const uint32_t sizeClass = ClassOfSize(size);
        BlockPool& pool = Pool();
        if (AtomicNode* node = pool.freeLists[sizeClass].Pop())
        {
            pool.free.fetch_sub(1, std::memory_order_relaxed);
            header = reinterpret_cast<BlockHeader*>(node);
        }
        else
        {
            header = static_cast<BlockHeader*>(
                TAVIX_MALLOC_ALIGNED(kMemAnimation, kHeaderSize + (size_t(1) << (kSmallestPooledShift + sizeClass)), 16));
            if (header == nullptr)
                return nullptr;
            pool.created.fetch_add(1, std::memory_order_relaxed);
        }
        header->sizeClass = sizeClass;
        return Payload(header);
    }
    header = static_cast<BlockHeader*>(TAVIX_MALLOC_ALIGNED(kMemAnimation, kHeaderSize + size, 16));
    if (header == nullptr)
        return nullptr;
    header->sizeClass = kHeapBlock;
    header->pad = kHeaderSize;
    return Payload(header);
}

void KinovarAllocator::Deallocate(void* pointer)
{
    if (m_Label != kMemAnimation)
    {
        TAVIX_FREE(m_Label, pointer);
        return;
    }
    if (pointer == nullptr)
        return;
    BlockHeader* header = HeaderOf(pointer);
    if (header->sizeClass == kHeapBlock)
    {
        TAVIX_FREE(kMemAnimation, static_cast<char*>(pointer) - header->pad);
        return;
    }
    BlockPool& pool = Pool();
    const uint32_t sizeClass = header->sizeClass;
    pool.free.fetch_add(1, std::memory_order_relaxed);
    pool.freeLists[sizeClass].Push(reinterpret_cast<AtomicNode*>(header));
}

void PurgePooledBlocks()
{
    BlockPool& pool = Pool();
    for (AtomicStack& list : pool.freeLists)
    {
        AtomicNode* node = list.PopAll();
        while (node != nullptr)
        {
            AtomicNode* next = node->Next();
            TAVIX_FREE(kMemAnimation, node);
            pool.created.fetch_sub(1, std::memory_order_relaxed);
            pool.free.fetch_sub(1, std::memory_order_relaxed);
            node = next;
        }
    }
}

int32_t GetPooledBlocksCreated() { return Pool().created.load(std::memory_order_relaxed); }
int32_t GetPooledBlocksFree() { return Pool().free.load(std::memory_order_relaxed); }

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    // Offsets from the block's start, so nothing wraps near the top of the
    // address space.
    const size_t used = GetUsed();
    const size_t address = reinterpret_cast<size_t>(m_Current);
    const size_t padding = alignment > 1 ? (alignment - address % alignment) % alignment : 0;
    if (padding > m_Size - used || size > m_Size - used - padding)
        return nullptr;
    m_Current += padding;
    void* block = m_Current;
    m_Current += size;
    return block;
}
}
}
