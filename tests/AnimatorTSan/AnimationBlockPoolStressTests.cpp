// Threads taking and giving back "Animation" blocks through their own
// allocators at once (the Animator's jobs and the main thread share the
// pool): no block is handed to two owners, whatever the size class.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"

namespace
{
struct Held
{
    uint8_t* block;
    size_t size;
    uint8_t mark;
};

// Each thread fills its blocks with its own mark and checks it is still
// whole before handing the block back.
void TakeAndGiveBack(int thread, int rounds, int& damaged)
{
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    std::vector<Held> held;
    uint32_t random = 2654435761u * uint32_t(thread + 1);
    for (int round = 0; round < rounds; ++round)
    {
        random = random * 1664525u + 1013904223u;
        // Sizes across every class and past the largest (a heap block).
        const size_t size = 1 + (random >> 8) % (kinovar::memory::kLargestPooledBlock + 600);
        if (held.size() < 24 && (random & 1) != 0)
        {
            uint8_t* block = static_cast<uint8_t*>(allocator.Allocate(size, 16));
            ASSERT_NE(nullptr, block);
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
            const uint8_t mark = uint8_t(thread * 16 + round % 16);
            std::memset(block, mark, size);
            held.push_back({block, size, mark});
        }
        else if (!held.empty())
        {
            const Held last = held.back();
            held.pop_back();
            for (size_t i = 0; i < last.size; ++i)
                damaged += last.block[i] != last.mark ? 1 : 0;
            allocator.Deallocate(last.block);
        }
    }
    for (const Held& h : held)
        allocator.Deallocate(h.block);
}
}

TEST(AnimationBlockPoolStress, ThreadsSharingThePoolNeverShareABlock)
{
    auto inUse = [] { return kinovar::memory::GetPooledBlocksCreated() - kinovar::memory::GetPooledBlocksFree(); };
    const int32_t inUseBefore = inUse();
    constexpr int kThreads = 4;
    int damaged[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &damaged] { TakeAndGiveBack(t, 20000, damaged[t]); });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, damaged[t]) << "thread " << t;
    // Every block the threads took is back: nothing is lost between them.
    EXPECT_EQ(inUseBefore, inUse());
    kinovar::memory::PurgePooledBlocks();
    EXPECT_EQ(inUseBefore, kinovar::memory::GetPooledBlocksCreated());
}
