#pragma once
// IphoneNewLabelAllocator ("IOS new_delete"): serves the global operator new
// and delete label. Small blocks (SmallBlockHeap::Serves) come from a
// small-block heap of its own, as the default allocators' do: most of what
// new and delete see is container nodes and small records, and the system
// heap's lock and header work were three times malloc's own cost there. The
// rest comes straight from the system heap.
//
// Ownership: the manager asks every allocator whether it owns a pointer that
// may have come from anywhere. Small blocks answer by the heap's range test.
// The system heap can only be asked about its own blocks (malloc_usable_size
// on a foreign pointer is undefined), so each system block carries a 16-byte
// header right before the user pointer:
//   {u64 tag = user address XOR a constant, u64 distance from the raw block}
// Contains compares the tag with the one the address must have; the tag is
// cleared when the block is freed, so a stale header never matches. Every
// engine block has at least 16 readable bytes in front of its user pointer
// (a header, a pool or a system heap chunk header), so the test reads no
// memory it may not. No lock is taken.
//
// Threads: any thread (small blocks through per-thread caches). No statistics.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/SmallBlockHeap.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    // The requested size of a small block; the usable bytes of a system
    // heap block after the user pointer.
    uint64_t BlockSize(const void* ptr) const override;

    // The memory manager's inline way for operator new and delete: a small
    // block from the calling thread's cache, or null when the cache cannot
    // hand one out at once (Allocate then does).
    void* AllocateCached(uint64_t size, int32_t alignment)
    {
        if (!SmallBlockHeap::kUsedByAllocators || !SmallBlockHeap::Serves(size, alignment))
            return nullptr;
        return m_SmallBlocks.AllocateCached(size);
    }
    // Frees ptr when it is a live small block of this allocator; false
    // leaves it alone.
    bool TryFreeCached(void* ptr)
    {
        if (!SmallBlockHeap::kUsedByAllocators || !m_SmallBlocks.Contains(ptr))
            return false;
        m_SmallBlocks.Free(ptr);
        return true;
    }

private:
    SmallBlockHeap m_SmallBlocks;
};
