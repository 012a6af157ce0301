// The temporary allocators as the memory manager routes labels 1-3 to them.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace
{
// The cast is unchecked and relies on the manager having this allocator type under the label.
TLSAllocator<StackAllocator>* ThreadTemp()
{
    return static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().AllocatorForLabel(kMemTempAlloc));
}
ThreadsafeLinearAllocator* JobTemp()
{
    return static_cast<ThreadsafeLinearAllocator*>(GetMemoryManager().AllocatorForLabel(kMemTempJobAlloc));
}
}

TEST(TempAllocatorRouting, LabelsOneAndTwoAreServedByTheTemporaryAllocators)
{
    ASSERT_STREQ(ThreadTemp()->GetName(), "ALLOC_TEMP_THREAD");
    ASSERT_STREQ(JobTemp()->GetName(), "ALLOC_TEMP_JOB");
    StackAllocator* mainStack = ThreadTemp()->GetCurrentAllocator();
    ASSERT_NE(mainStack, nullptr);
    EXPECT_GE(mainStack->GetBlockSize(), 1048576u) << "the main thread's block";

    void* scratch = TAVIX_MALLOC(kMemTempAlloc, 100);
    EXPECT_TRUE(mainStack->Contains(scratch));
    // Contains on the stack is also true for a block it spilled, so this second check shows that
    // the memory came from the stack's own block.
    EXPECT_FALSE(JobTemp()->Contains(scratch));
    void* job = TAVIX_MALLOC(kMemTempJobAlloc, 100);
    EXPECT_TRUE(JobTemp()->Contains(job));
    scratch = TAVIX_REALLOC(kMemTempAlloc, scratch, 5000);
    EXPECT_TRUE(mainStack->Contains(scratch));
    TAVIX_FREE(kMemTempJobAlloc, job);
    TAVIX_FREE(kMemTempAlloc, scratch);
    // Holds only if nothing else on this thread keeps temporary memory across the test.
    EXPECT_TRUE(mainStack->IsEmpty());

    // A default-heap block freed as job memory is refused and left alone.
    char* heap = static_cast<char*>(TAVIX_MALLOC(kMemDefault, 32));
    std::memset(heap, 'h', 32);
    {
        LogCapture log;
        TAVIX_FREE(kMemTempJobAlloc, heap);
        EXPECT_NE(log.Text().find("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"),
                  std::string::npos);
    }
    EXPECT_EQ(heap[31], 'h');
    // The refused free left the block allocated, so it is released here under the label it came
    // from.
    TAVIX_FREE(kMemDefault, heap);
}

TEST(TempAllocatorRouting, EngineThreadStackOverflowsToTheJobAllocatorAndGrowsAtItsFrameEnd)
{
    // A new engine thread has its own stack, so the resizing here leaves the main thread's block
    // alone.
    RunOnThreads(1, [](int) {
        StackAllocator* stack = ThreadTemp()->GetCurrentAllocator();
        ASSERT_NE(stack, nullptr) << "every engine Thread is attached";
        EXPECT_EQ(stack->GetBlockSize(), 65536u);
        // The job allocator is shared between threads, so counts are compared with a baseline, not
        // with zero.
        const int32_t jobCountBefore = JobTemp()->AllocationCount();

        char* big = static_cast<char*>(TAVIX_MALLOC(kMemTempAlloc, 100000));
        ASSERT_NE(big, nullptr);
        EXPECT_TRUE(JobTemp()->Contains(big));
        EXPECT_EQ(stack->GetOverflowBytes(), 100000);
        std::memset(big, 1, 100000);
        TAVIX_FREE(kMemTempAlloc, big);
        EXPECT_EQ(JobTemp()->AllocationCount(), jobCountBefore);

        // big has to be freed before this, as a block in use is not replaced. The need of 65536 +
        // 100000 = 165536 rounds up to 262144.
        GetMemoryManager().EndThreadFrame();
        EXPECT_EQ(stack->GetBlockSize(), 262144u);
        void* fits = TAVIX_MALLOC(kMemTempAlloc, 100000);
        EXPECT_TRUE(stack->Contains(fits));
        TAVIX_FREE(kMemTempAlloc, fits);

        // An explicit resize may also shrink the block; it too needs an empty stack, hence the
        // free of fits just above.
        GetMemoryManager().ResizeThreadTempBlock(32768);
        EXPECT_EQ(stack->GetBlockSize(), 32768u);
    });
}

TEST(TempAllocatorRouting, ThreadWithoutStackAllocatorTakesTempAllocFromTheJobAllocator)
{
    std::thread([] {
        EXPECT_FALSE(ThreadTemp()->IsReady());
        const int32_t before = JobTemp()->AllocationCount();
        void* p = TAVIX_MALLOC(kMemTempAlloc, 64);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(JobTemp()->Contains(p));
        EXPECT_EQ(JobTemp()->AllocationCount(), before + 1);
        // Freed under the label it was requested with; the manager has to find the job allocator
        // as the real owner.
        TAVIX_FREE(kMemTempAlloc, p);
        EXPECT_EQ(JobTemp()->AllocationCount(), before);
    }).join();
}

TEST(TempAllocatorRouting, OverviewListsTheJobAllocator)
{
    std::string overview;
    GetMemoryManager().GetMemoryOverview(overview);
    // Only the fixed start of the entry is matched, since the figure after it varies.
    EXPECT_NE(overview.find("[ ALLOC_TEMP_JOB ] used: "), std::string::npos) << overview;
}
