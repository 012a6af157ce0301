/*
 * Exercises a hash table that caches a record and two integers per voxel and direction. Store and
 * Lookup reduce position and direction to a key, so nearby queries share an entry. The direction
 * counts only as one of six codes, two per axis, and voxels are four times as tall as they are
 * wide.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "Runtime/Containers/VoxelCollisionCache.h"

namespace
{
const float kVoxel = 0.5f;

// Four different values, so a test can tell which record it got back and whether its ends are
// intact.
VoxelCollisionCache::Record MakeRecord(float v)
{
    return VoxelCollisionCache::Record{{v, v + 1, v + 2, v + 3}};
}
}

// The code is twice the dominant axis, plus 1 when that component is not positive.
TEST(VoxelCollisionCache, DirectionCodesFollowTheDominantAxis)
{
    struct Case { Vector3f d; int32_t code; };
    const Case cases[] = {
        {{1, 0, 0}, 0}, {{-1, 0, 0}, 1}, {{0, 2, 0}, 2}, {{0, -2, 0}, 3}, {{0, 0, 3}, 4}, {{0, 0, -3}, 5},
        {{1, 1, 0}, 0},      // x wins a tie with y
        {{-1, 0, 1}, 1},     // x wins a tie with z
        {{0.5f, 2, -2}, 2},  // y wins a tie with z
        {{0, 0, 0}, 1},      // nothing positive: x, not positive
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, VoxelCollisionCache::DirectionCode(c.d)) << c.d.x << "," << c.d.y << "," << c.d.z;
}

TEST(VoxelCollisionCache, SharesEntriesWithinAVoxelAndDirection)
{
    VoxelCollisionCache cache;
    // With a voxel size of 0.5 this is cell (0, 0, 0), which spans 0.5 in x and z and 2.0 in y.
    ASSERT_TRUE(cache.Store({0.1f, 0.1f, 0.1f}, {1, 0.2f, 0}, MakeRecord(1), 11, -7, kVoxel));

    VoxelCollisionCache::Record record = MakeRecord(0);
    int32_t a = 0;
    int32_t b = 0;
    // 0.4 / 0.5, 1.9 / 2.0 and 0.3 / 0.5 all round down to 0, and x dominates both directions, so
    // the key is the same.
    EXPECT_TRUE(cache.Lookup({0.4f, 1.9f, 0.3f}, {3, -1, 1}, record, a, b, kVoxel));  // same voxel, x+
    EXPECT_EQ(1.0f, record.values[0]);
    EXPECT_EQ(4.0f, record.values[3]);
    EXPECT_EQ(11, a);
    EXPECT_EQ(-7, b);

    // Marker values that show whether a miss writes to the output.
    record = MakeRecord(9);
    EXPECT_FALSE(cache.Lookup({0.4f, 0.1f, 0.1f}, {-1, 0, 0}, record, a, b, kVoxel));  // reversed direction
    EXPECT_EQ(9.0f, record.values[0]);  // untouched
    EXPECT_FALSE(cache.Lookup({0.55f, 0.1f, 0.1f}, {1, 0, 0}, record, a, b, kVoxel));  // next voxel in x
}

TEST(VoxelCollisionCache, VoxelsAreFourTimesTaller)
{
    const Vector3f right(1, 0, 0);
    EXPECT_EQ(VoxelCollisionCache::ComputeKey({0, 3.9f * kVoxel, 0}, right, kVoxel),
              VoxelCollisionCache::ComputeKey({0, 0.1f * kVoxel, 0}, right, kVoxel));
    EXPECT_NE(VoxelCollisionCache::ComputeKey({1.1f * kVoxel, 0, 0}, right, kVoxel),
              VoxelCollisionCache::ComputeKey({0.9f * kVoxel, 0, 0}, right, kVoxel));
    // -0.1 / 0.5 is -0.2, which floor puts in cell -1; truncation would merge it with cell 0.
    EXPECT_NE(VoxelCollisionCache::ComputeKey({-0.1f, 0, 0}, right, kVoxel),
              VoxelCollisionCache::ComputeKey({0.1f, 0, 0}, right, kVoxel));  // floor, not truncation
}

TEST(VoxelCollisionCache, StoringAKeyAgainOverwritesItsValue)
{
    VoxelCollisionCache cache;
    cache.Store({1, 1, 1}, {0, 0, 1}, MakeRecord(1), 1, 1, kVoxel);
    cache.Store({1, 1, 1}, {0, 0, 1}, MakeRecord(5), 2, 3, kVoxel);
    // The second store replaces the first instead of adding an entry.
    EXPECT_EQ(1u, cache.GetEntryCount());
    VoxelCollisionCache::Record record;
    int32_t a = 0;
    int32_t b = 0;
    ASSERT_TRUE(cache.Lookup({1, 1, 1}, {0, 0, 1}, record, a, b, kVoxel));
    EXPECT_EQ(5.0f, record.values[0]);
    EXPECT_EQ(2, a);
    EXPECT_EQ(3, b);
}

// Sixteen entries half fill the 32 buckets; one more makes the table grow to 64. Each entry must
// still be found after the move.
TEST(VoxelCollisionCache, TheSeventeenthEntryDoublesTheTable)
{
    VoxelCollisionCache cache;
    EXPECT_EQ(32u, cache.GetBucketCount());
    for (int i = 0; i < 16; ++i)
        cache.Store({float(i), 0, 0}, {1, 0, 0}, MakeRecord(float(i)), i, i, 1.0f);
    EXPECT_EQ(32u, cache.GetBucketCount());
    cache.Store({16, 0, 0}, {1, 0, 0}, MakeRecord(16), 16, 16, 1.0f);
    EXPECT_EQ(64u, cache.GetBucketCount());
    for (int i = 0; i <= 16; ++i)
    {
        VoxelCollisionCache::Record record;
        int32_t a = 0;
        int32_t b = 0;
        // Looks up the middle of each unit voxel rather than the stored corner.
        ASSERT_TRUE(cache.Lookup({float(i) + 0.5f, 0.5f, 0.5f}, {1, 0, 0}, record, a, b, 1.0f)) << i;
        EXPECT_EQ(i, a);
    }
}

TEST(VoxelCollisionCache, TheMarkerKeysAreOrdinaryEntries)
{
    // Cell (0, 0, 0) with direction code 0 is the deleted marker; the float
    // limit in every axis with code 0 is the empty marker. Both store and load.
    VoxelCollisionCache cache;
    const Vector3f origin(0.1f, 0.1f, 0.1f);
    const Vector3f far(FLT_MAX, FLT_MAX, FLT_MAX);
    cache.Store(origin, {1, 0, 0}, MakeRecord(1), 1, 10, kVoxel);
    cache.Store(far, {1, 0, 0}, MakeRecord(2), 2, 20, kVoxel);
    EXPECT_EQ(2u, cache.GetEntryCount());

    VoxelCollisionCache::Record record;
    int32_t a = 0;
    int32_t b = 0;
    ASSERT_TRUE(cache.Lookup(origin, {1, 0, 0}, record, a, b, kVoxel));
    EXPECT_EQ(10, b);
    // An infinite position must lead to the same entry as FLT_MAX.
    ASSERT_TRUE(cache.Lookup({INFINITY, INFINITY, INFINITY}, {1, 0, 0}, record, a, b, kVoxel));
    EXPECT_EQ(20, b);
    // Same position but direction code 2, so it is a different key and must miss.
    EXPECT_FALSE(cache.Lookup(far, {0, 1, 0}, record, a, b, kVoxel));
}

TEST(VoxelCollisionCache, TheFirstValueKeepsThirtyOneBits)
{
    VoxelCollisionCache cache;
    // 1073741823 is the largest signed 31-bit number; the second integer keeps all 32 bits, down
    // to INT32_MIN.
    cache.Store({0, 0, 0}, {0, -1, 0}, MakeRecord(0), (1 << 30) - 1, INT32_MIN, kVoxel);
    VoxelCollisionCache::Record record;
    int32_t a = 0;
    int32_t b = 0;
    ASSERT_TRUE(cache.Lookup({0, 0, 0}, {0, -1, 0}, record, a, b, kVoxel));
    EXPECT_EQ((1 << 30) - 1, a);
    EXPECT_EQ(INT32_MIN, b);
}
