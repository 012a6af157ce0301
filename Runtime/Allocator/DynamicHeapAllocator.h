#pragma once
// DynamicHeapAllocator<LowLevelAllocator>: a pool allocator over TLSF pools
// of a fixed size taken from the system heap; requests too large for a pool
// go straight to the system heap as "large allocations" with the 8-byte block
// header of AllocationHeader.h. It serves every label before the memory
// manager is initialised and after it shuts down ("ALLOC_FALLBACK").
//
// Pools live on two lists: "small" for requests whose aligned size is below
// the split threshold, "large" for the rest. The pool that served last is
// tried first; a pool whose last block is freed goes back to the system.
//
// Threads: with locking on, every operation is serialised on a recursive
// mutex; with it off, only the owning (main) thread may allocate and free.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/tlsf.h"
#include "Runtime/Threads/Mutex.h"

template<class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    // The low-level allocator argument is not used (its functions are static).
    DynamicHeapAllocator(uint64_t poolSize, uint64_t splitThreshold, bool useLocking, LLAlloc* lowLevel,
                         const char* name);
    // Returns every pool to the system; large allocations are left alone.
    ~DynamicHeapAllocator() override;

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    // TLSF block size for pool blocks, the requested size for large ones.
    uint64_t BlockSize(const void* ptr) const override;
    // TLSF consistency check of every pool.
    bool VerifyIntegrity() override;

    uint64_t UsedBytes() const override;
    uint64_t ReservedBytes() const override;
    uint64_t PeakUsedBytes() const override;
    uint64_t OverheadBytes() const override;
    int32_t AllocationCount() const override;

    // For tests and reports.
    int32_t PoolCount() const;

    // A pool, as kept on the lists.
    struct PoolElement
    {
        PoolElement* next;
        PoolElement* prev;
        tlsf_t tlsf;
        void* memory;
        uint32_t size;
        uint32_t allocationCount;
    };
    // One request served straight from the system.
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* user;
        uint64_t rawSize;
        uint64_t requestedSize;
    };

private:
    class OptionalLock;

    void* AllocateLocked(uint64_t size, int32_t alignment);
    bool DeallocateLocked(void* ptr);
    void* AllocateFromPool(PoolElement* pool, uint64_t size, uint64_t alignedSize, int32_t alignment);
    PoolElement* CreatePool(uint64_t size);
    void* AllocateLarge(uint64_t size, int32_t alignment);
    PoolElement* FindPool(const void* ptr) const;
    LargeAllocation* FindLarge(const void* ptr, LargeAllocation** previous) const;
    void ReleasePool(PoolElement* pool);

    uint64_t m_PoolSize;
    uint64_t m_SplitThreshold;
    bool m_UseLocking;
    mutable Mutex m_Mutex;
    PoolElement m_SmallPools; // list heads (circular)
    PoolElement m_LargePools;
    LargeAllocation* m_LargeAllocations = nullptr;
};

class LowLevelAllocator;
extern template class DynamicHeapAllocator<LowLevelAllocator>;
