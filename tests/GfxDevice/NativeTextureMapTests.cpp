/*
 * Checks the hash table that maps texture IDs to native records: when it resizes, how lookups pass
 * erased buckets, and whether it agrees with std::unordered_map over a long run of changes. Size
 * counts live entries, while BucketCount exposes the rebuilds, which happen on inserts and not on
 * erases.
 */
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "Runtime/GfxDevice/NativeTextureMap.h"

namespace
{
// Makes a distinct fake pointer that is compared but not dereferenced. The added 16 keeps record 0
// from being null, which Find returns for a missing ID.
void* Record(intptr_t n)
{
    return reinterpret_cast<void*>(n * 16 + 16);
}

// Two IDs whose probe walks start at the same bucket of a 32-bucket table.
void CollidingIDs(TextureID& a, TextureID& b)
{
    a = 1;
    // The top five bits of the 32-bit hash pick one of 32 buckets, so the loop stops at the first
    // ID that shares a's bucket.
    for (b = 2; (HashTextureID(b) >> 27) != (HashTextureID(a) >> 27); ++b)
    {
    }
}
}

TEST(NativeTextureMapTable, GrowsPastHalfFullAndRebuildsWithoutErasedBuckets)
{
    NativeTextureMap map;
    EXPECT_EQ(map.BucketCount(), 32u);
    for (TextureID id = 0; id < 16; ++id)
        map.Insert(id, Record(id));
    EXPECT_EQ(map.BucketCount(), 32u);
    // 16 entries fill exactly half of 32 buckets and are allowed; the 17th doubles the table.
    map.Insert(16, Record(16));
    EXPECT_EQ(map.BucketCount(), 64u);

    // 32 entries, 20 erased: the next insert's rebuild counts only live ones.
    for (TextureID id = 17; id < 32; ++id)
        map.Insert(id, Record(id));
    EXPECT_EQ(map.BucketCount(), 64u);
    for (TextureID id = 0; id < 20; ++id)
        map.Erase(id);
    // 12 entries are live after the erasures, and this one makes 13, which fit in 32 buckets
    // again.
    map.Insert(100, Record(100));
    EXPECT_EQ(map.BucketCount(), 32u);
    EXPECT_EQ(map.Size(), 13u);
    for (TextureID id = 20; id < 32; ++id)
        EXPECT_EQ(map.Find(id), Record(id)) << id;
    EXPECT_EQ(map.Find(5), nullptr);
}

TEST(NativeTextureMapTable, ShrinksOnTheInsertAfterMostEntriesAreErased)
{
    NativeTextureMap map;
    for (TextureID id = 0; id < 100; ++id)
        map.Insert(id, Record(id));
    EXPECT_EQ(map.BucketCount(), 256u);
    for (TextureID id = 0; id < 95; ++id)
        map.Erase(id);
    EXPECT_EQ(map.BucketCount(), 256u); // erasing alone never rebuilds
    // Six live entries fit the starting size of 32.
    map.Insert(1000, Record(1000));
    EXPECT_EQ(map.BucketCount(), 32u);
    for (TextureID id = 95; id < 100; ++id)
        EXPECT_EQ(map.Find(id), Record(id));
}

TEST(NativeTextureMapTable, LookupsWalkPastErasedBucketsAndReinsertsReuseThem)
{
    TextureID a, b;
    CollidingIDs(a, b);
    NativeTextureMap map;
    map.Insert(a, Record(1));
    map.Insert(b, Record(2));
    // b lies further along the same walk. Were a's bucket simply emptied, the search for b would
    // stop there.
    map.Erase(a);
    EXPECT_EQ(map.Find(a), nullptr);
    EXPECT_EQ(map.Find(b), Record(2));
    // The marker IDs find nothing, with an erased bucket in the table too.
    EXPECT_EQ(map.Find(-1), nullptr);
    EXPECT_EQ(map.Find(-2), nullptr);
    map.Insert(a, Record(3));
    EXPECT_EQ(map.Find(a), Record(3));
    EXPECT_EQ(map.Find(b), Record(2));
    EXPECT_EQ(map.Size(), 2u);
    // Registering again replaces the record instead of adding an entry.
    map.Insert(b, Record(4));
    EXPECT_EQ(map.Find(b), Record(4));
    EXPECT_EQ(map.Size(), 2u);
    int visited = 0;
    map.ForEach([](TextureID, void*, void* count) { ++*static_cast<int*>(count); }, &visited);
    EXPECT_EQ(visited, 2);
}

TEST(NativeTextureMapTable, AgreesWithAReferenceMapOverRandomChanges)
{
    // The fixed seed repeats the same sequence on every run.
    std::mt19937 random(79);
    NativeTextureMap map;
    std::unordered_map<TextureID, void*> reference;
    for (int step = 0; step < 20000; ++step)
    {
        // Negative IDs besides the two reserved ones are ordinary keys.
        const TextureID id = static_cast<TextureID>(random() % 600) - 100;
        if (id == -1 || id == -2)
            continue;
        if (random() % 3 == 0)
        {
            map.Erase(id);
            reference.erase(id);
        }
        else
        {
            // Storing the step number makes a stale record from an earlier insert differ from the
            // current one.
            map.Insert(id, Record(step));
            reference[id] = Record(step);
        }
        const TextureID probe = static_cast<TextureID>(random() % 600) - 100;
        if (probe != -1 && probe != -2)
        {
            auto it = reference.find(probe);
            ASSERT_EQ(map.Find(probe), it == reference.end() ? nullptr : it->second) << "step " << step;
        }
    }
    EXPECT_EQ(map.Size(), reference.size());
    EXPECT_GE(map.BucketCount(), 2 * map.Size() + 1);
}
