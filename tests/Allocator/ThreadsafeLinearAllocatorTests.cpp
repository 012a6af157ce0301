/*
 * Drives ThreadsafeLinearAllocator through its public calls and checks the addresses it returns,
 * its counters and its log output. A request is carved from the current block; when that is full
 * the allocator moves to an idle or a new block, and a request that no block can take goes to an
 * overflow path with its own live count. Space in a block comes back when the block's last
 * allocation is freed, so the order of Deallocate calls decides many of the expected addresses.
 * Log checks count exact messages, so a LogCapture has to be alive before the call that logs.
 */
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
const char* const kInvalidPointer = "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";
const char* const kLeak = "There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";

// Overlapping matches count too, because the search resumes one character after the last hit: "aa"
// is found twice in "aaa". An empty what would match at every position and give text.size() + 1.
size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
}

TEST(ThreadsafeLinearAllocator, BumpsThroughTheCurrentBlockWithAlignment)
{
    ThreadsafeLinearAllocator allocator(262144, 64, "ALLOC_TEMP_JOB");
    EXPECT_EQ(allocator.ReservedBytes(), 262144u);
    char* a = static_cast<char*>(allocator.Allocate(100, 16));
    char* b = static_cast<char*>(allocator.Allocate(10, 64));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    EXPECT_GT(b, a + 100);
    EXPECT_EQ(allocator.BlockSize(a), 100u);
    EXPECT_TRUE(allocator.Contains(a));
    EXPECT_EQ(allocator.AllocationCount(), 2);
    // A request is charged size + alignment + 15, which makes 131 bytes for a and 89 for b, 220
    // together.
    EXPECT_EQ(allocator.UsedBytes(), (100u + 16 + 15) + (10u + 64 + 15));
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 0);

    // The pattern is looked for again at index 99, the last old byte, once the data has moved.
    std::memset(a, 'a', 100);
    EXPECT_EQ(allocator.Reallocate(a, 50, 16), a) << "shrinking stays";
    // Growing moves the data: the old bytes are copied and a is released by the call itself. The
    // count reaches 0 at the end although a is never passed to Deallocate here.
    char* grown = static_cast<char*>(allocator.Reallocate(a, 1000, 16));
    ASSERT_NE(grown, a);
    EXPECT_EQ(grown[99], 'a');
    EXPECT_FALSE(allocator.Contains(b + 8)) << "not a user pointer";
    allocator.Deallocate(grown);
    allocator.Deallocate(b);
    EXPECT_FALSE(allocator.Contains(b)) << "freed";
    EXPECT_EQ(allocator.AllocationCount(), 0);
    EXPECT_EQ(allocator.UsedBytes(), 0u);
}

TEST(ThreadsafeLinearAllocator, RequestsNotBelowTheBlockSizeOverflowToTempOverflow)
{
    ThreadsafeLinearAllocator allocator(262144, 64, "ALLOC_TEMP_JOB");
    char* big = static_cast<char*>(allocator.Allocate(300000, 16));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 1);
    // The overflow request neither uses nor adds a block, so the count stays at the one block the
    // allocator starts with.
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    EXPECT_TRUE(allocator.Contains(big));
    EXPECT_EQ(allocator.BlockSize(big), 300000u);
    std::memset(big, 7, 300000);
    // need = size + alignment + 15 = 262144 exactly overflows too.
    void* edge = allocator.Allocate(262144 - 31, 16);
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 2);
    // One byte less than edge: 262112 + 16 + 15 = 262143 is below the block size, so the block
    // serves it and the overflow count stays at 2.
    void* fits = allocator.Allocate(262144 - 32, 16);
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 2);
    allocator.Deallocate(edge);
    allocator.Deallocate(fits);
    allocator.Deallocate(big);
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 0);
    EXPECT_FALSE(allocator.Contains(big));
}

TEST(ThreadsafeLinearAllocator, BusyBlocksAreReplacedThenExhaustionOverflowsUntilABlockEmpties)
{
    // Blocks of 1024 bytes hold 7 allocations of 100 (131 bytes each).
    ThreadsafeLinearAllocator allocator(1024, 2, "ALLOC_TEMP_JOB");
    std::vector<void*> first, second;
    // Seven requests fill 917 of the 1024 bytes, and an eighth would need 1048. With a capacity of
    // two blocks, the fifteenth live request has nowhere to go but the overflow path.
    for (int i = 0; i < 7; ++i)
        first.push_back(allocator.Allocate(100, 16));
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), 0);
    for (int i = 0; i < 7; ++i)
        second.push_back(allocator.Allocate(100, 16));
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), 1);
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 0);

    void* spilled = allocator.Allocate(100, 16);
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), -1) << "every block busy";
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 1);

    // Freeing all but the last allocation of block 0 changes nothing; the
    // last one makes it current again.
    for (int i = 0; i < 6; ++i)
        allocator.Deallocate(first[i]);
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), -1);
    allocator.Deallocate(first[6]);
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), 0);
    void* reused = allocator.Allocate(100, 16);
    // The emptied block starts over at its beginning, so the address of its very first allocation
    // comes back.
    EXPECT_EQ(reused, first[0]);

    // An idle block other than the current one is picked before the
    // capacity would allow a new one.
    for (void* p : second)
        allocator.Deallocate(p);
    // Block 0 already holds reused, so six of these fit there and the seventh moves on to the idle
    // block 1. The returned pointers are dropped and stay live, which EndFrame reports below.
    for (int i = 0; i < 7; ++i)
        allocator.Allocate(100, 16);
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), 1);
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    allocator.Deallocate(spilled);
    (void)reused;
    LogCapture log;
    allocator.EndFrame(true);
    // Eight allocations are still live, reused and the seven above, yet a single message covers
    // them all.
    EXPECT_EQ(CountOf(log.Text(), kLeak), 1u);
}

TEST(ThreadsafeLinearAllocator, ForeignAndFreedPointersAreRefusedAndLogged)
{
    ThreadsafeLinearAllocator allocator(262144, 64, "ALLOC_TEMP_JOB");
    void* heap = TAVIX_MALLOC(kMemDefault, 64);
    std::memset(heap, 0, 64);
    void* mine = allocator.Allocate(32, 16);
    void* big = allocator.Allocate(300000, 16);
    char* block = static_cast<char*>(mine);
    {
        LogCapture log;
        allocator.Deallocate(heap);
        allocator.Deallocate(block + 8); // inside a block, no header there
        allocator.Deallocate(mine);
        allocator.Deallocate(mine);      // double free
        allocator.Deallocate(big);
        allocator.Deallocate(big);       // double free of an overflow block
        // Two of the six calls are valid, the first frees of mine and of big. The other four are
        // refused with a message and must not lower a counter, which is why both counts below end
        // at exactly 0.
        EXPECT_EQ(CountOf(log.Text(), kInvalidPointer), 4u) << log.Text();
    }
    EXPECT_FALSE(allocator.Contains(heap));
    EXPECT_EQ(allocator.AllocationCount(), 0);
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 0);
    // The refused block is untouched and still the heap's.
    EXPECT_EQ(static_cast<char*>(heap)[0], 0);
    TAVIX_FREE(kMemDefault, heap);
}

TEST(ThreadsafeLinearAllocator, EndFrameCyclesTheGenerationAndReportsLeaksOnlyAtCleanup)
{
    ThreadsafeLinearAllocator allocator(262144, 64, "ALLOC_TEMP_JOB");
    void* live = allocator.Allocate(10, 16);
    {
        LogCapture log;
        // The generation counts modulo 3 starting from 0, so the fourth frame gives 1 again. The
        // allocation stays live through all four frames without a message, because EndFrame(false)
        // does not report leaks.
        const int expected[] = { 1, 2, 0, 1 };
        for (int generation : expected)
        {
            allocator.EndFrame(false);
            EXPECT_EQ(allocator.GetFrameGeneration(), generation);
        }
        EXPECT_EQ(CountOf(log.Text(), kLeak), 0u);
    }
    LogCapture log;
    allocator.EndFrame(true);
    // Freed between the two reporting calls, so the second one finds nothing and the total stays
    // at one message.
    allocator.Deallocate(live);
    allocator.EndFrame(true);
    EXPECT_EQ(CountOf(log.Text(), kLeak), 1u);
}

TEST(ThreadsafeLinearAllocator, ABlockIsReusedFromItsStartOnlyOnceEveryAllocationInItIsFreed)
{
    ThreadsafeLinearAllocator allocator(262144, 64, "ALLOC_TEMP_JOB");
    char* a = static_cast<char*>(allocator.Allocate(100, 16));
    char* b = static_cast<char*>(allocator.Allocate(100, 16));
    allocator.Deallocate(a);
    char* c = static_cast<char*>(allocator.Allocate(100, 16));
    EXPECT_GT(c, b) << "b is still live: nothing below it is handed out again";
    std::memset(c, 'c', 100);
    allocator.Deallocate(b);
    allocator.Deallocate(c);
    EXPECT_EQ(allocator.UsedBytes(), 0u);
    // a was the block's first allocation, so a block that has started over must return the same
    // address and count this request alone, not the three before it.
    char* d = static_cast<char*>(allocator.Allocate(100, 16));
    EXPECT_EQ(d, a);
    EXPECT_EQ(allocator.UsedBytes(), 100u + 16 + 15);
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    allocator.Deallocate(d);
}

TEST(ThreadsafeLinearAllocator, PointersBeyondTheBlocksInUseAreRefusedWithoutReadingThem)
{
    // Powers of two and other block sizes find a pointer's block alike.
    for (int32_t blockSize : { 4096, 1000 })
    {
        ThreadsafeLinearAllocator allocator(blockSize, 4, "ALLOC_TEMP_JOB");
        std::vector<char*> blocks;
        // A 200-byte request needs 231 bytes. A block of 4096 holds 17 of them and one of 1000
        // holds 4, so the 18th or the 5th request opens the second block and ends the loop.
        while (allocator.GetBlockCount() < 2)
            blocks.push_back(static_cast<char*>(allocator.Allocate(200, 16)));
        char* inSecond = blocks.back();
        EXPECT_TRUE(allocator.Contains(inSecond)) << blockSize;
        EXPECT_EQ(allocator.BlockSize(inSecond), 200u);
        // The first request of a fresh allocator starts its first block.
        char* start = blocks.front() - 16;
        // With two of four blocks in use, the first two addresses fall into the third and fourth
        // blocks, which hold nothing yet. The last one is inside the second block, at a place
        // where no allocation begins.
        for (char* outside : { start + 2 * blockSize + 64, start + 3 * blockSize + 16, start + blockSize + 8 })
        {
            LogCapture log;
            EXPECT_FALSE(allocator.Contains(outside)) << blockSize;
            allocator.Deallocate(outside);
            EXPECT_EQ(CountOf(log.Text(), kInvalidPointer), 1u) << blockSize;
        }
        for (char* p : blocks)
            allocator.Deallocate(p);
        EXPECT_EQ(allocator.AllocationCount(), 0) << blockSize;
    }
}

TEST(ThreadsafeLinearAllocator, ABlockLastUsedByAThreadThatStoppedAllocatingServesOthers)
{
    // Blocks of 1024 bytes hold 7 allocations of 100 (131 bytes each).
    {
        ThreadsafeLinearAllocator allocator(1024, 2, "ALLOC_TEMP_JOB");
        // The worker frees what it took, so it leaves behind an empty block that was last used by
        // another thread.
        RunOnThreads(1, [&](int) { allocator.Deallocate(allocator.Allocate(100, 16)); });
        // The other thread's block is taken over once the capacity is reached
        // instead of every request overflowing.
        std::vector<void*> held;
        // Fourteen requests are exactly two full blocks of 7. They fit without overflow only if
        // the worker's block is one of the two.
        for (int i = 0; i < 14; ++i)
            held.push_back(allocator.Allocate(100, 16));
        EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 0);
        EXPECT_EQ(allocator.GetBlockCount(), 2);
        for (void* p : held)
            allocator.Deallocate(p);
    }
    {
        // Two frames later its block is reused before a new one is made.
        ThreadsafeLinearAllocator allocator(1024, 2, "ALLOC_TEMP_JOB");
        RunOnThreads(1, [&](int) { allocator.Deallocate(allocator.Allocate(100, 16)); });
        // The two frame ends are what this half adds: after them the block counts as free for
        // other threads, and the block count of 1 shows that no second block was made.
        allocator.EndFrame(false);
        allocator.EndFrame(false);
        allocator.Deallocate(allocator.Allocate(100, 16));
        EXPECT_EQ(allocator.GetBlockCount(), 1);
    }
}
