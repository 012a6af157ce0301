/*
 * Decodes a small set of compressed levels from several threads at once and compares the bytes
 * with a reference made beforehand on one thread. The levels and references are complete before
 * the first thread starts and are only read after that, so they need no lock; what the threads do
 * share for writing lies inside the decoder.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/Image/CompressedTestData.h"

// Threads decode the same ASTC levels (the same block size, so the pool
// hands out contexts while others are busy, and makes more) beside ETC2 and
// PVRTC levels; every decode gives the single-threaded bytes.
TEST(ConcurrentDecoding, ThreadsGiveTheSingleThreadedBytes)
{
    struct Level
    {
        int32_t format, width, height;
        std::vector<uint8_t> data;
        std::vector<uint8_t> expected;
    };
    std::vector<Level> levels;
    for (int32_t edge : {6, 8})
    {
        const int32_t format = edge == 6 ? kTexFormatASTC_RGB_6x6 : kTexFormatASTC_RGBA_8x8;
        // Neither block edge divides 45, so the last block column of both levels is cut off at the
        // right side.
        levels.push_back({format, 45, 30, EncodeWithAstcenc(45, 30, edge).blocks, {}});
    }
    levels.push_back({kTexFormatETC2_RGBA8, 32, 16, RandomBytes(CalculateImageSize(32, 16, kTexFormatETC2_RGBA8), 1), {}});
    levels.push_back({kTexFormatPVRTC_RGB4, 32, 16, RandomBytes(CalculateImageSize(32, 16, kTexFormatPVRTC_RGB4), 2), {}});
    for (Level& level : levels)
    {
        ASSERT_FALSE(level.data.empty());
        level.expected.resize(size_t(level.width) * level.height * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(level.format, level.width, level.height, level.data.data(),
                                                  level.data.size(), level.width, level.height, level.expected.data()));
    }

    const int32_t kThreads = 6, kRounds = 100;
    // Each thread writes only its own element, and the vector is read after all joins, so the
    // counters themselves add no data race.
    std::vector<int32_t> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int32_t round = 0; round < kRounds; ++round)
            {
                // With four levels and six threads, threads 0 and 4, and 1 and 5, begin on the
                // same ASTC level.
                const Level& level = levels[size_t(t + round) % levels.size()];
                std::vector<uint8_t> out(level.expected.size());
                // A failed decode and differing bytes both count as a mismatch, and the loop goes
                // on to the next round.
                if (!DecompressNativeTextureFormat(level.format, level.width, level.height, level.data.data(),
                                                   level.data.size(), level.width, level.height, out.data()) ||
                    out != level.expected)
                    ++mismatches[size_t(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int32_t>(kThreads, 0));
}
