/*
 * Holds the uncommon paths of the small block heap: reserving the range, attaching and pooling
 * thread caches, committing slabs and passing blocks freed by other threads back to their owner.
 * AllocateSlow ties them together: it drains remote frees, retries the current slab, then takes a
 * listed slab, then a new one. The heap's lock guards the cache lists and slab commits, while
 * remote frees travel over atomic lists.
 */
#include "Runtime/Allocator/SmallBlockHeap.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sched.h>
#include <sys/mman.h>

#include "Runtime/Allocator/AllocatorPoisoning.h"

namespace SmallBlockHeapDetail
{
thread_local constinit void* t_Caches[kMaxHeaps] = {};
}

using namespace SmallBlockHeapDetail;

namespace
{
// 8 GiB holds 131,072 slabs of 64 KiB.
constexpr uint64_t kReservedBytes = uint64_t(8) << 30;

// Only ever counts up, so a stale t_Caches slot of a destroyed heap can't be taken for a later
// heap's.
std::atomic<int32_t> s_NextIndex{0};
// Live heaps by index, for the thread-exit hand-back (null once destroyed).
std::atomic<SmallBlockHeap*> s_Heaps[kMaxHeaps];

// Set while this thread's caches are being given back: the thread then
// takes no new one (its last frees go the remote way).
thread_local bool t_Exiting = false;
}

// Gives a thread's caches back to their heaps when the thread ends.
struct SmallBlockHeapThreadExit
{
    bool armed = false;
    ~SmallBlockHeapThreadExit()
    {
        t_Exiting = true;
        for (int32_t i = 0; i < kMaxHeaps; ++i)
        {
            void* cache = t_Caches[i];
            // Clear the slot before the release: once pooled, the cache may be adopted by another
            // thread, and two threads must not both own it.
            t_Caches[i] = nullptr;
            SmallBlockHeap* heap = s_Heaps[i].load(std::memory_order_acquire);
            if (cache != nullptr && heap != nullptr)
                heap->ReleaseCache(static_cast<SmallBlockHeap::ThreadCache*>(cache));
        }
    }
};

SmallBlockHeap::SpinLock::SpinLock(std::atomic<bool>& flag) : m_Flag(flag)
{
    while (m_Flag.exchange(true, std::memory_order_acquire))
    {
        // Wait on plain loads, so that waiters don't keep pulling the cache line away from the
        // holder.
        while (m_Flag.load(std::memory_order_relaxed))
            sched_yield();
    }
}

SmallBlockHeap::SmallBlockHeap()
{
    const int32_t index = s_NextIndex.fetch_add(1, std::memory_order_relaxed);
    // On either early return m_Index stays -1 and m_Size 0: Owns is false for every pointer and
    // Allocate answers null.
    if (index >= kMaxHeaps)
        return;
    // Address space only: slabs are committed one by one.
    void* mapping = mmap(nullptr, kReservedBytes + kSlabSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    m_Mapping = mapping;
    // Round up to a slab boundary, which SlabOf's masking relies on; the extra slab reserved makes
    // room for it. A mapping at 0x12345000 gives base 0x12350000.
    m_Base = (reinterpret_cast<uintptr_t>(mapping) + kSlabSize - 1) & ~(uintptr_t(kSlabSize) - 1);
    m_Size = kReservedBytes;
    m_Index = index;
    s_Heaps[index].store(this, std::memory_order_release);
}

SmallBlockHeap::~SmallBlockHeap()
{
    if (m_Index >= 0)
        s_Heaps[m_Index].store(nullptr, std::memory_order_release);
    // This list holds every cache created, pooled or still attached, so no thread may use the heap
    // any more.
    while (ThreadCache* cache = m_CreatedCaches)
    {
        m_CreatedCaches = cache->nextCreated;
        std::free(cache);
    }
    if (m_Mapping != nullptr)
        munmap(m_Mapping, kReservedBytes + kSlabSize);
}

SmallBlockHeap::ThreadCache* SmallBlockHeap::AttachCache()
{
    if (t_Exiting)
        return nullptr;
    ThreadCache* cache = nullptr;
    {
        SpinLock lock(m_Lock);
        if (m_PooledCaches != nullptr)
        {
            // An adopted cache brings its slabs, free lists and pending remote frees along; slabs
            // name the cache as owner, not the thread, so nothing needs rewriting.
            cache = m_PooledCaches;
            m_PooledCaches = cache->nextPooled;
        }
        else
        {
            // The system heap directly: the engine's heaps sit on top of this.
            cache = static_cast<ThreadCache*>(std::calloc(1, sizeof(ThreadCache)));
            if (cache == nullptr)
                return nullptr;
            cache->heap = this;
            cache->nextCreated = m_CreatedCaches;
            m_CreatedCaches = cache;
        }
    }
    // Constructed on the thread's first pass through here; its destructor at thread end covers the
    // caches of all heaps.
    thread_local SmallBlockHeapThreadExit exit;
    exit.armed = true;
    t_Caches[m_Index] = cache;
    return cache;
}

void SmallBlockHeap::ReleaseCache(ThreadCache* cache)
{
    // The lock also hands the old owner's plain writes over to the thread that adopts the cache.
    SpinLock lock(m_Lock);
    cache->nextPooled = m_PooledCaches;
    m_PooledCaches = cache;
}

void SmallBlockHeap::MakeAvailable(ThreadCache* cache, Slab* slab)
{
    const uint32_t cls = slab->stride / 16 - 1;
    // A listed slab must not be listed twice, which would corrupt the list, and the current one is
    // already in use.
    if (slab->state != kFull)
        return;
    slab->state = kListed;
    slab->nextAvailable = cache->available[cls];
    cache->available[cls] = slab;
}

void SmallBlockHeap::DrainRemoteFrees(ThreadCache* cache)
{
    Slab* slab = cache->remoteSlabs.exchange(nullptr, std::memory_order_acquire);
    while (slab != nullptr)
    {
        // Read the link first: once the slab's list is taken, a remote free
        // may push the slab again (and rewrite the link); the exchange
        // releases this read to that thread.
        Slab* next = slab->nextRemote;
        // Taking the whole list leaves it empty, so the next remote free sees a null head and
        // announces the slab again.
        char* block = slab->remoteFree.exchange(nullptr, std::memory_order_acq_rel);
        while (block != nullptr)
        {
            char* following = *reinterpret_cast<char**>(block);
            *reinterpret_cast<char**>(block) = slab->localFree;
            slab->localFree = block;
            block = following;
        }
        MakeAvailable(cache, slab);
        slab = next;
    }
}

void* SmallBlockHeap::AllocateSlow(ThreadCache* cache, uint64_t size)
{
    // Size 100 plus the 8-byte header rounds up to stride 112, class 6.
    const uint32_t stride = Stride(size);
    const uint32_t cls = stride / 16 - 1;
    // Drain first: the current slab itself may get blocks back, and then no other slab is needed.
    DrainRemoteFrees(cache);
    Slab* slab = cache->current[cls];
    char* user = slab != nullptr ? slab->Take(stride) : nullptr;
    while (user == nullptr)
    {
        slab = cache->available[cls];
        if (slab != nullptr)
        {
            cache->available[cls] = slab->nextAvailable;
        }
        else if ((slab = NewSlab(cache, stride)) == nullptr)
            return nullptr;
        // The slab given up has no free block left.
        if (Slab* previous = cache->current[cls])
            previous->state = kFull;
        slab->state = kCurrent;
        cache->current[cls] = slab;
        user = slab->Take(stride);
    }
    return Hand(slab, user, size);
}

SmallBlockHeap::Slab* SmallBlockHeap::NewSlab(ThreadCache* cache, uint32_t stride)
{
    char* memory;
    {
        SpinLock lock(m_Lock);
        const uint32_t count = m_SlabCount.load(std::memory_order_relaxed);
        if ((uint64_t(count) + 1) * kSlabSize > m_Size)
            return nullptr;
        memory = reinterpret_cast<char*>(m_Base + uint64_t(count) * kSlabSize);
        // If this fails the count is unchanged, and the next call tries the same slab again.
        if (mprotect(memory, kSlabSize, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        // Counted only once accessible, since Contains reads slab headers below this count.
        m_SlabCount.store(count + 1, std::memory_order_release);
    }
    const uintptr_t colour = ColourOffset(reinterpret_cast<uintptr_t>(memory));
    Slab* slab = new (memory + colour) Slab();
    slab->owner = cache;
    slab->stride = stride;
    // For stride 48 this is 89,478,486; offset 96 times that, shifted down by 32, gives index 2.
    slab->strideReciprocal = uint32_t((uint64_t(1) << 32) / stride + 1);
    // The 8 added back is the first block's header, which lies just before First().
    const uint64_t blockBytes = kSlabSize - colour - kFirstBlockOffset + 8;
    slab->capacity = uint32_t(blockBytes / stride);
    slab->bumped = 0;
    slab->localFree = nullptr;
    slab->nextAvailable = nullptr;
    slab->state = kFull;
    slab->nextRemote = nullptr;
    // Blocks not handed out yet are nobody's.
    TAVIX_POISON_MEMORY(slab->First() - 8, blockBytes);
    return slab;
}

void SmallBlockHeap::FreeRemote(Slab* slab, char* user)
{
    // A failed exchange reloads head, so the link is rewritten on each try. After success the
    // block belongs to the owner and must not be touched here.
    char* head = slab->remoteFree.load(std::memory_order_relaxed);
    do
        *reinterpret_cast<char**>(user) = head;
    while (!slab->remoteFree.compare_exchange_weak(head, user, std::memory_order_acq_rel, std::memory_order_relaxed));
    // Whoever pushed onto the empty list does the announcing; a second push of the slab would
    // overwrite nextRemote while it is still linked.
    if (head != nullptr)
        return;
    // The slab's list was empty: tell its owner once.
    ThreadCache* owner = slab->owner;
    Slab* top = owner->remoteSlabs.load(std::memory_order_relaxed);
    do
        slab->nextRemote = top;
    while (!owner->remoteSlabs.compare_exchange_weak(top, slab, std::memory_order_release, std::memory_order_relaxed));
}
