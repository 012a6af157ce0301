#include "Runtime/Allocator/AddressMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// The map never dereferences what it records, so any address will do.
const void* Address(uint64_t value) { return reinterpret_cast<const void*>(uintptr_t(value)); }
}

TEST(AddressMap, RecordsExactGranulesOnly)
{
    AddressMap map;
    const void* block = Address(0x7f12'3456'7890);
    ASSERT_TRUE(map.Add(block));
    EXPECT_TRUE(map.Contains(block));
    // Neighbouring granules, and the middle of a block, are not recorded.
    EXPECT_FALSE(map.Contains(Address(0x7f12'3456'7890 + 16)));
    EXPECT_FALSE(map.Contains(Address(0x7f12'3456'7890 - 16)));
    EXPECT_FALSE(map.Contains(Address(0x7f12'3456'7890 + 4096)));
    EXPECT_FALSE(map.Contains(Address(0x7f13'3456'7890))); // same low word, other region

    EXPECT_TRUE(map.Remove(block));
    EXPECT_FALSE(map.Contains(block));
    EXPECT_FALSE(map.Remove(block));
}

TEST(AddressMap, ReusesItsNodesForAddressesSeenBefore)
{
    AddressMap map;
    std::vector<uint64_t> addresses;
    for (uint64_t i = 0; i < 2000; ++i)
        addresses.push_back(0x5555'0000'0000 + i * 48);
    addresses.push_back(0x1000); // below 4 GiB: region entry 0
    for (uint64_t a : addresses)
        ASSERT_TRUE(map.Add(Address(a)));
    uint64_t overhead = map.OverheadBytes();
    EXPECT_GT(overhead, 0u);
    for (uint64_t a : addresses)
        EXPECT_TRUE(map.Contains(Address(a)));
    for (uint64_t a : addresses)
        ASSERT_TRUE(map.Remove(Address(a)));
    for (uint64_t a : addresses)
        EXPECT_FALSE(map.Contains(Address(a)));

    // The heap reuses its addresses; so does the map, without new nodes.
    for (uint64_t a : addresses)
        ASSERT_TRUE(map.Add(Address(a + 16)));
    EXPECT_EQ(map.OverheadBytes(), overhead);
}

TEST(AddressMap, ConcurrentAddAndRemoveOfNeighbours)
{
    // Four threads record and forget interleaved addresses that share leaves
    // and nodes; every bit must end exactly where its own thread left it.
    AddressMap map;
    std::vector<std::thread> threads;
    for (uint64_t t = 0; t < 4; ++t)
    {
        threads.emplace_back([&map, t] {
            for (int round = 0; round < 20; ++round)
            {
                for (uint64_t i = 0; i < 2000; ++i)
                    map.Add(Address(0x7f00'0000'0000 + (i * 4 + t) * 16));
                for (uint64_t i = 0; i < 2000; i += 2)
                    map.Remove(Address(0x7f00'0000'0000 + (i * 4 + t) * 16));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (uint64_t t = 0; t < 4; ++t)
    {
        for (uint64_t i = 0; i < 2000; ++i)
            ASSERT_EQ(map.Contains(Address(0x7f00'0000'0000 + (i * 4 + t) * 16)), i % 2 == 1) << t << " " << i;
    }
}

TEST(AddressMap, GrowsPastFiveRegionsWithoutLosingAddresses)
{
    // A 64-bit process's heap spreads over many 4 GiB regions (thread arenas,
    // mappings); every one of them must stay answerable.
    AddressMap map;
    std::vector<uint64_t> addresses;
    for (uint64_t region = 1; region <= 40; ++region)
        addresses.push_back((region * 0x1'0000'0000ull) + 0x1230);
    for (uint64_t a : addresses)
        ASSERT_TRUE(map.Add(Address(a)));
    EXPECT_GE(map.RegionCount(), 40);
    for (uint64_t a : addresses)
        EXPECT_TRUE(map.Contains(Address(a))) << std::hex << a;

    for (uint64_t a : addresses)
        ASSERT_TRUE(map.Remove(Address(a)));
    for (uint64_t a : addresses)
        EXPECT_FALSE(map.Contains(Address(a)));
}
