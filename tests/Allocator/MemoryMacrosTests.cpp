/*
 * Checks that the allocation macros honour a requested alignment and that a standard vector can
 * grow with its storage taken through StlAllocator.
 */
#include "Runtime/Allocator/MemoryMacros.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(MemoryMacros, AllocatesAlignedUnderLabelAndFrees)
{
    void* p = TAVIX_MALLOC_ALIGNED(kMemDefault, 100, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    TAVIX_FREE(kMemDefault, p);
}

TEST(MemoryMacros, StlAllocatorServesContainers)
{
    std::vector<int, StlAllocator<int, kMemSTL>> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(i);
    EXPECT_EQ(values[999], 999);
}
