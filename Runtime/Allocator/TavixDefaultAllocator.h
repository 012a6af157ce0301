#pragma once
// TavixDefaultAllocator<LowLevelAllocator>: the heap allocator behind every
// regular label ("ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
// "ALLOC_PROFILER"). Each block is a system heap block with an 8-byte header
// (AllocationHeader.h); an address map records every live user pointer so
// that Contains answers without touching the block.
//
// Threads: any thread, without a lock: the address map is lock-free and the
// statistics are per-thread stripes (AllocatorStatistics.h); the system heap
// does the rest. Reallocating or freeing one block from two threads at once
// is the caller's race, as with malloc. User pointers are always 16-byte
// aligned (smaller alignments are raised to 16).

#include "Runtime/Allocator/AddressMap.h"
#include "Runtime/Allocator/AllocatorStatistics.h"
#include "Runtime/Allocator/BaseAllocator.h"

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

private:
    // Counted per block on top of the requested size.
    static constexpr uint64_t kBlockOverhead = 23;

    AddressMap m_AddressMap;
    AllocatorStatistics m_Statistics;
};

class LowLevelAllocator;
extern template class TavixDefaultAllocator<LowLevelAllocator>;
