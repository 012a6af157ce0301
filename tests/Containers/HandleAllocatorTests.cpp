/*
 * Pins down the handle format and the order in which slots are reused. A handle holds an 8-bit
 * generation above a 24-bit slot index, and slot 0 is reserved, so the first handle is generation
 * 1 of slot 1. Reusing a slot raises its generation, which makes older handles to it invalid.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/HandleAllocator.h"

TEST(HandleAllocator, FirstHandlesAndReuseBumpTheGeneration)
{
    HandleAllocator allocator(kMemGfxDevice);
    EXPECT_EQ(1u, allocator.GetFreeHead());
    const uint32_t first = allocator.Allocate();
    EXPECT_EQ(0x01000001u, first);
    EXPECT_TRUE(allocator.IsValid(first));
    allocator.Free(first);
    EXPECT_FALSE(allocator.IsValid(first));
    EXPECT_EQ(0x02000001u, allocator.Allocate());
    EXPECT_EQ(0x01000002u, allocator.Allocate());
    // Slots 1 and 2 are in use, so the bare index is 3.
    EXPECT_EQ(3u, allocator.AllocateIndex());
}

TEST(HandleAllocator, ZeroAndOutOfRangeHandlesAreNeverValid)
{
    HandleAllocator allocator(kMemGfxDevice);
    allocator.Allocate();
    // In turn: the reserved slot, a slot far out of range, a plausible generation on slot 5 that
    // was never handed out, and all bits set.
    for (uint32_t handle : {0u, 0x00FFFFFFu, 0x01000005u, 0xFFFFFFFFu})
        EXPECT_FALSE(allocator.IsValid(handle)) << std::hex << handle;
}

TEST(HandleAllocator, FreeAllHandsOutTheHighestSlotFirst)
{
    HandleAllocator allocator(kMemGfxDevice);
    const uint32_t a = allocator.Allocate();
    const uint32_t b = allocator.Allocate();
    const uint32_t c = allocator.Allocate();
    allocator.FreeAll();
    for (uint32_t handle : {a, b, c})
        EXPECT_FALSE(allocator.IsValid(handle));
    // Slots 3, 2 and 1 come back with generation 2; slot 4 is new and starts at 1.
    EXPECT_EQ(0x02000003u, allocator.Allocate());
    EXPECT_EQ(0x02000002u, allocator.Allocate());
    EXPECT_EQ(0x02000001u, allocator.Allocate());
    EXPECT_EQ(0x01000004u, allocator.Allocate());
}

TEST(HandleAllocator, GenerationWrapsAfter256Allocations)
{
    HandleAllocator allocator(kMemGfxDevice);
    const uint32_t first = allocator.Allocate();
    uint32_t handle = first;
    // 255 reuses take the generation from 1 through 255 and round to 0.
    for (int i = 1; i < 256; ++i)
    {
        allocator.Free(handle);
        handle = allocator.Allocate();
    }
    EXPECT_EQ(0x00000001u, handle);  // generation 0
    allocator.Free(handle);
    EXPECT_EQ(first, allocator.Allocate());
    EXPECT_TRUE(allocator.IsValid(first));  // the old handle is valid again
}

TEST(HandleAllocator, DoubleAndStaleFreesLeaveTheFreeListIntact)
{
    HandleAllocator allocator(kMemGfxDevice);
    const uint32_t a = allocator.Allocate();
    const uint32_t b = allocator.Allocate();
    allocator.Free(a);
    allocator.Free(a);        // already free
    allocator.FreeIndex(1);   // already free
    allocator.Free(0);
    allocator.FreeIndex(0);   // the reserved slot
    allocator.FreeIndex(77);  // never allocated
    const uint32_t again = allocator.Allocate();
    EXPECT_EQ(0x02000001u, again);
    EXPECT_EQ(0x01000003u, allocator.Allocate());  // not slot 1 a second time
    EXPECT_TRUE(allocator.IsValid(b));
    // Freeing by index carries no generation, so it ends whichever handle currently owns the slot.
    allocator.FreeIndex(2);
    EXPECT_FALSE(allocator.IsValid(b));
}

TEST(HandleAllocator, GrowsToManySlots)
{
    HandleAllocator allocator(kMemGfxDevice);
    for (uint32_t i = 1; i <= 10000; ++i)
        ASSERT_EQ((1u << 24) | i, allocator.Allocate());
    // Slots 1 to 10000 plus the reserved slot 0.
    EXPECT_EQ(10001u, allocator.GetSlotCount());
}
