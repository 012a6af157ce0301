// In a sanitizer build the engine's heaps poison every byte no caller asked
// for, so overflows of engine blocks are reported like those of system heap
// blocks.
#include <gtest/gtest.h>

#if defined(TAVIX_SANITIZE) && defined(__SANITIZE_ADDRESS__)

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TavixDefaultAllocator.h"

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
    default: return std::make_unique<IphoneNewLabelAllocator>("new_delete");
    }
}
}

TEST(AllocatorSanitizerDeathTest, OverflowPastTheRequestedSizeIsReported)
{
    for (int kind = 0; kind < 3; ++kind)
    {
        std::unique_ptr<BaseAllocator> heap = MakeHeap(kind);
        void* block = heap->Allocate(20, 16);
        WriteAt(block, 19); // the last byte asked for is the caller's
        EXPECT_DEATH(WriteAt(block, 20), "AddressSanitizer") << heap->GetName();
        heap->Deallocate(block);
    }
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
