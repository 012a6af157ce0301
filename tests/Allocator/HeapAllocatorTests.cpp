/*
 * Exercises the allocators that sit on the system heap: the default allocator, the one behind
 * operator new, and the low-level functions under both. The first two record the address of each
 * block they hand out, and Contains, BlockSize and TryDeallocate answer from that record. The
 * tests therefore ask about interior, foreign and already freed pointers as well as live ones.
 * Fill and Holds work as a pair: the pattern written with a seed before a reallocation is checked
 * with the same seed afterwards.
 */
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/TavixDefaultAllocatorImpl.h"

#include <gtest/gtest.h>

#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
typedef TavixDefaultAllocator<LowLevelAllocator> DefaultAllocator;

// The alignment must not be zero, since it is the divisor.
bool IsAligned(const void* ptr, uintptr_t alignment) { return reinterpret_cast<uintptr_t>(ptr) % alignment == 0; }

// Byte i gets seed + 7 * i, cut to 8 bits: seed 3 gives 3, 10, 17 and so on. The pattern repeats
// only after 256 bytes, so data shifted by a few bytes does not match.
void Fill(void* ptr, uint64_t size, unsigned char seed)
{
    for (uint64_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(ptr)[i] = static_cast<unsigned char>(seed + i * 7);
}

// The comparison narrows to unsigned char exactly as Fill does; without that cast, values past 255
// would never match.
bool Holds(const void* ptr, uint64_t size, unsigned char seed)
{
    for (uint64_t i = 0; i < size; ++i)
    {
        if (static_cast<const unsigned char*>(ptr)[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    }
    return true;
}
}

TEST(TavixDefaultAllocator, BlockSizeContainsAndStatistics)
{
    DefaultAllocator heap("test");
    void* block = heap.Allocate(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 16));
    EXPECT_EQ(heap.BlockSize(block), 100u);
    EXPECT_TRUE(heap.Contains(block));
    EXPECT_EQ(heap.UsedBytes(), 100u);
    // At alignment 16 each block costs 23 bytes beyond the request. These count as reserved but
    // not as used, and the overhead check at the end subtracts the same 23.
    EXPECT_EQ(heap.ReservedBytes(), 100u + 23u);
    EXPECT_EQ(heap.AllocationCount(), 1);
    uint64_t overheadWithBlock = heap.OverheadBytes();

    // Pointers into the block are not blocks of their own.
    for (int offset : {1, 8, 16, 50, 99})
        EXPECT_FALSE(heap.Contains(static_cast<char*>(block) + offset)) << offset;
    int onStack = 0;
    // An address from outside the heap must simply give false.
    EXPECT_FALSE(heap.Contains(&onStack));

    heap.Deallocate(block);
    EXPECT_FALSE(heap.Contains(block));
    EXPECT_EQ(heap.UsedBytes(), 0u);
    EXPECT_EQ(heap.ReservedBytes(), 0u);
    // The peak stays at 100 after the block is gone, while the current figures return to zero.
    EXPECT_EQ(heap.PeakUsedBytes(), 100u);
    EXPECT_EQ(heap.AllocationCount(), 0);
    // The per-block overhead is gone; the map keeps its nodes for reuse.
    EXPECT_EQ(heap.OverheadBytes(), overheadWithBlock - 23u);
}

TEST(TavixDefaultAllocator, HonoursAlignments)
{
    DefaultAllocator heap("test");
    for (int32_t alignment : {0, 1, 4, 8, 16, 32, 64, 256, 4096})
    {
        void* block = heap.Allocate(40, alignment);
        ASSERT_NE(block, nullptr);
        // Requests of 16 or less, 0 included, still give 16: alignment 4 yields a multiple of 16,
        // alignment 64 a multiple of 64.
        EXPECT_TRUE(IsAligned(block, alignment > 16 ? uintptr_t(alignment) : 16u)) << alignment;
        // The size stays the requested 40 at every alignment, so padding is never reported as
        // usable space.
        EXPECT_EQ(heap.BlockSize(block), 40u);
        heap.Deallocate(block);
    }
}

TEST(TavixDefaultAllocator, ReallocationKeepsDataAcrossPaddingChanges)
{
    // Growing a 64-aligned block moves it to wherever realloc puts it; the
    // padding in front of the user data then differs and the data must move.
    DefaultAllocator heap("test");
    void* block = heap.Allocate(200, 64);
    ASSERT_NE(block, nullptr);
    // 200 bytes of pattern are the most that any later round checks.
    Fill(block, 200, 3);
    std::vector<void*> spacers;
    for (uint64_t size : {1000u, 70000u, 300u, 5000000u, 16u})
    {
        spacers.push_back(heap.Allocate(64, 16)); // keeps realloc from growing in place
        // The old size has to be read before the reallocation, because afterwards the old pointer
        // may no longer be a block of this heap.
        uint64_t keep = size < heap.BlockSize(block) ? size : heap.BlockSize(block);
        block = heap.Reallocate(block, size, 64);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, 64));
        EXPECT_EQ(heap.BlockSize(block), size);
        EXPECT_TRUE(heap.Contains(block));
        // Checks the smallest of the old size, the new size and 200. Going from 70000 to 300
        // checks 200 bytes, and the last step down to 16 checks 16.
        EXPECT_TRUE(Holds(block, keep < 200 ? keep : 200, 3)) << size;
        // Writes the pattern afresh for the next round, limited to the new size so that the
        // 16-byte block is not overrun.
        Fill(block, size < 200 ? size : 200, 3);
    }
    // One block and five spacers are live, so six in total: a reallocation replaces a block and
    // must not change the count.
    EXPECT_EQ(heap.AllocationCount(), 1 + int32_t(spacers.size()));
    heap.Deallocate(block);
    for (void* spacer : spacers)
        EXPECT_TRUE(heap.TryDeallocate(spacer));
    EXPECT_EQ(heap.UsedBytes(), 0u);
}

namespace
{
// The system heap, except that map nodes cannot be had while refuseNodes is
// set.
struct NodeStarvedLowLevel
{
    // A static flag, because the allocator reaches its low level through static functions of the
    // template argument and has no object to configure. It is shared by all heaps of this type, so
    // the test clears it as soon as the failing call returns.
    static bool refuseNodes;
    static void* Malloc(uint64_t size) { return LowLevelAllocator::Malloc(size); }
    static void* Realloc(void* ptr, uint64_t size) { return LowLevelAllocator::Realloc(ptr, size); }
    static void Free(void* ptr) { LowLevelAllocator::Free(ptr); }
    // Only zeroed memory is refused. Malloc and Realloc keep working, so the failure strikes when
    // the new address is recorded and not when the memory is obtained.
    static void* Calloc(uint64_t count, uint64_t size)
    {
        return refuseNodes ? nullptr : LowLevelAllocator::Calloc(count, size);
    }
};
bool NodeStarvedLowLevel::refuseNodes = false;
}

TEST(TavixDefaultAllocator, FailedReallocationKeepsTheOldBlock)
{
    TavixDefaultAllocator<NodeStarvedLowLevel> heap("test");
    // This allocation runs while nodes can still be had, so the old block is already on record
    // when the failure comes.
    void* block = heap.Allocate(200, 64);
    ASSERT_NE(block, nullptr);
    Fill(block, 200, 5);

    // The moved block lands where the map has no node yet and none can be
    // had: the reallocation fails and the old block stays usable and owned.
    NodeStarvedLowLevel::refuseNodes = true;
    void* moved = heap.Reallocate(block, 5000000, 64);
    NodeStarvedLowLevel::refuseNodes = false;
    EXPECT_EQ(moved, nullptr);
    EXPECT_TRUE(heap.Contains(block));
    EXPECT_EQ(heap.BlockSize(block), 200u);
    EXPECT_EQ(heap.UsedBytes(), 200u);
    EXPECT_EQ(heap.AllocationCount(), 1);
    EXPECT_TRUE(Holds(block, 200, 5));

    // The same request succeeds once nodes are available again, which shows that the failed
    // attempt left the heap in working order.
    moved = heap.Reallocate(block, 5000000, 64);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(Holds(moved, 200, 5));
    EXPECT_FALSE(heap.Contains(block));
    EXPECT_TRUE(heap.TryDeallocate(moved));
    EXPECT_EQ(heap.AllocationCount(), 0);
}

TEST(TavixDefaultAllocator, TryDeallocateRefusesForeignPointers)
{
    DefaultAllocator first("first");
    DefaultAllocator second("second");
    void* block = first.Allocate(32, 16);
    // Both heaps draw on the same system heap, so only their separate records can tell whose block
    // this is.
    EXPECT_FALSE(second.TryDeallocate(block));
    EXPECT_TRUE(first.Contains(block));
    EXPECT_TRUE(first.TryDeallocate(block));
    // A second release of the same pointer is refused with false, since the first one removed it
    // from the record.
    EXPECT_FALSE(first.TryDeallocate(block));
}

TEST(IphoneNewLabelAllocator, KnowsItsOwnBlocksOnly)
{
    IphoneNewLabelAllocator heap("IOS new_delete");
    DefaultAllocator other("other");
    void* mine = heap.Allocate(24, 16);
    void* theirs = other.Allocate(24, 16);
    // Comes from the system heap without passing through any allocator, so no record knows it.
    void* plain = LowLevelAllocator::Malloc(24);
    ASSERT_NE(mine, nullptr);

    EXPECT_TRUE(heap.Contains(mine));
    // Here the reported size may exceed the request, so the check asks for at least 24, where the
    // default allocator reports the exact size.
    EXPECT_GE(heap.BlockSize(mine), 24u);
    // Foreign blocks are answered from the record, never by asking the
    // system heap about a pointer it did not hand out.
    for (void* foreign : {theirs, plain, static_cast<void*>(static_cast<char*>(mine) + 16)})
    {
        EXPECT_FALSE(heap.Contains(foreign));
        EXPECT_EQ(heap.BlockSize(foreign), 0u);
        EXPECT_FALSE(heap.TryDeallocate(foreign));
    }

    void* aligned = heap.Allocate(10, 128);
    EXPECT_TRUE(IsAligned(aligned, 128));
    Fill(mine, 24, 9);
    void* grown = heap.Reallocate(mine, 5000, 16);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(Holds(grown, 24, 9));
    EXPECT_TRUE(heap.Contains(grown));
    // If the block grew in place, the old address is also the new one and is still live; only a
    // real move makes it unknown.
    if (grown != mine)
    {
        EXPECT_FALSE(heap.Contains(mine));
    }

    EXPECT_TRUE(heap.TryDeallocate(grown));
    heap.Deallocate(aligned);
    EXPECT_FALSE(heap.Contains(aligned));
    // Each foreign block goes back to where it came from, since heap refused both of them above.
    other.Deallocate(theirs);
    LowLevelAllocator::Free(plain);
}

TEST(LowLevelAllocator, ZeroedArrayRefusesSizeOverflow)
{
    {
        LogCapture console;
        // 2^33 times 2^33 is 2^66, which wraps to 0 in 64 bits. Without the check the call would
        // ask for almost nothing and appear to succeed.
        EXPECT_EQ(LowLevelAllocator::Calloc(uint64_t(1) << 33, uint64_t(1) << 33), nullptr);
        EXPECT_NE(console.Text().find("Size overflow in allocator."), std::string::npos) << console.Text();
    }
    void* zeroed = LowLevelAllocator::Calloc(16, 8);
    ASSERT_NE(zeroed, nullptr);
    // 16 elements of 8 bytes make the 128 bytes examined here.
    EXPECT_TRUE(std::all_of(static_cast<char*>(zeroed), static_cast<char*>(zeroed) + 128, [](char c) { return c == 0; }));
    LowLevelAllocator::Free(zeroed);
}
