// The load operations' integration queue: entries come out whole and in
// order across block ends, ring wrap-around and chained growth.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Preload/ChainedRingQueue.h"

namespace
{
struct Wide
{
    void* command;
    uint64_t fence;
    int32_t id;
};
static_assert(sizeof(Wide) == 24, "upload-sized entry");
}

TEST(ChainedRingQueue, EntriesSurviveGrowthAndWrapInOrder)
{
    // 24-byte entries leave a gap at every 16 KB block end; 4-byte ones wrap.
    const struct
    {
        uint32_t entrySize;
        uint32_t firstBlock;
        uint32_t block;
    } shapes[] = { { 24, 16384, 12288 }, { 4, 4096, 4096 } };

    for (const auto& shape : shapes)
    {
        ChainedRingQueue queue(shape.entrySize, shape.firstBlock, shape.block, kMemSerialization);
        EXPECT_TRUE(queue.IsEmpty());
        uint8_t entry[24];
        int next = 0, expected = 0;
        auto push = [&](int count) {
            for (int i = 0; i < count; ++i, ++next)
            {
                std::memset(entry, 0, sizeof(entry));
                std::memcpy(entry, &next, sizeof(next));
                ASSERT_TRUE(queue.Push(entry));
            }
        };
        auto pop = [&](int count) {
            for (int i = 0; i < count; ++i, ++expected)
            {
                ASSERT_TRUE(queue.Pop(entry));
                int value;
                std::memcpy(&value, entry, sizeof(value));
                ASSERT_EQ(expected, value);
            }
        };
        // More than one block's worth (682 entries of 24 bytes fit in 16 KB).
        push(2000);
        EXPECT_EQ(int64_t(2000) * shape.entrySize, queue.GetSize());
        EXPECT_GT(queue.GetCapacity(), int64_t(shape.firstBlock));
        pop(1500);
        // Interleaved, so the ring wraps inside a block.
        for (int round = 0; round < 50; ++round)
        {
            push(300);
            pop(250);
        }
        pop(next - expected);
        EXPECT_TRUE(queue.IsEmpty());
        EXPECT_FALSE(queue.CanRead());
        EXPECT_FALSE(queue.Pop(entry));

        queue.FreeBlocks();
        EXPECT_EQ(0, queue.GetCapacity());
        push(3);
        pop(3);
    }
}
