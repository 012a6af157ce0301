// In a sanitizer build the engine's heaps (system-heap allocators, TLSF
// pools, scratch allocators, fixed-block pools) poison every byte no caller
// asked for, headers included, so overflows of engine blocks are reported
// like those of system heap blocks.
#include <gtest/gtest.h>

#if defined(TAVIX_SANITIZE) && defined(__SANITIZE_ADDRESS__)

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/FixedBlockPool.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TavixDefaultAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include <memory>

namespace
{
void WriteAt(void* block, uint64_t offset)
{
    static_cast<volatile char*>(block)[offset] = 1;
}

std::unique_ptr<BaseAllocator> MakeHeap(int kind)
{
    switch (kind)
    {
    case 0: return std::make_unique<DynamicHeapAllocator<LowLevelAllocator>>(1 << 20, 0, true, nullptr, "pool");
    case 1: return std::make_unique<TavixDefaultAllocator<LowLevelAllocator>>("default");
    case 2: return std::make_unique<IphoneNewLabelAllocator>("new_delete");
    case 3: return std::make_unique<StackAllocator>(65536, "stack");
    default: return std::make_unique<ThreadsafeLinearAllocator>(262144, 4, "linear");
    }
}
const int kHeapKinds = 5;
}

TEST(AllocatorSanitizerDeathTest, OverflowPastTheRequestedSizeIsReported)
{
    for (int kind = 0; kind < kHeapKinds; ++kind)
    {
        std::unique_ptr<BaseAllocator> heap = MakeHeap(kind);
        void* block = heap->Allocate(20, 16);
        WriteAt(block, 19); // the last byte asked for is the caller's
        EXPECT_DEATH(WriteAt(block, 20), "AddressSanitizer") << heap->GetName();
        heap->Deallocate(block);
    }
}

TEST(AllocatorSanitizerDeathTest, TemporaryBlocksGuardTheirNeighboursHeaders)
{
    // An overflow of a scratch block would land in the header of the block
    // allocated after it; a freed scratch block is no one's.
    for (int kind : {3, 4})
    {
        std::unique_ptr<BaseAllocator> heap = MakeHeap(kind);
        void* block = heap->Allocate(32, 16);
        void* next = heap->Allocate(32, 16);
        ASSERT_GT(next, block);
        const uint64_t gap = static_cast<char*>(next) - static_cast<char*>(block);
        for (uint64_t offset : {uint64_t(32), gap - 8, gap - 1})
            EXPECT_DEATH(WriteAt(block, offset), "AddressSanitizer") << heap->GetName() << " +" << offset;
        heap->Deallocate(next);
        EXPECT_DEATH(WriteAt(next, 0), "AddressSanitizer") << heap->GetName();
        // Freed blocks and headers stay intact: the next allocation works.
        void* again = heap->Allocate(32, 16);
        WriteAt(again, 31);
        heap->Deallocate(again);
        heap->Deallocate(block);
    }
}

TEST(AllocatorSanitizerDeathTest, StackBlocksResizedInPlaceFollowTheirNewSize)
{
    StackAllocator stack(65536, "stack");
    void* top = stack.Allocate(64, 16);
    ASSERT_EQ(stack.Reallocate(top, 200, 16), top);
    WriteAt(top, 199);
    EXPECT_DEATH(WriteAt(top, 200), "AddressSanitizer");
    ASSERT_EQ(stack.Reallocate(top, 40, 16), top);
    EXPECT_DEATH(WriteAt(top, 40), "AddressSanitizer");
    stack.Deallocate(top);
}

TEST(AllocatorSanitizerDeathTest, PoolBlocksArePoisonedPastTheRequestAndWhenFree)
{
    FixedBlockPool pool("pool", 64, 4096, kMemPoolAlloc);
    void* small = pool.Allocate(20);
    void* whole = pool.AllocateBlock();
    WriteAt(small, 19);
    WriteAt(whole, 63);
    EXPECT_DEATH(WriteAt(small, 20), "AddressSanitizer");
    EXPECT_DEATH(WriteAt(whole, 64), "AddressSanitizer") << "the next block is free";
    pool.Deallocate(small);
    EXPECT_DEATH(WriteAt(small, 8), "AddressSanitizer");
    // The free list still works through the poisoned blocks.
    EXPECT_EQ(pool.AllocateBlock(), small);
    pool.Deallocate(small);
    pool.Deallocate(whole);
}

TEST(AllocatorSanitizerDeathTest, FreedPoolBlocksAndLargeBlockSlackArePoisoned)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(1 << 20, 0, true, nullptr, "pool");
    void* keepPoolAlive = heap.Allocate(16, 16);
    void* freed = heap.Allocate(64, 16);
    heap.Deallocate(freed);
    EXPECT_DEATH(WriteAt(freed, 0), "AddressSanitizer");

    void* large = heap.Allocate(700 * 1024, 64);
    EXPECT_DEATH(WriteAt(large, 700 * 1024), "AddressSanitizer");

    // A block grown in place is writable up to its new size, and no further.
    void* grown = heap.Reallocate(keepPoolAlive, 400, 16);
    WriteAt(grown, 399);
    EXPECT_DEATH(WriteAt(grown, 400), "AddressSanitizer");
    heap.Deallocate(grown);
    heap.Deallocate(large);
}

TEST(AllocatorSanitizerDeathTest, FallbackBlocksMovedByTheManagerAreNotMisreported)
{
    // The fallback heap's block size exceeds what was asked for; moving such a
    // block copies its whole usable size, which must not trip the sanitizer.
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    void* early = fallback->Allocate(20, 16);
    ASSERT_GT(fallback->BlockSize(early), 20u);
    void* moved = ReallocateMemory(early, 100, 16, kMemDefault);
    ASSERT_NE(moved, nullptr);
    FreeMemory(moved, kMemDefault);
}

#endif
