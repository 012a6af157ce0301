#include <gtest/gtest.h>

#include <vector>

#include "Runtime/PersistentManager/ActivationMap.h"

namespace
{
Object* FakeObject(uintptr_t n)
{
    return reinterpret_cast<Object*>(n * 16);
}

std::vector<InstanceID> IDsInOrder(const ActivationMap& map)
{
    std::vector<InstanceID> ids;
    map.ForEach([&ids](const ActivationMap::Entry& entry) { ids.push_back(entry.instanceID); });
    return ids;
}
}

TEST(ActivationMap, EntriesComeOutInTheOrderAddedWithoutErasedOnes)
{
    ActivationMap map;
    map.Reserve(4);
    for (InstanceID id : {40, 2, 30, 8})
        map.Add(id, FakeObject(uintptr_t(id)), 7, false);
    map.Erase(*map.Find(30));
    EXPECT_EQ((std::vector<InstanceID>{40, 2, 8}), IDsInOrder(map));
    EXPECT_EQ(3u, map.size());
    EXPECT_EQ(nullptr, map.Find(30));
    ASSERT_NE(nullptr, map.Find(8));
    EXPECT_EQ(FakeObject(8), map.Find(8)->object);
}

TEST(ActivationMap, APositionFindsItsEntryOnlyWhileItIsStillThere)
{
    ActivationMap map;
    const uint32_t first = map.Add(2, FakeObject(1), 7, true);
    const uint32_t second = map.Add(4, FakeObject(2), 7, true);
    EXPECT_EQ(&map.At(second), map.Find(4, FakeObject(2), second));

    // Emptied and refilled: the old position now holds another ID, so the
    // lookup goes by ID.
    map.Erase(*map.Find(2));
    map.Erase(*map.Find(4));
    EXPECT_TRUE(map.empty());
    map.Add(6, FakeObject(3), 7, true);
    const uint32_t again = map.Add(4, FakeObject(4), 7, true);
    EXPECT_EQ(&map.At(again), map.Find(4, FakeObject(2), second));
    EXPECT_EQ(nullptr, map.Find(2, FakeObject(1), first));

    // After a reset nothing is found, whatever the position.
    map.Reset();
    EXPECT_EQ(nullptr, map.Find(4, FakeObject(4), again));
    EXPECT_TRUE(IDsInOrder(map).empty());
}

// IDs that ascend two by two from the first are found by position, others
// by the map; a break in the run (an object made out of order) and erasures
// of either kind must not confuse the two.
TEST(ActivationMap, FindsEntriesOnAndOffTheRunOfAscendingIDs)
{
    ActivationMap map;
    const std::vector<InstanceID> added = {10, 12, 14, 100, 18, 16, 6};
    for (InstanceID id : added)
        map.Add(id, FakeObject(uintptr_t(id)), 7, false);
    for (InstanceID id : added)
    {
        ASSERT_NE(nullptr, map.Find(id)) << id;
        EXPECT_EQ(FakeObject(uintptr_t(id)), map.Find(id)->object);
    }
    for (InstanceID id : {8, 20, 22, 11, 0, -2})
        EXPECT_EQ(nullptr, map.Find(id)) << id;

    map.Erase(*map.Find(12));
    map.Erase(*map.Find(16));
    EXPECT_EQ(nullptr, map.Find(12));
    EXPECT_EQ(nullptr, map.Find(16));
    EXPECT_EQ(FakeObject(18), map.Find(18)->object);
    EXPECT_EQ((std::vector<InstanceID>{10, 14, 100, 18, 6}), IDsInOrder(map));
    EXPECT_EQ(5u, map.size());
}
