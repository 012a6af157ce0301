/*
 * Exercises the tlsf pool allocator directly on malloc'd memory: pool and request limits, size
 * rounding, alignment, resizing in place, merging of free blocks and the text of the pool walker.
 * A test builds a Pool, allocates and frees through its tlsf handle, and where the free lists have
 * been worked hard asks tlsf_check, which returns 0 for a consistent pool. The tests share no
 * pool, as the memory goes away with the Pool object.
 */
#include "Runtime/Allocator/tlsf.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "tests/Support/LogCapture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// A pool in plain heap memory. Pool memory is not poisoned here (that is the
// dynamic heap's business), so the tests may write whole blocks.
struct Pool
{
    explicit Pool(size_t bytes) : memory(std::malloc(bytes)), tlsf(tlsf_create_with_pool(memory, bytes)) {}
    ~Pool() { std::free(memory); }
    // memory has to stay declared before tlsf: members are initialised in declaration order, and
    // tlsf_create_with_pool needs the malloc result.
    void* memory;
    tlsf_t tlsf;
};
}

TEST(Tlsf, RefusesPoolsBelowTheMinimumSize)
{
    EXPECT_EQ(tlsf_min_pool_size(), 6576u);
    {
        // The capture has to exist before the pool, because the message is printed while the
        // handle is being created.
        LogCapture console;
        Pool small(6000);
        EXPECT_EQ(small.tlsf, nullptr);
        EXPECT_EQ(console.Text(), "tlsf_create: Pool size must be at least 6576 bytes.\n");
    }
    Pool smallest(6576);
    ASSERT_NE(smallest.tlsf, nullptr);
    void* block = tlsf_memalign(smallest.tlsf, 8, 24);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(tlsf_memalign(smallest.tlsf, 8, 24), nullptr); // the only block is taken
}

TEST(Tlsf, SizeClassesAndLimits)
{
    Pool pool(1 << 20);
    ASSERT_NE(pool.tlsf, nullptr);
    struct Case { size_t request; size_t blockSize; };
    // Sizes are rounded up to a multiple of 8 with a minimum of 24: 25 becomes 32, 1001 becomes
    // 1008, and 1000 = 125 * 8 stays as it is.
    for (Case c : {Case{1, 24}, Case{24, 24}, Case{25, 32}, Case{255, 256}, Case{1000, 1000}, Case{1001, 1008}})
    {
        void* block = tlsf_memalign(pool.tlsf, 8, c.request);
        ASSERT_NE(block, nullptr) << c.request;
        EXPECT_EQ(tlsf_block_size(block), c.blockSize) << c.request;
        tlsf_free(pool.tlsf, block);
    }
    EXPECT_EQ(tlsf_memalign(pool.tlsf, 8, 0), nullptr);
    // The cast makes the shift happen in size_t; in a 32-bit int a shift by 32 would be undefined.
    EXPECT_EQ(tlsf_memalign(pool.tlsf, 8, size_t(1) << 32), nullptr);
    EXPECT_EQ(tlsf_memalign(pool.tlsf, 8, 2 << 20), nullptr); // larger than the pool
    EXPECT_EQ(tlsf_check(pool.tlsf), 0);
}

TEST(Tlsf, ResizesInPlaceWhenTheNextBlockIsFree)
{
    Pool pool(1 << 16);
    void* a = tlsf_memalign(pool.tlsf, 16, 100);
    void* b = tlsf_memalign(pool.tlsf, 16, 100);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(tlsf_resize_in_place(pool.tlsf, a, 400)); // b is in the way
    EXPECT_TRUE(tlsf_resize_in_place(pool.tlsf, b, 4000)); // free space follows b
    EXPECT_GE(tlsf_block_size(b), 4000u);
    EXPECT_TRUE(tlsf_resize_in_place(pool.tlsf, b, 50));
    EXPECT_LT(tlsf_block_size(b), 100u);
    EXPECT_EQ(tlsf_check(pool.tlsf), 0);
}

TEST(Tlsf, RandomWorkloadKeepsBlocksIntactAndListsConsistent)
{
    Pool pool(1 << 20);
    // A fixed seed repeats the same sequence, so a failing step number can be reached again.
    std::mt19937 random(1234);
    struct Live { unsigned char* ptr; size_t size; unsigned char tag; };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step)
    {
        // About two steps in three allocate, so the pool fills up over time and a null result is
        // an accepted outcome.
        if (live.empty() || random() % 3 != 0)
        {
            size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
            // Alignments run from 8 to 128, that is 8 shifted left by 0 to 4.
            size_t alignment = size_t(8) << (random() % 5);
            auto* ptr = static_cast<unsigned char*>(tlsf_memalign(pool.tlsf, alignment, size));
            if (ptr == nullptr)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(ptr) % alignment, 0u);
            ASSERT_GE(tlsf_block_size(ptr), size);
            // The low byte of the step marks the whole block, so a write from another block shows
            // up when this one is checked before its free.
            unsigned char tag = static_cast<unsigned char>(step);
            std::memset(ptr, tag, size);
            live.push_back({ptr, size, tag});
        }
        else
        {
            size_t index = random() % live.size();
            Live block = live[index];
            for (size_t i = 0; i < block.size; ++i)
                ASSERT_EQ(block.ptr[i], block.tag) << "block overwritten at step " << step;
            tlsf_free(pool.tlsf, block.ptr);
            live[index] = live.back();
            live.pop_back();
        }
        if (step % 1000 == 0)
        {
            ASSERT_EQ(tlsf_check(pool.tlsf), 0) << step;
        }
    }
    for (Live block : live)
        tlsf_free(pool.tlsf, block.ptr);
    ASSERT_EQ(tlsf_check(pool.tlsf), 0);

    // Everything coalesced back into one free block.
    int blocks = 0;
    // A used block adds 100 and a free one adds 1, so a total of 1 can only be a single free
    // block; one of each would give 101.
    tlsf_walk_pool(pool.tlsf, [](void*, size_t, int used, void* count) { *static_cast<int*>(count) += used ? 100 : 1; }, &blocks);
    EXPECT_EQ(blocks, 1);
}

TEST(Tlsf, DefaultWalkerPrintsEachBlock)
{
    Pool pool(1 << 16);
    void* block = tlsf_memalign(pool.tlsf, 8, 64);
    LogCapture console;
    tlsf_walk_pool(pool.tlsf, nullptr, nullptr);
    // The size prints in hexadecimal, so 64 appears as 40, and the last pointer lies 16 bytes
    // below the one handed to the caller.
    std::string expected = FormatString("\t%p used size: %x (%p)\n", block, 64u, static_cast<void*>(static_cast<char*>(block) - 16));
    EXPECT_EQ(console.Text().substr(0, expected.size()), expected);
    EXPECT_NE(console.Text().find(" free size: "), std::string::npos);
}
