#pragma once
// SmallBlockHeap: the small blocks (up to 1,008 bytes, alignment up to 16) of
// one TavixDefaultAllocator, served from per-thread caches without a lock or
// a locked instruction in the common case.
//
// Memory: one reserved address range per heap (8 GiB of address space,
// nothing committed), cut into 64 KiB slabs that are committed on first use.
// A slab holds blocks of one stride (a multiple of 16: the 8-byte header of
// AllocationHeader.h, then the user bytes); user pointers are 16-byte aligned
// and carry the same header as the allocator's other blocks (size << 1, no
// padding), so BlockSize reads them alike. Ownership is a range test; a block
// is live while its header is not 0 (freeing clears it), so Contains needs no
// map. A slab's own header, then its blocks, start at one of 16 cache lines
// chosen by the slab's place (SlabOf finds it from the address alone).
//
// Threads: each thread takes a cache of its own (per heap) on its first small
// allocation and gives it back when it ends; the next new thread adopts it.
// A cache owns its slabs: the owner allocates and frees in them with plain
// loads and stores. A block freed by another thread is pushed onto its slab's
// remote list (one compare-and-swap) and the slab onto its owner's list of
// slabs with remote frees; the owner takes both back when its current slab
// runs out. Committing a slab or taking a cache takes the heap's lock (a
// spin lock: those steps are short and rare, and the object must stay small,
// as it lives in the memory manager's fixed arena).
//
// Slabs are never returned to the system: an emptied slab keeps its stride
// and serves its owner's later blocks of that size.

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/AllocatorPoisoning.h"


namespace SmallBlockHeapDetail
{
// Heaps that can hand out caches in one process (more fall back to the
// allocator's other way); a heap's index is never reused.
constexpr int32_t kMaxHeaps = 64;
// The calling thread's cache of each heap (null: none yet).
extern thread_local constinit void* t_Caches[kMaxHeaps];
}

class SmallBlockHeap
{
public:
    enum : uint64_t
    {
        kSlabSize = 65536,
        kMaxBlockSize = 1008,
        kStrideClasses = 64, // strides 16, 32, ... 1024
        kColours = 16,
    };

    SmallBlockHeap();
    ~SmallBlockHeap();
    SmallBlockHeap(const SmallBlockHeap&) = delete;
    SmallBlockHeap& operator=(const SmallBlockHeap&) = delete;

    // Whether TavixDefaultAllocator takes its small blocks from here. Not in
    // an AddressSanitizer build: its leak checker looks for pointers in the
    // system heap's blocks, not in slabs, and every block must stay a system
    // heap block of its own to be reported when leaked.
#if TAVIX_ADDRESS_SANITIZER
    static constexpr bool kUsedByAllocators = false;
#else
    static constexpr bool kUsedByAllocators = true;
#endif

    // Not a zero-byte block: its header would read as a freed one.
    static bool Serves(uint64_t size, int32_t alignment) { return size - 1 < kMaxBlockSize && alignment <= 16; }

    // A block of size bytes (1 to kMaxBlockSize), its header written; null
    // when none can be had here (the caller takes another way).
    void* Allocate(uint64_t size)
    {
        if (void* user = AllocateCached(size))
            return user;
        ThreadCache* cache = CurrentCache();
        return cache != nullptr ? AllocateSlow(cache, size) : nullptr;
    }
    // The same when the calling thread's cache can hand the block out at
    // once; null otherwise (no cache yet, or the current slab is used up),
    // and Allocate then does the rest. Nothing here calls out, so that the
    // memory manager's routing can inline it whole.
    void* AllocateCached(uint64_t size)
    {
        if (__builtin_expect(m_Index < 0, 0))
            return nullptr;
        ThreadCache* cache = static_cast<ThreadCache*>(SmallBlockHeapDetail::t_Caches[m_Index]);
        if (cache == nullptr)
            return nullptr;
        const uint32_t stride = Stride(size);
        Slab* slab = cache->current[stride / 16 - 1];
        char* user = slab != nullptr ? slab->Take(stride) : nullptr;
        if (user == nullptr)
            return nullptr;
        return Hand(slab, user, size);
    }

    // Whether ptr lies in this heap's range (any block of it, live or not).
    bool Owns(const void* ptr) const { return uintptr_t(ptr) - m_Base < m_Size; }
    // Frees a live block of this heap (any thread).
    void Free(void* ptr)
    {
        char* user = static_cast<char*>(ptr);
        Slab* slab = SlabOf(user);
        // A zero header marks the block free (Contains).
        WriteHeader(user, 0);
        TAVIX_UNPOISON_MEMORY(user, 8);
        TAVIX_POISON_MEMORY(user + 8, slab->stride - 16);
        ThreadCache* cache = m_Index >= 0 ? static_cast<ThreadCache*>(SmallBlockHeapDetail::t_Caches[m_Index]) : nullptr;
        if (slab->owner != cache)
        {
            FreeRemote(slab, user);
            return;
        }
        *reinterpret_cast<char**>(user) = slab->localFree;
        slab->localFree = user;
        if (slab->state == kFull)
            MakeAvailable(cache, slab);
    }
    // Whether ptr is the user pointer of a live block. Inline, and without a
    // division: every free under a label asks it first.
    bool Contains(const void* ptr) const
    {
        const uint64_t offset = uintptr_t(ptr) - m_Base;
        if (offset >= m_Size || offset / kSlabSize >= m_SlabCount.load(std::memory_order_acquire))
            return false; // not ours, or never committed
        const Slab* slab = SlabOf(ptr);
        // Below the first block (the header, or the colour's gap) it wraps.
        const uint64_t fromFirst = uintptr_t(ptr) - uintptr_t(slab->First());
        if (fromFirst >= kSlabSize)
            return false;
        const uint32_t index = uint32_t((fromFirst * slab->strideReciprocal) >> 32);
        if (index * slab->stride != fromFirst)
            return false; // inside a block
        TAVIX_UNPOISON_MEMORY(const_cast<char*>(static_cast<const char*>(ptr)) - 8, 8);
        uint64_t header;
        std::memcpy(&header, static_cast<const char*>(ptr) - 8, 8);
        return header != 0;
    }

    // Slabs committed so far (for tests and statistics).
    uint32_t GetSlabCount() const { return m_SlabCount.load(std::memory_order_relaxed); }

private:
    struct ThreadCache;

    // Where a slab stands in its owner's cache: its stride's current slab,
    // on the stride's list of slabs with free blocks, or neither (it was
    // full when it stopped being current; its first freed block lists it).
    enum SlabState : uint8_t
    {
        kFull,
        kListed,
        kCurrent,
    };

    struct Slab
    {
        ThreadCache* owner;
        uint32_t stride;
        // 2^32 / stride rounded up: an offset below the slab size times this,
        // shifted down by 32, is the offset divided by the stride, exactly.
        uint32_t strideReciprocal;
        uint32_t capacity;
        // Owner only.
        uint32_t bumped;
        char* localFree;
        Slab* nextAvailable;
        uint8_t state; // SlabState
        // Any thread.
        std::atomic<char*> remoteFree;
        Slab* nextRemote;

        char* First() { return reinterpret_cast<char*>(this) + kFirstBlockOffset; }
        const char* First() const { return reinterpret_cast<const char*>(this) + kFirstBlockOffset; }
        char* Take(uint32_t stride)
        {
            if (char* user = localFree)
            {
                localFree = *reinterpret_cast<char**>(user);
                return user;
            }
            if (bumped < capacity)
                return First() + uint64_t(bumped++) * stride;
            (void)stride;
            return nullptr;
        }
    };
    // User pointers of a slab start here (16-aligned, header at -8).
    static constexpr uint64_t kFirstBlockOffset = (sizeof(Slab) + 8 + 15) / 16 * 16;

    struct ThreadCache
    {
        SmallBlockHeap* heap;
        Slab* current[kStrideClasses];
        // Owner only: slabs of each stride with free blocks, besides current.
        Slab* available[kStrideClasses];
        std::atomic<Slab*> remoteSlabs;
        ThreadCache* nextPooled;
        ThreadCache* nextCreated;
    };

    static uint32_t Stride(uint64_t size) { return uint32_t((size + 8 + 15) & ~uint64_t(15)); }
    // A slab's header, and its blocks after it, start at one of kColours
    // cache lines, by the slab's place in the range: the headers and first
    // blocks of a thread's slabs (all of them aligned to the slab size) would
    // otherwise all fall into the same set of every cache level.
    static uintptr_t ColourOffset(uintptr_t slabStart) { return (slabStart / kSlabSize) % kColours * 64; }
    static Slab* SlabOf(const void* ptr)
    {
        const uintptr_t start = uintptr_t(ptr) & ~(uintptr_t(kSlabSize) - 1);
        return reinterpret_cast<Slab*>(start + ColourOffset(start));
    }

    ThreadCache* CurrentCache()
    {
        if (__builtin_expect(m_Index < 0, 0))
            return nullptr;
        if (void* cache = SmallBlockHeapDetail::t_Caches[m_Index])
            return static_cast<ThreadCache*>(cache);
        return AttachCache();
    }
    ThreadCache* AttachCache();
    void* AllocateSlow(ThreadCache* cache, uint64_t size);
    void FreeRemote(Slab* slab, char* user);
    static void WriteHeader(char* user, uint64_t size)
    {
        const uint64_t word = size << 1;
        std::memcpy(user - 8, &word, 8);
    }
    static void* Hand(Slab* slab, char* user, uint64_t size)
    {
        TAVIX_UNPOISON_MEMORY(user - 8, size + 8);
        WriteHeader(user, size);
        // The stride's slack is never the caller's.
        TAVIX_POISON_MEMORY(user + size, slab->stride - 8 - size);
        return user;
    }
    void DrainRemoteFrees(ThreadCache* cache);
    void MakeAvailable(ThreadCache* cache, Slab* slab);
    Slab* NewSlab(ThreadCache* cache, uint32_t stride);

    friend struct SmallBlockHeapThreadExit;
    void ReleaseCache(ThreadCache* cache);

    class SpinLock
    {
    public:
        explicit SpinLock(std::atomic<bool>& flag);
        ~SpinLock() { m_Flag.store(false, std::memory_order_release); }
    private:
        std::atomic<bool>& m_Flag;
    };

    uintptr_t m_Base = 0;
    uint64_t m_Size = 0;
    void* m_Mapping = nullptr;
    int32_t m_Index = -1;
    std::atomic<uint32_t> m_SlabCount{0};
    std::atomic<bool> m_Lock{false};
    ThreadCache* m_PooledCaches = nullptr;
    ThreadCache* m_CreatedCaches = nullptr;
};
