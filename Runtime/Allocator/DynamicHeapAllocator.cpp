/*
 * Serves requests from TLSF pools and turns to single system heap blocks when no pool can help.
 * Allocation picks a list by aligned size, then tries its front pool, the other pools, a new pool
 * and finally AllocateLarge. Freeing finds the owner by address, first among the pool ranges and
 * then in the list of large blocks. The public methods take the mutex through OptionalLock, while
 * the private helpers expect the caller to have done so, because they change the lists and the
 * byte counters together.
 */
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <cstring>
#include <initializer_list>
#include <time.h>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
constexpr int32_t kLargeAllocationProbes = 4;

void SleepSeconds(double seconds)
{
    // nanosleep wants the fraction apart from the whole seconds: 0.15 becomes 0 s and about
    // 150,000,000 ns.
    timespec ts;
    ts.tv_sec = time_t(seconds);
    ts.tv_nsec = long((seconds - double(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

// A head that points at itself is an empty list. Being circular, the lists need no null checks on
// linking or unlinking.
template<class Element>
void ListInit(Element& head) { head.next = head.prev = &head; }

template<class Element>
void ListUnlink(Element* e)
{
    // The element keeps its old links, so it must be pushed again or freed afterwards.
    e->prev->next = e->next;
    e->next->prev = e->prev;
}

template<class Element>
void ListPushFront(Element& head, Element* e)
{
    // The new element copies head.next before that link is overwritten; otherwise the rest of the
    // list would be lost.
    e->next = head.next;
    e->prev = &head;
    head.next->prev = e;
    head.next = e;
}
}

// Locks when the allocator locks, or always (for queries from other threads).
template<class LLAlloc>
class DynamicHeapAllocator<LLAlloc>::OptionalLock
{
public:
    // A null m_Mutex records that nothing was locked, so the destructor unlocks exactly when the
    // constructor locked.
    OptionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~OptionalLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    Mutex* m_Mutex;
};

template<class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(uint64_t poolSize, uint64_t splitThreshold, bool useLocking,
                                                    LLAlloc*, const char* name)
    : BaseAllocator(name)
    , m_PoolSize(poolSize)
    , m_SplitThreshold(splitThreshold)
    , m_UseLocking(useLocking)
{
    // Both heads must be linked to themselves before the first request. No pool is taken here; the
    // first one is created on demand.
    ListInit(m_SmallPools);
    ListInit(m_LargePools);
}

template<class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    for (PoolElement* head : {&m_SmallPools, &m_LargePools})
    {
        // ReleasePool unlinks the front pool, so the loop ends once the head points at itself
        // again.
        while (head->next != head)
            ReleasePool(head->next);
    }
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::ReleasePool(PoolElement* pool)
{
    ListUnlink(pool);
    tlsf_destroy(pool->tlsf);
    // The range goes back to the system heap, whose next user must not meet poison left by this
    // pool.
    TAVIX_UNPOISON_MEMORY(pool->memory, pool->size);
    LLAlloc::Free(pool->memory);
    m_ReservedBytes -= pool->size;
    LLAlloc::Free(pool);
}

template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::CreatePool(uint64_t size)
{
    // Halves the pool size while the system refuses, but keeps it above twice the request. With 16
    // MB pools and a 1 MB request it tries 16, 8 and 4 MB, then gives up, as 2 MB is not more than
    // 2 * 1 MB. The caller has to put the result on a list.
    uint64_t attempt = m_PoolSize;
    void* memory = LLAlloc::Malloc(attempt);
    while (memory == nullptr && attempt / 2 > 2 * size)
    {
        attempt /= 2;
        memory = LLAlloc::Malloc(attempt);
    }
    if (memory == nullptr)
        return nullptr;
    tlsf_t tlsf = tlsf_create_with_pool(memory, attempt);
    PoolElement* pool = tlsf != nullptr ? static_cast<PoolElement*>(LLAlloc::Malloc(sizeof(PoolElement))) : nullptr;
    if (pool == nullptr)
    {
        // Reached when TLSF gives no handle or the record cannot be allocated. The TLSF control
        // data lies inside this memory, so freeing it is enough.
        LLAlloc::Free(memory);
        return nullptr;
    }
    pool->tlsf = tlsf;
    pool->memory = memory;
    pool->size = uint32_t(attempt);
    pool->allocationCount = 0;
    // The whole pool counts as reserved, whatever part of it is handed out.
    m_ReservedBytes += attempt;
    // Nothing in a fresh pool belongs to a caller yet.
    TAVIX_POISON_MEMORY(memory, attempt);
    return pool;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateFromPool(PoolElement* pool, uint64_t size, uint64_t alignedSize,
                                                      int32_t alignment)
{
    // A null result only means that this pool has no fitting free block. No counter has changed
    // yet, so the caller can try the next pool.
    void* ptr = tlsf_memalign(pool->tlsf, size_t(alignment), alignedSize);
    if (ptr == nullptr)
        return nullptr;
    pool->allocationCount++;
    // Counts the real block size, not the request, because DeallocateLocked can read only that
    // size back from TLSF.
    m_UsedBytes += tlsf_block_size(ptr);
    if (m_UsedBytes > m_PeakUsedBytes)
        m_PeakUsedBytes = m_UsedBytes;
    m_AllocationCount++;
    // Only the requested bytes are opened; the tail added by rounding stays poisoned, so the
    // sanitizer reports overruns into it.
    TAVIX_UNPOISON_MEMORY(ptr, size);
    return ptr;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(uint64_t size, int32_t alignment)
{
    uint64_t rawSize = AllocationHeader::RawSize(size, alignment);
    void* raw = nullptr;
    // The wait grows with each probe: 50, 100, 150 and 200 ms, half a second in all before giving
    // up. A lock taken by the caller stays held meanwhile.
    for (int32_t probe = 1; probe <= kLargeAllocationProbes; ++probe)
    {
        raw = LLAlloc::Malloc(rawSize);
        if (raw != nullptr)
            break;
        PrintConsoleMessage("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
                            probe, (unsigned long long)size);
        SleepSeconds(probe * 0.05);
    }
    LargeAllocation* record = raw != nullptr ? static_cast<LargeAllocation*>(LLAlloc::Malloc(sizeof(LargeAllocation))) : nullptr;
    // Covers both failures: no raw memory, or raw memory without a record, which FindLarge could
    // never find again.
    if (record == nullptr)
    {
        LLAlloc::Free(raw);
        PrintConsoleMessage("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                            (unsigned long long)size);
        return nullptr;
    }
    void* user = AllocationHeader::Write(raw, size, alignment);
    *record = LargeAllocation{m_LargeAllocations, raw, user, rawSize, size};
    m_LargeAllocations = record;
    // Used and reserved grow by the request and overhead by the rest: with size 1000 and a rawSize
    // of 1024, by 1000 and 24. DeallocateLocked subtracts the same figures, taken from the record.
    m_UsedBytes += size;
    m_ReservedBytes += size;
    m_OverheadBytes += rawSize - size;
    if (m_UsedBytes > m_PeakUsedBytes)
        m_PeakUsedBytes = m_UsedBytes;
    m_AllocationCount++;
    char* end = static_cast<char*>(user) + size;
    TAVIX_POISON_MEMORY(end, static_cast<char*>(raw) + rawSize - end);
    (void)end;
    return user;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(uint64_t size, int32_t alignment)
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    return AllocateLocked(size, alignment);
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLocked(uint64_t size, int32_t alignment)
{
    if (alignment < 8)
        alignment = 8;
    // Rounds up to a multiple of the alignment, which must be a power of two for the mask to work:
    // 100 bytes at 16 become 112. A size close to the 64-bit limit wraps to a smaller value and is
    // refused below.
    uint64_t alignedSize = (size + uint64_t(alignment) - 1) & ~(uint64_t(alignment) - 1);
    if (alignedSize < size)
        return nullptr;
    // Each power-of-two range is cut into 32 steps. For 1048 the top bit is 1024, so the step is
    // 32 and the result 1056. The smallest value to get here is 40, so the shift cannot go
    // negative.
    if (alignedSize > 32)
    {
        // Round to the TLSF size class so that used bytes match block sizes.
        uint64_t step = uint64_t(1) << (63 - __builtin_clzll(alignedSize) - 5);
        uint64_t rounded;
        if (__builtin_add_overflow(alignedSize, step - 1, &rounded))
        {
            LogMessage("Size overflow in allocator.", 0, "", __LINE__, kLogFatal | kLogError, 0);
            return nullptr;
        }
        alignedSize = rounded & ~(step - 1);
    }

    // A request exactly at the threshold goes to the large list.
    PoolElement& list = m_SplitThreshold > alignedSize ? m_SmallPools : m_LargePools;
    void* ptr = nullptr;
    if (size < m_PoolSize && list.next != &list)
        ptr = AllocateFromPool(list.next, size, alignedSize, alignment);
    // The size limits narrow with the cost of the attempt. With 16 MB pools, the front pool is
    // tried below 16 MB, the full walk is made below 4 MB and a new pool is created below 8 MB.
    if (ptr == nullptr && size < m_PoolSize / 4)
    {
        // Walks from the back, so the front pool, which has just failed, comes last.
        for (PoolElement* pool = list.prev; pool != &list; pool = pool->prev)
        {
            ptr = AllocateFromPool(pool, size, alignedSize, alignment);
            if (ptr != nullptr)
            {
                // Moving the pool to the front makes it the first choice for the next request. The
                // loop must stop here, as pool->prev now leads elsewhere.
                ListUnlink(pool);
                ListPushFront(list, pool);
                break;
            }
        }
    }
    if (ptr == nullptr && 2 * size < m_PoolSize)
    {
        PoolElement* pool = CreatePool(size);
        if (pool != nullptr)
        {
            ListPushFront(list, pool);
            ptr = AllocateFromPool(pool, size, alignedSize, alignment);
        }
    }
    // Passes the original size, since a large block needs none of the TLSF rounding.
    if (ptr == nullptr)
        ptr = AllocateLarge(size, alignment);
    return ptr;
}

template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::FindPool(const void* ptr) const
{
    const char* p = static_cast<const char*>(ptr);
    for (const PoolElement* head : {&m_SmallPools, &m_LargePools})
    {
        for (PoolElement* pool = head->next; pool != head; pool = pool->next)
        {
            const char* start = static_cast<const char*>(pool->memory);
            // The end is excluded, so of two adjacent pools only one can match.
            if (p >= start && p < start + pool->size)
                return pool;
        }
    }
    return nullptr;
}

template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeAllocation*
DynamicHeapAllocator<LLAlloc>::FindLarge(const void* ptr, LargeAllocation** previous) const
{
    LargeAllocation* prev = nullptr;
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
    {
        if (large->user == ptr)
        {
            // A null previous tells the caller that the match is the list's first record, so that
            // m_LargeAllocations itself must be changed.
            if (previous != nullptr)
                *previous = prev;
            return large;
        }
        prev = large;
    }
    return nullptr;
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::DeallocateLocked(void* ptr)
{
    if (PoolElement* pool = FindPool(ptr))
    {
        // Read before tlsf_free, which may merge the block with free neighbours and so change its
        // size.
        size_t blockSize = tlsf_block_size(ptr);
        m_UsedBytes -= blockSize;
        m_AllocationCount--;
        pool->allocationCount--;
        tlsf_free(pool->tlsf, ptr);
        // Must come before ReleasePool, which unpoisons the pool and returns it; afterwards this
        // would poison memory that is no longer ours.
        TAVIX_POISON_MEMORY(ptr, blockSize);
        if (pool->allocationCount == 0)
            ReleasePool(pool);
        return true;
    }
    LargeAllocation* previous = nullptr;
    if (LargeAllocation* large = FindLarge(ptr, &previous))
    {
        m_UsedBytes -= large->requestedSize;
        m_ReservedBytes -= large->requestedSize;
        m_OverheadBytes -= large->rawSize - large->requestedSize;
        m_AllocationCount--;
        (previous != nullptr ? previous->next : m_LargeAllocations) = large->next;
        // AllocateLarge poisoned the bytes past the user's end, so the whole raw block is opened
        // before the system gets it back.
        TAVIX_UNPOISON_MEMORY(large->raw, large->rawSize);
        LLAlloc::Free(large->raw);
        LLAlloc::Free(large);
        return true;
    }
    return false;
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    OptionalLock lock(m_Mutex, m_UseLocking);
    // The result is dropped, so a pointer found in neither list is ignored; TryDeallocate reports
    // that case.
    DeallocateLocked(ptr);
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return false;
    OptionalLock lock(m_Mutex, m_UseLocking);
    return DeallocateLocked(ptr);
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* ptr, uint64_t size, int32_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    // Null here means the block was freed, whereas null for any other size means failure with the
    // old block untouched.
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    OptionalLock lock(m_Mutex, m_UseLocking);
    uint64_t oldSize = 0;
    if (PoolElement* pool = FindPool(ptr))
    {
        size_t oldBlockSize = tlsf_block_size(ptr);
        // An in-place resize keeps the address, so that address must already meet the new
        // alignment.
        bool aligned = alignment <= 8 || (reinterpret_cast<uintptr_t>(ptr) & (uintptr_t(alignment) - 1)) == 0;
        if (aligned && size < (uint64_t(1) << 32) && tlsf_resize_in_place(pool->tlsf, ptr, size_t(size)))
        {
            size_t newBlockSize = tlsf_block_size(ptr);
            m_UsedBytes = m_UsedBytes - oldBlockSize + newBlockSize;
            if (m_UsedBytes > m_PeakUsedBytes)
                m_PeakUsedBytes = m_UsedBytes;
            // Poisons the larger of the two extents and then opens the request: shrinking from 256
            // to 100 bytes leaves everything after the first 100 closed.
            TAVIX_POISON_MEMORY(ptr, oldBlockSize > newBlockSize ? oldBlockSize : newBlockSize);
            TAVIX_UNPOISON_MEMORY(ptr, size);
            return ptr;
        }
        oldSize = oldBlockSize;
    }
    else if (LargeAllocation* large = FindLarge(ptr, nullptr))
    {
        // Large blocks are never resized in place; even a smaller size goes through the copy
        // below.
        oldSize = large->requestedSize;
    }
    else
    {
        return nullptr; // not this allocator's block
    }

    // Allocates before freeing, so a failure leaves the old block valid. Both blocks count as used
    // for a moment, which can raise the peak.
    void* fresh = AllocateLocked(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    // The old block's tail past what its caller asked for is poisoned; it is
    // copied whole and freed right after.
    TAVIX_UNPOISON_MEMORY(ptr, oldSize);
    std::memcpy(fresh, ptr, size < oldSize ? size : oldSize);
    DeallocateLocked(ptr);
    return fresh;
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* ptr) const
{
    // With locking off the main thread skips the mutex, but a query from another thread still
    // takes it.
    OptionalLock lock(m_Mutex, m_UseLocking || !CurrentThread::IsMainThread());
    return FindPool(ptr) != nullptr || FindLarge(ptr, nullptr) != nullptr;
}

template<class LLAlloc>
uint64_t DynamicHeapAllocator<LLAlloc>::BlockSize(const void* ptr) const
{
    OptionalLock lock(m_Mutex, m_UseLocking || !CurrentThread::IsMainThread());
    // Pool blocks carry no AllocationHeader, so they must be ruled out first. Any other pointer is
    // taken for a large block and its header is read, so it must belong to this allocator.
    if (FindPool(ptr) != nullptr)
        return tlsf_block_size(ptr);
    return AllocationHeader::Size(ptr);
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::VerifyIntegrity()
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    int faults = 0;
    for (PoolElement* head : {&m_SmallPools, &m_LargePools})
    {
        for (PoolElement* pool = head->next; pool != head; pool = pool->next)
        {
            // tlsf_check gives 0 for a pool that passes. Large allocations are not covered.
            faults += tlsf_check(pool->tlsf);
            tlsf_walk_pool(pool->tlsf, [](void*, size_t, int, void*) {}, nullptr);
        }
    }
    return faults == 0;
}

template<class LLAlloc>
int32_t DynamicHeapAllocator<LLAlloc>::PoolCount() const
{
    // Locks whatever m_UseLocking says, as do the getters below, because reports may come from any
    // thread. The mutex is recursive, so a caller that holds it already does not block.
    OptionalLock lock(m_Mutex, true);
    int32_t count = 0;
    for (const PoolElement* head : {&m_SmallPools, &m_LargePools})
        for (PoolElement* pool = head->next; pool != head; pool = pool->next)
            count++;
    return count;
}

template<class LLAlloc>
uint64_t DynamicHeapAllocator<LLAlloc>::UsedBytes() const
{
    OptionalLock lock(m_Mutex, true);
    return m_UsedBytes;
}

template<class LLAlloc>
uint64_t DynamicHeapAllocator<LLAlloc>::ReservedBytes() const
{
    OptionalLock lock(m_Mutex, true);
    return m_ReservedBytes;
}

template<class LLAlloc>
uint64_t DynamicHeapAllocator<LLAlloc>::PeakUsedBytes() const
{
    OptionalLock lock(m_Mutex, true);
    return m_PeakUsedBytes;
}

template<class LLAlloc>
uint64_t DynamicHeapAllocator<LLAlloc>::OverheadBytes() const
{
    // Only large allocations add to this figure; the TLSF bookkeeping inside pools is not counted.
    OptionalLock lock(m_Mutex, true);
    return m_OverheadBytes;
}

template<class LLAlloc>
int32_t DynamicHeapAllocator<LLAlloc>::AllocationCount() const
{
    OptionalLock lock(m_Mutex, true);
    return m_AllocationCount;
}

// The method bodies are visible only here and the header declares this instantiation extern, so
// another low-level allocator type needs its own line.
template class DynamicHeapAllocator<LowLevelAllocator>;
