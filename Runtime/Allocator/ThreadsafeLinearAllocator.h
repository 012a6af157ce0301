#pragma once
// ThreadsafeLinearAllocator: scratch memory for label TempJobAlloc, which a
// job may take on one thread and free on another within a few frames.
//
// Threads: every operation may be called from any thread. Allocation is one
// atomic add on the current block's offset; only switching blocks and
// leaving the exhausted state take the mutex.
//
// Memory comes from up to `capacity` fixed blocks of `blockSize` bytes, bump
// allocated; a block is recycled as a whole once its live count drops to 0
// and it is no longer current. Requests that do not fit a block (size +
// alignment + 15 not below the block size), or that arrive while every block
// is busy, overflow to label TempOverflow. Each allocation carries a 16-byte
// header (size; block index, overflow bit, distance to the raw start, a live
// marker and the frame generation), so a pointer it did not hand out is
// refused with a logged error instead of corrupting a block. In a sanitizer
// build headers, slack and freed blocks are poisoned.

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
    int32_t GetFrameGeneration() const { return m_FrameGeneration.load(); }

private:
    struct BlockDescriptor
    {
        char* memory;
        std::atomic<int32_t> usedOffset;
        std::atomic<int32_t> liveAllocations;
    };

    // The index of the block holding ptr's header, -1 when none does.
    int32_t FindBlock(const void* ptr) const;
    // Whether ptr is a live allocation of this allocator; fills its flags.
    bool ValidateHeader(const void* ptr, uint64_t& flags) const;
    void SwitchBlock(int32_t exhaustedIndex);

    int32_t m_BlockSize;
    int32_t m_BlockCapacity;
    std::atomic<int32_t> m_BlockCount{0};
    std::atomic<int32_t> m_CurrentBlockIndex{-1};
    std::atomic<int32_t> m_LiveOverflowAllocations{0};
    std::atomic<int32_t> m_FrameGeneration{0};
    mutable std::atomic<uint64_t> m_PeakUsed{0};
    mutable Mutex m_Mutex;
    BlockDescriptor* m_Blocks = nullptr;
    // User pointers of live overflow blocks (guarded by m_Mutex), so that a
    // header is only read where one was written.
    std::unordered_set<const void*> m_OverflowBlocks;
};
