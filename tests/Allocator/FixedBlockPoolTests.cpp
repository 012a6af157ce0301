/*
 * Exercises a pool that hands out equal blocks cut from larger bubbles, which it takes from a
 * memory label on demand. Sizes are fixed at construction: the block size is rounded to 8 and the
 * bubble size to 4096, and their quotient is the number of blocks per bubble. Freed blocks are
 * reused before untouched ones, and a new bubble is added only when no block is left.
 */
#include "Runtime/Allocator/FixedBlockPool.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

TEST(FixedBlockPool, SizesAreRoundedToBlocksOfEightAndBubblesOfFourKilobytes)
{
    // In the second case 4096 / 24 gives 170 blocks, with 16 bytes left over. 38080 rounds up to
    // 40960, ten times 4096, and holds 21 blocks of 1904. A 10000-byte block does not fit in 4096,
    // so the bubble grows to 12288.
    const struct { int32_t block, bubble, expectedBlock, expectedBubble, perBubble; } cases[] = {
        { 5, 1000, 8, 4096, 512 },
        { 24, 4096, 24, 4096, 170 },
        { 13, 4096, 16, 4096, 256 },
        { 1904, 38080, 1904, 40960, 21 },
        { 264, 7200, 264, 8192, 31 },
        { 10000, 4096, 10000, 12288, 1 }, // a bubble holds at least one block
    };
    for (const auto& c : cases)
    {
        FixedBlockPool pool("test", c.block, c.bubble, kMemPoolAlloc);
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlock) << c.block;
        EXPECT_EQ(pool.GetBubbleSize(), c.expectedBubble) << c.block;
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.perBubble) << c.block;
        void* block = pool.AllocateBlock();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        // Writes the rounded block size, not the requested one, since the whole block belongs to
        // the caller.
        std::memset(block, 0xCD, pool.GetBlockSize());
        pool.Deallocate(block);
    }
}

TEST(FixedBlockPool, HandsOutBubbleBlocksInAddressOrderAndAddsABubbleWhenEmpty)
{
    FixedBlockPool pool("EventManager", 24, 4096, kMemPoolAlloc, 16);
    EXPECT_EQ(pool.GetBubbleCount(), 0) << "nothing is allocated before the first request";
    std::vector<char*> blocks;
    for (int i = 0; i < 170; ++i)
        blocks.push_back(static_cast<char*>(pool.Allocate(24)));
    EXPECT_EQ(pool.GetBubbleCount(), 1);
    // Only the first block is checked for 16: blocks lie 24 bytes apart, so the second one is
    // aligned to 8 only.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);
    for (int i = 1; i < 170; ++i)
        ASSERT_EQ(blocks[i], blocks[i - 1] + 24);
    // A request below the block size still takes a whole block.
    blocks.push_back(static_cast<char*>(pool.Allocate(1)));
    EXPECT_EQ(pool.GetBubbleCount(), 2) << "the 171st allocation adds a bubble";
    // The new block must lie outside the 4096 bytes that start at the first block.
    EXPECT_TRUE(blocks.back() < blocks[0] || blocks.back() >= blocks[0] + 4096);
}

TEST(FixedBlockPool, FreedBlocksComeBackLastFreedFirst)
{
    FixedBlockPool pool("test", 32, 4096, kMemPoolAlloc);
    void* a = pool.AllocateBlock();
    void* b = pool.AllocateBlock();
    void* c = pool.AllocateBlock();
    pool.Deallocate(a);
    pool.Deallocate(c);
    // Freeing null changes nothing: the next block handed out is still c, the last one really
    // freed.
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.AllocateBlock(), c);
    EXPECT_EQ(pool.AllocateBlock(), a);
    // b was never freed, so the third request must get some other block.
    EXPECT_NE(pool.AllocateBlock(), b);
    EXPECT_EQ(pool.GetBubbleCount(), 1);
}

TEST(FixedBlockPool, RequestsAboveTheBlockSizeAreLoggedAndRefused)
{
    FixedBlockPool pool("test", 24, 4096, kMemPoolAlloc);
    LogCapture log;
    EXPECT_EQ(pool.Allocate(32), nullptr);
    EXPECT_NE(log.Text().find("requested larger amount than block size! requested: 32, blocksize: 24"),
              std::string::npos);
    // The refusal comes before any bubble is fetched, so an oversized request costs no memory.
    EXPECT_EQ(pool.GetBubbleCount(), 0);
}

TEST(FixedBlockPool, RegisteredPoolsAreCounted)
{
    // The pool stays registered after the test, so the check compares with the earlier count
    // instead of a fixed number. Registering null adds nothing.
    const int32_t before = GetRegisteredFixedBlockPoolCount();
    FixedBlockPool* pool = TAVIX_NEW(FixedBlockPool, kMemPoolAlloc)("mempoolalloc", 48, 32768, kMemPoolAlloc, 16);
    ASSERT_NE(pool->AllocateBlock(), nullptr);
    RegisterFixedBlockPool(pool);
    RegisterFixedBlockPool(nullptr);
    EXPECT_EQ(GetRegisteredFixedBlockPoolCount(), before + 1);
}
