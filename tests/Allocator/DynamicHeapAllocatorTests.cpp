/*
 * Exercises a heap that cuts small blocks out of fixed-size pools and hands large requests
 * directly to the low-level allocator. The counters are the main evidence: reserved bytes follow
 * the pools and large blocks held, while used bytes follow the live blocks after rounding. A pool
 * goes back as soon as its last block is freed, so several tests end by expecting zero pools or
 * zero reserved bytes. Reallocation ties the two ways together, since a block may grow in place,
 * move within the pools, or cross to a large allocation and back.
 */
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> DynamicHeap;

// As the memory manager builds its fallback heap.
struct FallbackHeap : DynamicHeap
{
    // The first argument is the pool size, 1 MiB, and the second is the split threshold, which is
    // 0 here and 256 in the split test.
    FallbackHeap() : DynamicHeap(1024 * 1024, 0, true, nullptr, "ALLOC_FALLBACK") {}
};
}

TEST(DynamicHeapAllocator, ServesSmallBlocksFromOnePoolAndReturnsItWhenEmpty)
{
    FallbackHeap heap;
    std::vector<void*> blocks;
    // A thousand 40-byte requests stay far below 1 MiB even after rounding, so one pool must be
    // enough.
    for (int i = 0; i < 1000; ++i)
    {
        void* block = heap.Allocate(40, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        // Filling all 40 bytes means VerifyIntegrity later examines a heap whose blocks have been
        // fully written, where a block overlapping the bookkeeping would do damage.
        std::memset(block, i & 0xff, 40);
        blocks.push_back(block);
    }
    EXPECT_EQ(heap.PoolCount(), 1);
    EXPECT_EQ(heap.ReservedBytes(), 1024u * 1024u);
    EXPECT_EQ(heap.AllocationCount(), 1000);
    // Equal requests get equal block sizes, so one block's size times the count gives the total.
    EXPECT_EQ(heap.UsedBytes(), 1000u * heap.BlockSize(blocks[0]));
    EXPECT_TRUE(heap.VerifyIntegrity());

    for (void* block : blocks)
    {
        EXPECT_TRUE(heap.Contains(block));
        heap.Deallocate(block);
    }
    EXPECT_EQ(heap.PoolCount(), 0);
    EXPECT_EQ(heap.ReservedBytes(), 0u);
    EXPECT_EQ(heap.UsedBytes(), 0u);
    EXPECT_EQ(heap.AllocationCount(), 0);
    // The pool is gone by now, so the heap has to answer for an address whose memory it no longer
    // holds.
    EXPECT_FALSE(heap.Contains(blocks[0]));
}

TEST(DynamicHeapAllocator, LargeRequestsBypassThePools)
{
    FallbackHeap heap;
    const uint64_t size = 600 * 1024; // more than half a pool
    void* block = heap.Allocate(size, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(heap.PoolCount(), 0);
    // Large blocks are counted at exactly the requested size, without the size-class rounding that
    // pool blocks get.
    EXPECT_EQ(heap.UsedBytes(), size);
    EXPECT_EQ(heap.ReservedBytes(), size);
    EXPECT_EQ(heap.BlockSize(block), size);
    EXPECT_TRUE(heap.Contains(block));
    std::memset(block, 1, size);
    heap.Deallocate(block);
    EXPECT_EQ(heap.UsedBytes(), 0u);
    EXPECT_EQ(heap.ReservedBytes(), 0u);
    EXPECT_EQ(heap.OverheadBytes(), 0u);
    EXPECT_FALSE(heap.Contains(block));
}

TEST(DynamicHeapAllocator, RoundsUsedBytesToSizeClasses)
{
    FallbackHeap heap;
    struct Case { uint64_t size; int32_t alignment; uint64_t used; };
    // One byte costs the minimum of 24; 20, 33, 100 and 1000 go up to the next multiple of 16.
    // 5000 aligned to 64 costs 5120, more than the next multiple of 64, which is 5056. Each block
    // is freed before the next case, so UsedBytes shows one block at a time.
    for (Case c : {Case{1, 16, 24}, Case{20, 16, 32}, Case{33, 16, 48}, Case{100, 16, 112}, Case{1000, 16, 1008}, Case{5000, 64, 5120}})
    {
        void* block = heap.Allocate(c.size, c.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(heap.UsedBytes(), c.used) << c.size;
        heap.Deallocate(block);
    }
}

TEST(DynamicHeapAllocator, ReallocatesInPlaceOrMovesKeepingData)
{
    FallbackHeap heap;
    auto* block = static_cast<unsigned char*>(heap.Allocate(100, 16));
    for (int i = 0; i < 100; ++i)
        block[i] = static_cast<unsigned char>(i);

    // Free space follows the only block: it grows where it is.
    void* grown = heap.Reallocate(block, 1000, 16);
    EXPECT_EQ(grown, block);
    EXPECT_EQ(heap.UsedBytes(), heap.BlockSize(grown));

    // A neighbour blocks growth: the block moves, the data with it.
    void* neighbour = heap.Allocate(16, 16);
    auto* moved = static_cast<unsigned char*>(heap.Reallocate(grown, 20000, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(static_cast<void*>(moved), grown);
    // Only the first 100 bytes were ever written, so only those can be compared after the growth.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], i);
    EXPECT_EQ(heap.AllocationCount(), 2); // the old block was freed

    // Into and out of a large allocation.
    auto* large = static_cast<unsigned char*>(heap.Reallocate(moved, 700 * 1024, 64));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 64, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(large[i], i);
    // Shrinking from 700 KiB to 50 bytes brings the block back to the pools, and only the first 50
    // bytes can survive.
    auto* small = static_cast<unsigned char*>(heap.Reallocate(large, 50, 16));
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(small[i], i);

    // A size of zero frees the block and returns null, so small must not be freed again; the
    // neighbour is then the only block left.
    EXPECT_EQ(heap.Reallocate(small, 0, 16), nullptr);
    heap.Deallocate(neighbour);
    EXPECT_EQ(heap.AllocationCount(), 0);
    EXPECT_EQ(heap.ReservedBytes(), 0u);
}

TEST(DynamicHeapAllocator, SplitThresholdKeepsSmallAndLargeRequestsInSeparatePools)
{
    // With a threshold of 256, the 32-byte and 1000-byte requests fall on opposite sides. One 64
    // KiB pool could hold both, so the second pool comes from the split and not from lack of room.
    DynamicHeap heap(64 * 1024, 256, false, nullptr, "split");
    void* small = heap.Allocate(32, 16);
    void* large = heap.Allocate(1000, 16);
    EXPECT_EQ(heap.PoolCount(), 2);
    void* anotherSmall = heap.Allocate(32, 16);
    EXPECT_EQ(heap.PoolCount(), 2);
    // The heap object's own address was never handed out, so it is refused with false rather than
    // treated as a block.
    EXPECT_FALSE(heap.TryDeallocate(&heap));
    for (void* block : {small, large, anotherSmall})
        EXPECT_TRUE(heap.TryDeallocate(block));
    EXPECT_EQ(heap.PoolCount(), 0);
}
