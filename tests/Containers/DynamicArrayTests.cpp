/*
 * Checks how dynamic_array manages capacity and ownership. An array either owns its memory or is a
 * view of memory set by assign_external, and a view must turn into an owner before it grows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Containers/DynamicArray.h"

namespace
{
std::vector<int32_t> Items(const dynamic_array<int32_t>& a) { return std::vector<int32_t>(a.begin(), a.end()); }

TEST(DynamicArray, GrowthDoublesWhileReserveIsExact)
{
    dynamic_array<int32_t> a(kMemDefault);
    for (int32_t i = 0; i < 5; ++i)
        a.push_back(i);
    EXPECT_EQ(a.capacity(), 8u);
    a.insert(0, -1);
    a.insert(6, 9);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{-1, 0, 1, 2, 3, 4, 9}));
    a.push_back(a[0]);  // an element of the array itself, through a growth
    EXPECT_EQ(a.back(), -1);
    EXPECT_EQ(a.capacity(), 8u);
    // The ninth element no longer fits in 8 slots, so the capacity doubles to 16.
    a.push_back(1);
    EXPECT_EQ(a.capacity(), 16u);

    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.reserve(10);
    bytes.resize_initialized(10, 7);
    EXPECT_EQ(bytes.capacity(), 10u);
    // Reserving 13 gives exactly 13, not a doubled 20, and keeps the contents.
    bytes.reserve(13);
    EXPECT_EQ(bytes.capacity(), 13u);
    EXPECT_EQ(bytes[9], 7);
}

TEST(DynamicArray, ViewsCopyBeforeTheyGrowAndNeverFreeTheirMemory)
{
    int32_t external[3] = {1, 2, 3};
    dynamic_array<int32_t> view(kMemDefault);
    // This owned element must be gone once the array becomes a view.
    view.push_back(42);
    view.assign_external(external, 3);
    EXPECT_FALSE(view.owns_data());
    EXPECT_EQ(view.data(), external);

    view.push_back(4);
    EXPECT_TRUE(view.owns_data());
    EXPECT_EQ(Items(view), (std::vector<int32_t>{1, 2, 3, 4}));
    // The write goes to the array's own copy, so the external memory keeps its 1.
    view[0] = 10;
    EXPECT_EQ(external[0], 1);

    dynamic_array<int32_t> other(kMemDefault);
    other.assign_external(external, 3);
    other.make_owned();
    other[1] = 20;
    EXPECT_EQ(external[1], 2);
    other.assign_external(external, 2);
    other.clear_dealloc();  // a view's memory is not freed
    EXPECT_EQ(external[2], 3);

    // The copy is independent of its source, and moving from it leaves it empty.
    dynamic_array<int32_t> copy(view);
    dynamic_array<int32_t> moved(std::move(copy));
    EXPECT_EQ(Items(moved), Items(view));
    EXPECT_TRUE(copy.empty());
}
}
