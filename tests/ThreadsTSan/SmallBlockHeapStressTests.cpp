// The small-block heap of the default allocator: blocks freed on other
// threads go back to their owner's slabs, a thread that ends leaves its cache
// to the next new thread, ownership answers stay exact, and several threads
// handing blocks to each other never get overlapping blocks (a damaged fill
// pattern would show it).
#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SmallBlockHeap.h"
#include "Runtime/Allocator/TavixDefaultAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
void Fill(void* block, uint64_t size, uint8_t seed) { std::memset(block, seed, size); }

bool Holds(const void* block, uint64_t size, uint8_t seed)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    return std::all_of(bytes, bytes + size, [seed](uint8_t b) { return b == seed; });
}
}

TEST(SmallBlockHeap, BlocksFreedOnOtherThreadsAndAfterTheirThreadEnded)
{
    SmallBlockHeap heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i) // several slabs of one stride
    {
        void* block = heap.Allocate(48);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(AllocationHeader::Size(block), 48u);
        Fill(block, 48, uint8_t(i));
        blocks.push_back(block);
    }
    EXPECT_GE(heap.GetSlabCount(), 3u);
    int onStack = 0;
    EXPECT_FALSE(heap.Owns(&onStack));
    EXPECT_FALSE(heap.Contains(&onStack));
    for (int offset : {-16, 8, 16, 47})
        EXPECT_FALSE(heap.Contains(static_cast<char*>(blocks[7]) + offset)) << offset;
    // Every stride: no 16-byte step inside a live block is a block start.
    for (uint64_t size = 8; size <= SmallBlockHeap::kMaxBlockSize; size += 16)
    {
        char* block = static_cast<char*>(heap.Allocate(size));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(heap.Contains(block)) << size;
        const uint64_t stride = (size + 8 + 15) / 16 * 16;
        for (uint64_t step = 16; step < stride; step += 16)
            EXPECT_FALSE(heap.Contains(block + step)) << size << " " << step;
        heap.Free(block);
        EXPECT_FALSE(heap.Contains(block)) << size;
    }

    // Freed on another thread: not contained from then on, and handed out
    // again by the owner (the other half untouched).
    std::thread([&] {
        for (size_t i = 0; i < blocks.size(); i += 2)
            heap.Free(blocks[i]);
    }).join();
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(heap.Contains(blocks[i]), i % 2 == 1) << i;
        if (i % 2 == 1)
        {
            EXPECT_TRUE(Holds(blocks[i], 48, uint8_t(i))) << i;
        }
    }
    const uint32_t slabsBefore = heap.GetSlabCount();
    std::vector<void*> again;
    for (int i = 0; i < 1500; ++i)
        again.push_back(heap.Allocate(56)); // the same stride
    std::sort(again.begin(), again.end());
    EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
    int reused = 0;
    for (size_t i = 0; i < blocks.size(); i += 2)
        reused += std::binary_search(again.begin(), again.end(), blocks[i]) ? 1 : 0;
    // Blocks never handed out in the last slab go first; then the freed ones.
    EXPECT_EQ(heap.GetSlabCount(), slabsBefore);
    EXPECT_GT(reused, 1500 - int(SmallBlockHeap::kSlabSize / 64));
    for (void* block : again)
        heap.Free(block);

    // A thread's blocks outlive it; the next thread adopts its cache and
    // serves from the slab it left (no new slab).
    std::vector<void*> orphans;
    std::thread([&] {
        for (int i = 0; i < 100; ++i)
            orphans.push_back(heap.Allocate(200));
    }).join();
    for (void* block : orphans)
        EXPECT_TRUE(heap.Contains(block));
    const uint32_t slabs = heap.GetSlabCount();
    std::thread([&] {
        void* fresh = heap.Allocate(200);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(fresh) / SmallBlockHeap::kSlabSize,
                  reinterpret_cast<uintptr_t>(orphans[0]) / SmallBlockHeap::kSlabSize);
        for (void* block : orphans)
            heap.Free(block);
        heap.Free(fresh);
    }).join();
    EXPECT_EQ(heap.GetSlabCount(), slabs);
    for (size_t i = 1; i < blocks.size(); i += 2)
        heap.Free(blocks[i]);
}

// The allocator answers alike for its small blocks and its system-heap ones:
// a zero-byte block is live, a pointer inside a block or a block already
// freed is not one to free.
TEST(SmallBlockHeap, DefaultAllocatorOwnershipAnswers)
{
    TavixDefaultAllocator<LowLevelAllocator> allocator("ALLOC_TEST");
    for (uint64_t size : {uint64_t(0), uint64_t(1), uint64_t(40), uint64_t(1008), uint64_t(1009)})
    {
        char* block = static_cast<char*>(allocator.Allocate(size, 16));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(allocator.Contains(block)) << size;
        EXPECT_EQ(allocator.BlockSize(block), size);
        EXPECT_FALSE(allocator.Contains(block + 16)) << size;
        EXPECT_FALSE(allocator.TryDeallocate(block + 16)) << size;
        EXPECT_EQ(allocator.AllocationCount(), 1) << size;
        EXPECT_TRUE(allocator.TryDeallocate(block)) << size;
        EXPECT_FALSE(allocator.Contains(block)) << size;
        EXPECT_EQ(allocator.AllocationCount(), 0) << size;
    }
    // A freed small block stays in the heap's range: a second free is refused.
    void* block = allocator.Allocate(64, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allocator.TryDeallocate(block));
    if (SmallBlockHeap::kUsedByAllocators)
    {
        EXPECT_FALSE(allocator.TryDeallocate(block));
    }
    EXPECT_EQ(allocator.AllocationCount(), 0);
}

TEST(SmallBlockHeap, StressThreadsFreeEachOthersBlocks)
{
    const int kThreads = 4;
    const int kRounds = 20000;
    SmallBlockHeap heap;
    std::mutex mutex;
    std::vector<std::pair<void*, uint64_t>> shared;
    std::atomic<int> damaged{0};
    auto worker = [&](int index) {
        uint32_t seed = 977u * uint32_t(index + 1);
        std::vector<std::pair<void*, uint64_t>> mine;
        for (int round = 0; round < kRounds; ++round)
        {
            seed = seed * 1664525u + 1013904223u;
            const uint64_t size = 1 + (seed >> 8) % SmallBlockHeap::kMaxBlockSize;
            void* block = heap.Allocate(size);
            if (block == nullptr)
            {
                ++damaged;
                continue;
            }
            Fill(block, size, uint8_t(size));
            mine.emplace_back(block, size);
            if (mine.size() < 32)
                continue;
            // Half go to another thread through the shared list, half are
            // freed here; take a few of the others' in exchange.
            std::vector<std::pair<void*, uint64_t>> taken;
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (size_t i = 0; i < mine.size(); i += 2)
                    shared.push_back(mine[i]);
                for (int i = 0; i < 16 && !shared.empty(); ++i)
                {
                    taken.push_back(shared.back());
                    shared.pop_back();
                }
            }
            for (size_t i = 1; i < mine.size(); i += 2)
                taken.push_back(mine[i]);
            mine.clear();
            for (const auto& entry : taken)
            {
                if (!Holds(entry.first, entry.second, uint8_t(entry.second)) || !heap.Contains(entry.first))
                    ++damaged;
                heap.Free(entry.first);
            }
        }
        for (const auto& entry : mine)
            heap.Free(entry.first);
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(worker, i);
    for (std::thread& t : threads)
        t.join();
    for (const auto& entry : shared)
    {
        if (!Holds(entry.first, entry.second, uint8_t(entry.second)))
            ++damaged;
        heap.Free(entry.first);
    }
    EXPECT_EQ(damaged.load(), 0);
}

// The same through the memory manager's routing, whose inline way serves the
// default allocators' small blocks: threads allocate under two labels, free
// half of their blocks and the other half of a neighbour's. The blocks stay
// intact and the statistics read through the manager come back exactly.
TEST(SmallBlockHeap, ManagerRoutingAcrossThreadsKeepsStatisticsExact)
{
    const int kThreads = 4;
    const int kBlocks = 4000;
    const int32_t labels[] = {kMemDefault, kMemBaseObject};
    struct Counts { uint64_t used; int32_t count; };
    // The lists of kept blocks are made before the statistics are read: where
    // the process routes operator new through the manager they count too.
    std::vector<std::vector<std::pair<void*, uint64_t>>> kept(kThreads);
    for (auto& list : kept)
        list.reserve(kBlocks / 2);
    Counts before[2];
    for (int i = 0; i < 2; ++i)
    {
        BaseAllocator* allocator = GetMemoryManager().AllocatorForLabel(labels[i]);
        before[i] = {allocator->UsedBytes(), allocator->AllocationCount()};
    }
    std::atomic<int> damaged{0};
    auto run = [&](auto&& body) {
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back(body, i);
        for (std::thread& t : threads)
            t.join();
    };
    run([&](int index) {
        for (int i = 0; i < kBlocks; ++i)
        {
            const uint64_t size = 1 + uint64_t(i * 37 + index) % SmallBlockHeap::kMaxBlockSize;
            void* block = AllocateMemory(size, 16, labels[i % 2]);
            Fill(block, size, uint8_t(size));
            if (i % 4 < 2)
                kept[index].emplace_back(block, size);
            else
                FreeMemory(block, labels[i % 2]);
        }
    });
    run([&](int index) {
        for (size_t i = 0; i < kept[(index + 1) % kThreads].size(); ++i)
        {
            const auto& entry = kept[(index + 1) % kThreads][i];
            if (!Holds(entry.first, entry.second, uint8_t(entry.second)))
                ++damaged;
            FreeMemory(entry.first, labels[i % 2]);
        }
    });
    EXPECT_EQ(damaged.load(), 0);
    for (int i = 0; i < 2; ++i)
    {
        BaseAllocator* allocator = GetMemoryManager().AllocatorForLabel(labels[i]);
        EXPECT_EQ(allocator->UsedBytes(), before[i].used) << labels[i];
        EXPECT_EQ(allocator->AllocationCount(), before[i].count) << labels[i];
    }
}
