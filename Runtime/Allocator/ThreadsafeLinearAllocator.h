#pragma once
// ThreadsafeLinearAllocator: scratch memory for label TempJobAlloc, which a
// job may take on one thread and free on another within a few frames.
//
// Threads: every operation may be called from any thread. Allocation is one
// atomic add on a block's state word, a free one compare-and-swap; only
// switching blocks and leaving the exhausted state take the mutex. The
// common allocation and free are inline (TryAllocateFast, DeallocateFast),
// so that the memory manager's entry points serve label 2 without a call.
//
// Memory comes from up to `capacity` fixed blocks of `blockSize` bytes, bump
// allocated; a block is recycled as a whole once its live count drops to 0
// and no thread allocates from it any more. Requests that do not fit a block
// (size + alignment + 15 not below the block size), or that arrive while
// every block is busy, overflow to label TempOverflow. Each allocation
// carries a 16-byte header (size; block index, overflow bit, distance to the
// raw start, a live marker and the frame generation), so a pointer it did
// not hand out is refused with a logged error instead of corrupting a block.
// In a sanitizer build headers, slack and freed blocks are poisoned.
//
// Layout: the blocks lie side by side in one reserved address range (a
// block is committed when it is first needed), so the block of a pointer is
// found by arithmetic. Each block's offset and live count share one 64-bit
// word on the block's own cache line: an allocation adds both at once, and
// a block is reset only by a compare-and-swap that sees no live allocation,
// so no allocation can slip into a block while it is reset. The last free of
// a block's allocations takes its offset back to 0, so freed memory is
// reused while it is still in the cache.
//
// Each thread keeps a hint to the block it allocates from, so that threads
// allocating at once work on different lines. A hint never keeps a block
// alive: a thread switching blocks prefers, in order, the current block if
// it has room and no other thread used it this frame or the last, idle
// blocks no other thread used then, a new block below the capacity, any idle
// block (shared from then on), the current block shared, and the full block
// itself once idle.
// The allocator-wide current block (-1 when exhausted) is the one most
// recently taken; threads without a hint start from it.

#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <unordered_set>

// Constants and header access shared by the allocator and its inline common
// ways (used by the memory manager's entry points).
namespace ThreadsafeLinearAllocatorDetail
{
constexpr uint64_t kHeaderSize = 16;
constexpr uint64_t kLiveMarker = 0xA11C0DE;
constexpr uint64_t kFreedMarker = 0xF4EED0E;
constexpr uint64_t kMarkerMask = 0xFFFFFFF;
constexpr uint64_t kOverflowBit = uint64_t(1) << 8;
// The bits a free checks in one compare: marker, overflow bit, block index.
constexpr uint64_t kFreeCheckMask = (kMarkerMask << 32) | kOverflowBit | 0xFF;

// A block's state word: used offset above, live allocations below. A block
// holds at most block size / 32 allocations, and the offset may run past the
// block size by one request per thread that finds the block full.
constexpr int kLiveBits = 26;
constexpr uint64_t kLiveMask = (uint64_t(1) << kLiveBits) - 1;

// Per thread, the block each allocator was last served from, in slots picked
// by the allocator's identifier (two allocators in one slot only cost each
// other their hints). A slot holds an identifier only with a block index,
// never with -1 (identifiers start at 1, so an empty slot matches none).
struct BlockHint
{
    uint32_t allocator;
    int32_t index;
};
constexpr uint32_t kHintSlots = 8;
extern thread_local constinit BlockHint t_Hints[kHintSlots];

// The allocator's frame state: the frame generation (0-2) in the bits the
// header keeps it in, the frame counter below.
constexpr int kGenerationShift = 60;
constexpr uint64_t kGenerationMask = uint64_t(3) << kGenerationShift;
constexpr uint64_t kFrameCounterMask = (uint64_t(1) << kGenerationShift) - 1;

// The frame counter's low 31 bits with the top bit set, never 0 (0 marks a
// block no thread has taken); differences of stamps are frame distances.
inline uint32_t OwnerStampOf(uint64_t frameState)
{
    return static_cast<uint32_t>(frameState) | 0x80000000u;
}

// Headers lie in memory that stays poisoned under the sanitizer (so that an
// overflow of the block below is reported); only these routines touch them.
TAVIX_NO_SANITIZE_ADDRESS inline uint64_t ReadSize(const void* ptr)
{
    return *reinterpret_cast<const uint64_t*>(static_cast<const char*>(ptr) - 16);
}
TAVIX_NO_SANITIZE_ADDRESS inline uint64_t ReadFlags(const void* ptr)
{
    return *reinterpret_cast<const uint64_t*>(static_cast<const char*>(ptr) - 8);
}
TAVIX_NO_SANITIZE_ADDRESS inline void WriteHeader(void* ptr, uint64_t size, uint64_t flags)
{
    *reinterpret_cast<uint64_t*>(static_cast<char*>(ptr) - 16) = size;
    *reinterpret_cast<uint64_t*>(static_cast<char*>(ptr) - 8) = flags;
}
TAVIX_NO_SANITIZE_ADDRESS inline void WriteFlags(void* ptr, uint64_t flags)
{
    *reinterpret_cast<uint64_t*>(static_cast<char*>(ptr) - 8) = flags;
}
inline uint64_t Marker(uint64_t flags) { return (flags >> 32) & kMarkerMask; }
}

class ThreadsafeLinearAllocator final : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(int32_t blockSize, int32_t blockCapacity, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(uint64_t size, int32_t alignment) override;
    // The common request inline: an allocation of at most 16-byte alignment
    // from the calling thread's block. Null when Allocate must serve it.
    void* TryAllocateFast(uint64_t size, int32_t alignment);
    // Deallocate, its common way inline.
    void DeallocateFast(void* ptr);
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    // The user pointer of a live allocation (in a block or overflowed).
    bool Contains(const void* ptr) const override;
    uint64_t BlockSize(const void* ptr) const override;

    uint64_t UsedBytes() const override;
    uint64_t ReservedBytes() const override;
    uint64_t PeakUsedBytes() const override;
    int32_t AllocationCount() const override;

    // Advances the frame generation; at shutdown (cleanup) live allocations
    // are reported as a leak.
    void EndFrame(bool cleanup) override;

    int32_t GetBlockCount() const { return m_BlockCount.load(); }
    // -1 while every block is busy (requests overflow).
    int32_t GetCurrentBlockIndex() const { return m_CurrentBlockIndex.load(); }
    int32_t GetLiveOverflowAllocations() const { return m_LiveOverflowAllocations.load(); }
    int32_t GetFrameGeneration() const
    {
        return static_cast<int32_t>(m_FrameState.load() >> ThreadsafeLinearAllocatorDetail::kGenerationShift);
    }

private:
    struct alignas(64) BlockDescriptor
    {
        // Used offset << kLiveBits | live allocations.
        std::atomic<uint64_t> state;
        // The stamp of the frame of the last allocation by a thread that took
        // this block as its own; 0 when the last such thread left it.
        std::atomic<uint32_t> ownerStamp;
        // Fixed once the block is committed: its first byte, and the flags of
        // a live allocation in it before distance and generation are added.
        char* memory;
        uint64_t liveFlags;
    };

    char* BlockMemory(int32_t index) const { return m_Base + static_cast<uint64_t>(index) * m_BlockSize; }
    // The calling thread's hint for this allocator: a block index or -1.
    int32_t HintedBlock() const;
    void SetHint(int32_t index);
    // The index of the block holding ptr's header, -1 when none does.
    int32_t FindBlock(const void* ptr) const;
    // Whether ptr is a live allocation of this allocator; fills its flags.
    bool ValidateHeader(const void* ptr, uint64_t& flags) const;
    bool ValidateOverflowHeader(const void* ptr, uint64_t& flags) const;
    // The block the calling thread allocates from next (its hint is set), or
    // -1 when every block is busy. leaving: the block the caller found full.
    int32_t TakeBlock(int32_t leaving, uint64_t need);
    // Offset 0, only while the block has no live allocation (under m_Mutex).
    bool TryReset(int32_t index);
    // Commits the next block's pages (under m_Mutex, or in the constructor).
    bool CommitBlock(int32_t index);
    bool OwnedByAnotherThread(int32_t index, uint32_t stamp) const;
    // One live allocation of the block gone; the block serves again when the
    // allocator was exhausted.
    void ReleaseOne(int32_t index);
    void LeaveExhaustion(int32_t index);
    // Null pointers, overflow blocks and refused pointers.
    void DeallocateSlow(void* ptr);
    // Writes the header of an allocation at raw; returns the user pointer.
    // liveFlags: the block index, or the overflow bit, with the live marker.
    void* WriteAllocation(char* raw, uint64_t size, uint64_t align, uint64_t liveFlags, uint64_t frameState);

    // Read on every request, written rarely.
    char* m_Base = nullptr;
    uint64_t m_ReservedRange = 0;
    BlockDescriptor* m_Blocks = nullptr;
    int32_t m_BlockSize;
    int32_t m_BlockShift = -1; // log2 of the block size when it is a power of two
    // Sizes from 1 to this fit a block at 16-byte alignment (size + 31 below
    // the block size); the inline way tests size - 1 against it.
    uint64_t m_InlineSizeLimit;
    // The committed blocks' bytes from m_Base (the block count times the
    // block size, kept so that a free needs no multiplication).
    std::atomic<uint64_t> m_CommittedBytes{0};
    int32_t m_BlockCapacity;
    std::atomic<int32_t> m_BlockCount{0};
    std::atomic<int32_t> m_CurrentBlockIndex{-1};
    // Frame generation << kGenerationShift | frame counter.
    std::atomic<uint64_t> m_FrameState{0};

    // Written by overflow requests and the once-a-frame peak sample only.
    std::atomic<int32_t> m_LiveOverflowAllocations{0};
    mutable std::atomic<uint64_t> m_PeakUsed{0};
    mutable Mutex m_Mutex;
    // User pointers of live overflow blocks (guarded by m_Mutex), so that a
    // header is only read where one was written.
    std::unordered_set<const void*> m_OverflowBlocks;
};

__attribute__((always_inline)) inline int32_t ThreadsafeLinearAllocator::HintedBlock() const
{
    using namespace ThreadsafeLinearAllocatorDetail;
    const BlockHint hint = t_Hints[GetIdentifier() % kHintSlots];
    return hint.allocator == GetIdentifier() ? hint.index : -1;
}

__attribute__((always_inline)) inline int32_t ThreadsafeLinearAllocator::FindBlock(const void* ptr) const
{
    const uint64_t offset = reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(m_Base);
    if (offset >= m_CommittedBytes.load(std::memory_order_acquire)) // 0 without a reserved range
        return -1;
    uint64_t index;
    uint64_t inBlock;
    if (m_BlockShift >= 0)
    {
        index = offset >> m_BlockShift;
        inBlock = offset & (static_cast<uint64_t>(m_BlockSize) - 1);
    }
    else
    {
        index = offset / static_cast<uint64_t>(m_BlockSize);
        inBlock = offset - index * static_cast<uint64_t>(m_BlockSize);
    }
    if (inBlock < ThreadsafeLinearAllocatorDetail::kHeaderSize)
        return -1;
    return static_cast<int32_t>(index);
}

__attribute__((always_inline)) inline void ThreadsafeLinearAllocator::ReleaseOne(int32_t index)
{
    using namespace ThreadsafeLinearAllocatorDetail;
    // The last live allocation of a block takes its offset back to 0 with it:
    // the next requests reuse the memory just freed, while it is still in
    // the cache, instead of walking on through the block.
    BlockDescriptor& block = m_Blocks[index];
    uint64_t state = block.state.load(std::memory_order_relaxed);
    uint64_t next;
    do
        next = (state & kLiveMask) == 1 ? 0 : state - 1;
    while (!block.state.compare_exchange_weak(state, next, std::memory_order_acq_rel, std::memory_order_relaxed));
    if ((next & kLiveMask) == 0 && m_CurrentBlockIndex.load(std::memory_order_acquire) == -1)
        LeaveExhaustion(index);
}

__attribute__((always_inline)) inline void* ThreadsafeLinearAllocator::WriteAllocation(char* raw, uint64_t size,
                                                                                       uint64_t align, uint64_t liveFlags,
                                                                                       uint64_t frameState)
{
    using namespace ThreadsafeLinearAllocatorDetail;
    char* user = reinterpret_cast<char*>((reinterpret_cast<uint64_t>(raw) + align + 15) & ~(align - 1));
    const uint64_t flags = liveFlags | static_cast<uint64_t>(user - raw) << 9 | (frameState & kGenerationMask);
    WriteHeader(user, size, flags);
    TAVIX_UNPOISON_MEMORY(user, size);
    return user;
}

__attribute__((always_inline)) inline void* ThreadsafeLinearAllocator::TryAllocateFast(uint64_t size, int32_t alignment)
{
    using namespace ThreadsafeLinearAllocatorDetail;
    if (static_cast<uint32_t>(alignment) > 16 || size - 1 >= m_InlineSizeLimit)
        return nullptr;
    const uint64_t need = size + 16 + 15;
    const BlockHint hint = t_Hints[GetIdentifier() % kHintSlots];
    if (hint.allocator != GetIdentifier())
        return nullptr;
    BlockDescriptor& block = m_Blocks[hint.index];
    const uint64_t old = block.state.fetch_add((need << kLiveBits) + 1, std::memory_order_acq_rel);
    const uint64_t offset = old >> kLiveBits;
    if (offset + need > static_cast<uint64_t>(m_BlockSize))
    {
        // Allocate follows and finds the block full again; its own undo then
        // rewinds an emptied block and leaves the exhausted state, so this
        // way stays free of calls.
        block.state.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    const uint64_t frameState = m_FrameState.load(std::memory_order_relaxed);
    const uint32_t stamp = OwnerStampOf(frameState);
    if (block.ownerStamp.load(std::memory_order_relaxed) != stamp)
        block.ownerStamp.store(stamp, std::memory_order_relaxed);
    return WriteAllocation(block.memory + offset, size, 16, block.liveFlags, frameState);
}

__attribute__((always_inline)) inline void ThreadsafeLinearAllocator::DeallocateFast(void* ptr)
{
    using namespace ThreadsafeLinearAllocatorDetail;
    const int32_t index = FindBlock(ptr);
    if (index >= 0)
    {
        const uint64_t flags = ReadFlags(ptr);
        if ((flags & kFreeCheckMask) == ((kLiveMarker << 32) | static_cast<uint64_t>(index)))
        {
            WriteFlags(ptr, flags ^ ((kLiveMarker ^ kFreedMarker) << 32));
            TAVIX_POISON_MEMORY(ptr, ReadSize(ptr));
            ReleaseOne(index);
            return;
        }
    }
    DeallocateSlow(ptr);
}
