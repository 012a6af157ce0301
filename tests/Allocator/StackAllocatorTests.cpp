/*
 * Checks a stack allocator for scratch memory and the per-thread front end that forwards to it.
 * The fixture backs a 65536-byte stack with a job allocator, so a request that does not fit in the
 * block spills there and is counted as overflow. Frees may come out of order, but space returns
 * only when the top is popped, and the block is replaced only while nothing is held. The thread
 * test attaches a stack before allocating and frees everything before the frame end, where the
 * block grows.
 */
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace
{
class StackAllocatorTest : public ::testing::Test
{
protected:
    // Declared before the stack because the stack is given its address; members are destroyed in
    // reverse order, so the spill target outlives its user.
    ThreadsafeLinearAllocator jobAllocator{ 262144, 64, "ALLOC_TEMP_JOB" };
    StackAllocator stack{ 65536, "ALLOC_TEMP_THREAD", &jobAllocator };
};
}

TEST_F(StackAllocatorTest, MiddleBlockSpaceReturnsWhenTheTopIsPopped)
{
    void* first = stack.Allocate(100, 16);
    void* second = stack.Allocate(200, 16);
    void* third = stack.Allocate(300, 16);
    ASSERT_TRUE(first && second && third);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The count is of requested bytes, 100 + 200 + 300, without headers or alignment padding.
    EXPECT_EQ(stack.UsedBytes(), 600u);
    EXPECT_EQ(stack.AllocationCount(), 3);

    stack.Deallocate(second);
    // The freed block leaves the count at once, 600 - 200, although its space stays unusable until
    // third goes.
    EXPECT_EQ(stack.UsedBytes(), 400u);
    EXPECT_TRUE(stack.Contains(second)) << "inside the block while the stack is not empty";
    // Freed but not popped: a new block still goes above the top.
    void* fourth = stack.Allocate(10, 16);
    EXPECT_GT(fourth, third);
    stack.Deallocate(fourth);

    stack.Deallocate(third); // pops third and the freed second
    void* again = stack.Allocate(10, 16);
    EXPECT_EQ(again, second) << "the popped space is reused";
    stack.Deallocate(again);

    stack.Deallocate(first);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.UsedBytes(), 0u);
    EXPECT_EQ(stack.OverheadBytes(), 0u);
    EXPECT_EQ(stack.AllocationCount(), 0);
    EXPECT_EQ(stack.PeakUsedBytes(), 600u);
    EXPECT_EQ(stack.Allocate(10, 16), first) << "empty stack starts at the block again";
}

TEST_F(StackAllocatorTest, HonoursLargeAlignmentsAndKeepsHeadersIntact)
{
    void* a = stack.Allocate(3, 16);
    void* b = stack.Allocate(40, 64);
    void* c = stack.Allocate(1, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 256, 0u);
    // Both blocks are filled to their last requested byte, so a header lying inside that range
    // would be overwritten and upset the size query or the frees below.
    std::memset(a, 0xFF, 3);
    std::memset(b, 0xFF, 40);
    EXPECT_EQ(stack.BlockSize(b), 40u);
    stack.Deallocate(c);
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, OverflowGoesToTheJobAllocatorAndTheBlockGrowsAtTheNextFrameEnd)
{
    void* small = stack.Allocate(1000, 16);
    void* big = stack.Allocate(100000, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(jobAllocator.Contains(big));
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_EQ(stack.GetOverflowBytes(), 100000);
    EXPECT_EQ(stack.GetOverflowPeak(), 100000);
    std::memset(big, 1, 100000);

    // Not while anything is outstanding.
    stack.EndFrame(false);
    EXPECT_EQ(stack.GetBlockSize(), 65536u);
    stack.Deallocate(big);
    EXPECT_EQ(stack.GetOverflowBytes(), 0);
    EXPECT_EQ(jobAllocator.AllocationCount(), 0);
    // small still lives in the block; replacing the block now would leave its pointer dangling.
    stack.EndFrame(false);
    EXPECT_EQ(stack.GetBlockSize(), 65536u) << "the stack is not empty yet";

    stack.Deallocate(small);
    stack.EndFrame(false);
    // Old block plus overflow peak is 65536 + 100000 = 165536, which rounds up to 262144.
    EXPECT_EQ(stack.GetBlockSize(), 262144u);
    EXPECT_EQ(stack.ReservedBytes(), 262144u);
    // Growth clears the peak, so the next frame end does not count the same overflow again.
    EXPECT_EQ(stack.GetOverflowPeak(), 0);

    // The grown block now holds what overflowed before.
    void* fits = stack.Allocate(100000, 16);
    EXPECT_FALSE(jobAllocator.Contains(fits));
    EXPECT_EQ(stack.GetOverflowBytes(), 0);
    stack.Deallocate(fits);
    stack.EndFrame(false);
    EXPECT_EQ(stack.GetBlockSize(), 262144u) << "no overflow, no growth";
}

TEST(StackAllocator, GrownBlockSizeDoublesUpToOneMegabyteThenStepsByMegabytes)
{
    // Needs up to 1048576 round up to a power of two, so 165536 gives 262144 and an exact power
    // stays as it is. Larger needs round up to a multiple of 1048576, so 3145729 gives 4194304.
    const struct { uint64_t needed, size; } cases[] = {
        { 1, 1 }, { 3, 4 }, { 65536 + 100000, 262144 }, { 1048576, 1048576 },
        { 1048577, 2097152 }, { 3 * 1048576 + 1, 4 * 1048576 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StackAllocator::GrownBlockSize(c.needed), c.size) << c.needed;
}

TEST_F(StackAllocatorTest, ReallocateGrowsTheTopInPlaceAndMovesOtherBlocks)
{
    char* bottom = static_cast<char*>(stack.Allocate(64, 16));
    char* top = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(bottom, 'b', 64);
    std::memset(top, 't', 64);

    // Nothing lies above the top block, so only its size changes and the count becomes 64 + 4000.
    EXPECT_EQ(stack.Reallocate(top, 4000, 16), top);
    EXPECT_EQ(stack.BlockSize(top), 4000u);
    EXPECT_EQ(stack.UsedBytes(), 4064u);

    // Shrinking a lower block stays in place; growing it moves it.
    EXPECT_EQ(stack.Reallocate(bottom, 32, 16), bottom);
    // top sits above this block, so it moves to the top of the stack. Only 32 bytes were left
    // after the shrink, hence the check of byte 31 as the last one copied.
    char* moved = static_cast<char*>(stack.Reallocate(bottom, 128, 16));
    ASSERT_NE(moved, bottom);
    EXPECT_EQ(moved[0], 'b');
    EXPECT_EQ(moved[31], 'b');
    EXPECT_EQ(top[0], 't');

    // Growing the top beyond the block moves it to the overflow allocator.
    char* spilled = static_cast<char*>(stack.Reallocate(moved, 100000, 16));
    ASSERT_NE(spilled, nullptr);
    EXPECT_TRUE(jobAllocator.Contains(spilled));
    EXPECT_EQ(spilled[0], 'b');
    char* grown = static_cast<char*>(stack.Reallocate(spilled, 150000, 16));
    // Resizing a spilled block replaces its share of the overflow count, 100000 by 150000, rather
    // than adding to it.
    EXPECT_EQ(stack.GetOverflowBytes(), 150000);
    EXPECT_EQ(grown[0], 'b');
    stack.Deallocate(grown);
    // bottom and moved were already released when their contents moved, so this last free empties
    // the stack.
    stack.Deallocate(top);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetOverflowBytes(), 0);
    void* fresh = stack.Reallocate(nullptr, 8, 16);
    EXPECT_NE(fresh, nullptr) << "a null pointer allocates";
    stack.Deallocate(fresh);
}

TEST_F(StackAllocatorTest, ResizeBlockNeedsAnEmptyStack)
{
    void* p = stack.Allocate(10, 16);
    LogCapture log;
    EXPECT_FALSE(stack.ResizeBlock(262144));
    EXPECT_NE(log.Text().find("can only be resized"), std::string::npos);
    stack.Deallocate(p);
    EXPECT_TRUE(stack.ResizeBlock(262144));
    EXPECT_EQ(stack.GetBlockSize(), 262144u);
    EXPECT_EQ(stack.ReservedBytes(), 262144u);
    // 200000 bytes would spill from a 65536-byte block, so zero overflow shows that the new block
    // is in use.
    EXPECT_NE(stack.Allocate(200000, 16), nullptr);
    EXPECT_EQ(stack.GetOverflowBytes(), 0);
}

// The TLS allocator's slot is per thread, so these run on threads that the
// memory manager did not attach.
TEST(TLSAllocator, ForwardsToTheCallingThreadsStackAllocator)
{
    ThreadsafeLinearAllocator jobAllocator(262144, 64, "ALLOC_TEMP_JOB");
    LogCapture log;
    TLSAllocator<StackAllocator> tls("ALLOC_TEMP_THREAD");
    TLSAllocator<StackAllocator> second("ALLOC_TEMP_THREAD");
    EXPECT_NE(log.Text().find("Only one instance of the TLS allocator is allowed because of TLS implementation"),
              std::string::npos);

    std::thread([&] {
        EXPECT_FALSE(tls.IsReady());
        EXPECT_EQ(tls.Allocate(16, 16), nullptr);
        int local = 0;
        EXPECT_FALSE(tls.TryDeallocate(&local));
        EXPECT_FALSE(tls.Contains(&local));

        // Made on the heap because DetachThread destroys it; a local object would be destroyed
        // twice.
        StackAllocator* stack = TAVIX_NEW(StackAllocator, kMemManager)(4096, "ALLOC_TEMP_THREAD", &jobAllocator);
        tls.AttachThread(stack);
        EXPECT_TRUE(tls.IsReady());
        EXPECT_EQ(tls.GetCurrentAllocator(), stack);
        void* p = tls.Allocate(100, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(stack->Contains(p));
        EXPECT_GE(tls.UsedBytes(), 100u);
        EXPECT_GE(tls.ReservedBytes(), 4096u);

        // Another thread has its own (empty) slot.
        std::thread([&] { EXPECT_FALSE(tls.IsReady()); }).join();

        void* spilled = tls.Allocate(10000, 16);
        EXPECT_TRUE(jobAllocator.Contains(spilled));
        EXPECT_TRUE(tls.TryDeallocate(spilled));
        EXPECT_TRUE(tls.TryDeallocate(p));
        // Both blocks must be back first. The need of 4096 + 10000 = 14096 then rounds up to
        // 16384.
        tls.EndFrame(false);
        EXPECT_EQ(stack->GetBlockSize(), 16384u);
        tls.DetachThread(); // destroys the stack allocator
        EXPECT_FALSE(tls.IsReady());
    }).join();
    EXPECT_EQ(jobAllocator.AllocationCount(), 0);
}
