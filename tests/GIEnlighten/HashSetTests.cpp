// The GI runtime's hash sets and maps: content hashes independent of push
// order and repeats, the difference in ascending order for every pairing,
// erase then find, the unsigned key order, and the sorted GUID vector.
#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/Hash128Set.h"
#include "tests/GIEnlighten/GIRuntimeTestSupport.h"

namespace
{
using giruntimetest::MakeHash;

TEST(Hash128SetTest, PushOrderAndRepeatsLeaveTheContentHashAndNoDifference)
{
    // The three sets take the same four keys: a in the order listed, b in reverse, and c with each
    // key pushed twice in a row.
    Hash128Set a, b, c;
    const Hash128 keys[] = {MakeHash(3, 1), MakeHash(1, 9), MakeHash(2, 2), MakeHash(1, 2)};
    for (const Hash128& key : keys)
        a.PushBack(key);
    for (int i = 3; i >= 0; --i)
        b.PushBack(keys[i]);
    for (const Hash128& key : keys)
    {
        c.PushBack(key);
        c.PushBack(key);
    }
    // Taking the hash sorts a set and drops its repeats as a side effect, so the size of c is
    // checked after this: eight pushes, four keys left.
    EXPECT_EQ(a.GetContentHash(), b.GetContentHash());
    EXPECT_EQ(a.GetContentHash(), c.GetContentHash());
    EXPECT_NE(a.GetContentHash(), Hash128());
    EXPECT_EQ(c.size(), 4u) << "repeats dropped when the hash was taken";
    Hash128Difference<Hash128, Hash128> difference;
    EXPECT_EQ(Difference(a, b, difference), 0u);
    EXPECT_TRUE(a.ContentEquals(c));

    // The hash chains SpookyHash over the sorted keys from (0, 0).
    uint64_t seeds[2] = {0, 0};
    const Hash128 sorted[] = {MakeHash(1, 2), MakeHash(1, 9), MakeHash(2, 2), MakeHash(3, 1)};
    // Both seeds are read and written by each call, so a key's result feeds the next one and the
    // order of the list decides the outcome. The first word sorts before the second, which puts
    // (1, 2) ahead of (1, 9).
    for (const Hash128& key : sorted)
        SpookyHash128(&key, 16, &seeds[0], &seeds[1]);
    EXPECT_EQ(a.GetContentHash(), MakeHash(seeds[0], seeds[1]));
}

TEST(Hash128SetTest, DifferenceListsAddedAndRemovedInAscendingOrder)
{
    Hash128Set empty, wanted;
    for (uint64_t k : {5u, 1u, 4u, 2u, 3u})
        wanted.PushBack(MakeHash(k, 0));
    Hash128Difference<Hash128, Hash128> difference;
    ASSERT_EQ(Difference(empty, wanted, difference), 5u);
    ASSERT_EQ(difference.added.size(), 5u);
    for (uint64_t i = 0; i < 5; ++i)
        EXPECT_EQ(difference.added[i], MakeHash(i + 1, 0));
    EXPECT_TRUE(difference.removed.empty());

    // A system entry set against a key set: removed entries keep their GUIDs.
    Hash128GuidEntrySet entries;
    // The first member of an entry is the key that is compared and the second the GUID it carries.
    // Key 1 is also in wanted and key 9 is not.
    entries.PushBack({MakeHash(1, 0), MakeHash(100, 1)});
    entries.PushBack({MakeHash(9, 0), MakeHash(100, 9)});
    Hash128Difference<Hash128, Hash128MapEntry<Hash128>> systems;
    // The return value counts both lists: 2, 3, 4 and 5 are added and 9 is removed, 4 + 1 = 5.
    ASSERT_EQ(Difference(entries, wanted, systems), 5u);
    ASSERT_EQ(systems.removed.size(), 1u);
    EXPECT_EQ(systems.removed[0].value, MakeHash(100, 9));
    EXPECT_EQ(systems.added.size(), 4u);
    EXPECT_EQ(systems.added[0], MakeHash(2, 0));

    // Light entries on both sides: added from the wanted side, removed from the current.
    LightEntrySet current, next;
    current.PushBack({MakeHash(7, 7), 10});
    current.PushBack({MakeHash(8, 8), 11});
    next.PushBack({MakeHash(8, 8), 11});
    next.PushBack({MakeHash(6, 6), 12});
    Hash128Difference<Hash128MapEntry<int32_t>, Hash128MapEntry<int32_t>> lights;
    // Key 8 stands on both sides and appears in neither list, leaving 6 as added and 7 as removed.
    ASSERT_EQ(Difference(current, next, lights), 2u);
    EXPECT_EQ(lights.added[0].value, 12);
    EXPECT_EQ(lights.removed[0].value, 10);
}

TEST(Hash128SetTest, EraseLeavesTheSetUnsortedAndFindSortsItAgain)
{
    Hash128Set set;
    for (uint64_t k = 1; k <= 7; ++k)
        set.PushBack(MakeHash(k, k));
    set.Normalise();
    // Erase returns end() when the key is absent and another iterator when it removed something,
    // so the two calls differ in their result.
    ASSERT_NE(set.Erase(MakeHash(4, 4)), set.end());
    EXPECT_TRUE(set.NeedsSort());
    EXPECT_EQ(set.Erase(MakeHash(4, 4)), set.end()) << "gone";
    // Erasing 4 left the set needing a sort, so these lookups would miss keys if Find searched
    // without restoring the order first.
    for (uint64_t k = 1; k <= 7; ++k)
    {
        if (k == 4)
            continue;
        EXPECT_NE(set.Find(MakeHash(k, k)), set.end()) << k;
    }
    EXPECT_EQ(set.Find(MakeHash(4, 4)), set.end());
}

TEST(Hash128SetTest, KeysOrderAsUnsignedWordsAndClearHashesToZero)
{
    Hash128Set set;
    // Compared as signed words, a first word of 0x8000000000000000 would be the most negative and
    // sort first. Here it comes last, and the second word breaks the tie between the other two in
    // the same unsigned way.
    set.PushBack(MakeHash(0x8000000000000000ull, 0));
    set.PushBack(MakeHash(0x7FFFFFFFFFFFFFFFull, 5));
    set.PushBack(MakeHash(0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull));
    set.Normalise();
    EXPECT_EQ(set[0], MakeHash(0x7FFFFFFFFFFFFFFFull, 5));
    EXPECT_EQ(set[1], MakeHash(0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull));
    EXPECT_EQ(set[2], MakeHash(0x8000000000000000ull, 0));
    set.Clear();
    EXPECT_EQ(set.GetContentHash(), Hash128());
    EXPECT_EQ(set.size(), 0u);
}

TEST(Hash128SetTest, InsertUniqueKeepsTheVectorSortedAndRefusesAPresentKey)
{
    SortedGuidVector vector;
    EXPECT_TRUE(vector.InsertUnique(MakeHash(5, 0)).second);
    EXPECT_TRUE(vector.InsertUnique(MakeHash(1, 0)).second);
    const auto middle = vector.InsertUnique(MakeHash(3, 0));
    EXPECT_TRUE(middle.second);
    // The pair holds an index and whether the key was inserted. Between 1 and 5 the key 3 lands at
    // index 1, and a second try reports that same index with false.
    EXPECT_EQ(middle.first, 1u);
    const auto again = vector.InsertUnique(MakeHash(3, 0));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first, 1u);
    ASSERT_EQ(vector.size(), 3u);
    EXPECT_EQ(vector[0], MakeHash(1, 0));
    EXPECT_EQ(vector[2], MakeHash(5, 0));
}
} // namespace
