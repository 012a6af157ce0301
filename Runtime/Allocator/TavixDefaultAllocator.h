#pragma once
// TavixDefaultAllocator<LowLevelAllocator>: the heap allocator behind every
// regular label ("ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
// "ALLOC_PROFILER"). Every block carries an 8-byte header
// (AllocationHeader.h). Small blocks (up to 1,008 bytes, alignment up to 16)
// come from the allocator's SmallBlockHeap: per-thread caches over slabs of
// its own address range, whose ownership is a range test (not in an
// AddressSanitizer build, see SmallBlockHeap::kUsedByAllocators). Larger or more
// aligned blocks (and small ones when the small-block heap cannot serve) are
// system heap blocks; an address map records every live user pointer of
// those so that Contains answers without touching the block.
//
// Threads: any thread, without a lock: the small-block caches are per
// thread, the address map is lock-free and the statistics are per-thread
// stripes (AllocatorStatistics.h); the system heap does the rest. Reallocating or freeing one block from two threads at once
// is the caller's race, as with malloc. User pointers are always 16-byte
// aligned (smaller alignments are raised to 16).

#include "Runtime/Allocator/AddressMap.h"
#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/AllocatorStatistics.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/SmallBlockHeap.h"

template<class LLAlloc>
class TavixDefaultAllocator : public BaseAllocator
{
public:
    explicit TavixDefaultAllocator(const char* name);

    void* Allocate(uint64_t size, int32_t alignment) override;
    // A failed reallocation returns null and leaves the old block valid,
    // registered and counted.
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment) override;
    void Deallocate(void* ptr) override;
    // Forgets the pointer and frees it when it was recorded.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    uint64_t BlockSize(const void* ptr) const override;

    uint64_t UsedBytes() const override;
    uint64_t ReservedBytes() const override;
    uint64_t PeakUsedBytes() const override;
    uint64_t OverheadBytes() const override;
    int32_t AllocationCount() const override;

    // The memory manager's way for small blocks, inlined into its routing:
    // a block from the calling thread's small-block cache, counted in the
    // thread's statistics slot, or null when the cache cannot hand one out
    // at once (Allocate then does, whatever the request).
    void* AllocateCached(uint64_t size, int32_t alignment, int32_t slot)
    {
        if (!SmallBlockHeap::kUsedByAllocators || !SmallBlockHeap::Serves(size, alignment))
            return nullptr;
        void* user = m_SmallBlocks.AllocateCached(size);
        if (user != nullptr)
            m_Statistics.AddInSlot(slot, size);
        return user;
    }
    // Frees ptr when it is a live small block of this allocator (the exact
    // ownership test of TryDeallocate); false leaves it alone.
    bool TryFreeCached(void* ptr, int32_t slot)
    {
        if (!SmallBlockHeap::kUsedByAllocators || !m_SmallBlocks.Contains(ptr))
            return false;
        m_Statistics.RemoveInSlot(slot, AllocationHeader::Size(ptr));
        m_SmallBlocks.Free(ptr);
        return true;
    }

private:
    // The system heap's way: a block with its header, recorded in the map.
    void* AllocateFromSystem(uint64_t size, int32_t alignment);

    // Counted per block on top of the requested size.
    static constexpr uint64_t kBlockOverhead = 23;

    AddressMap m_AddressMap;
    AllocatorStatistics m_Statistics;
    SmallBlockHeap m_SmallBlocks;
};

class LowLevelAllocator;
extern template class TavixDefaultAllocator<LowLevelAllocator>;
