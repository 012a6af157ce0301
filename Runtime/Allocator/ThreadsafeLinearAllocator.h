#pragma once
// ThreadsafeLinearAllocator: scratch memory for label TempJobAlloc, which a
// job may take on one thread and free on another within a few frames.
//
// Threads: every operation may be called from any thread. Allocation is one
// atomic add on a block's state word, a free one atomic subtract; only
// switching blocks and leaving the exhausted state take the mutex.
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
// so no allocation can slip into a block while it is reset.
//
// Each thread keeps a hint to the block it allocates from, so that threads
// allocating at once work on different lines. A hint never keeps a block
// alive: the thread that switches blocks takes any idle block, only
// preferring blocks no other thread has used this frame or the last one.
// The allocator-wide current block (-1 when exhausted) is the one most
// recently taken; threads without a hint start from it.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <unordered_set>

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(int32_t blockSize, int32_t blockCapacity, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(uint64_t size, int32_t alignment) override;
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
    int32_t GetFrameGeneration() const { return static_cast<int32_t>(m_FrameState.load() & 3); }

private:
    struct alignas(64) BlockDescriptor
    {
        // Used offset << kLiveBits | live allocations.
        std::atomic<uint64_t> state;
        // 1 + the frame counter of the last allocation by a thread that took
        // this block as its own; 0 when the last such thread left it.
        std::atomic<uint32_t> ownerStamp;
    };

    char* BlockMemory(int32_t index) const { return m_Base + static_cast<uint64_t>(index) * m_BlockSize; }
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

    // Read on every request, written rarely.
    char* m_Base = nullptr;
    uint64_t m_ReservedRange = 0;
    BlockDescriptor* m_Blocks = nullptr;
    int32_t m_BlockSize;
    int32_t m_BlockShift = -1; // log2 of the block size when it is a power of two
    int32_t m_BlockCapacity;
    std::atomic<int32_t> m_BlockCount{0};
    std::atomic<int32_t> m_CurrentBlockIndex{-1};
    // Frame counter << 2 | frame generation (0-2).
    std::atomic<uint64_t> m_FrameState{0};

    // Written by overflow requests and the once-a-frame peak sample only.
    std::atomic<int32_t> m_LiveOverflowAllocations{0};
    mutable std::atomic<uint64_t> m_PeakUsed{0};
    mutable Mutex m_Mutex;
    // User pointers of live overflow blocks (guarded by m_Mutex), so that a
    // header is only read where one was written.
    std::unordered_set<const void*> m_OverflowBlocks;
};
