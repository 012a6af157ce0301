// The kit's host objects: errors into the log, tasks as engine jobs, the
// wait for a step's completion.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Physics/PhysXGlue.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "tests/Support/LogCapture.h"

// Checks the objects that PhysX calls back into: the error stream, the allocator and the job
// dispatcher with its completion task. Reports and allocations are made directly, while the task
// test runs chained tasks on real worker threads and waits for them. That test needs the global
// job queue, which it starts and stops itself.
TEST(PhysXGlue, ErrorStreamLogsByCode)
{
    LogCapture capture;
    GetErrorStream().reportError(PxErrorCode::eINVALID_PARAMETER, "bad value", "Shape.cpp", 42);
    GetErrorStream().reportError(PxErrorCode::ePERF_WARNING, "slow path", "Scene.cpp", 7);
    GetErrorStream().reportError(PxErrorCode::eDEBUG_WARNING, "debug warning", "Scene.cpp", 8);
    GetErrorStream().reportError(PxErrorCode::eDEBUG_INFO, "for your information", "Scene.cpp", 9);
    const std::vector<ConsoleLine> lines = capture.Lines();
    // Four reports leave two lines: performance and debug warnings are dropped. Errors carry file
    // and line, plain information only its text.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].type, kLogConsoleError);
    EXPECT_NE(lines[0].text.find("bad value"), std::string::npos);
    EXPECT_NE(lines[0].text.find("Filename: Shape.cpp Line: 42"), std::string::npos);
    EXPECT_EQ(lines[1].type, kLogConsoleLog);
    EXPECT_NE(lines[1].text.find("for your information"), std::string::npos);
    EXPECT_EQ(lines[1].text.find("Scene.cpp"), std::string::npos);
    EXPECT_EQ(capture.Text().find("slow path"), std::string::npos);
    EXPECT_EQ(capture.Text().find("debug warning"), std::string::npos);
}

TEST(PhysXGlue, AllocatorGivesAlignedBlocks)
{
    void* block = GetNovodexAllocator().allocate(24, "test", "file", 1);
    ASSERT_NE(block, nullptr);
    // PhysX requires 16-byte alignment from its allocator, even for a block of 24 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    GetNovodexAllocator().deallocate(block);
    GetNovodexAllocator().deallocate(nullptr);
}

namespace
{
// A task that submits another task from inside its run, as the kit's
// tasks do; the completion must still come last.
struct GlueChainedTask : public PxLightCpuTask
{
    void run() override
    {
        order.fetch_add(1);
        if (next != nullptr)
        {
            // Taking the same continuation adds a reference to it before this task gives up its
            // own, so the count cannot reach zero between the two tasks.
            next->setContinuation(*mTm, mCont);
            next->removeReference();
        }
    }
    const char* getName() const override { return "chained"; }
    PxLightCpuTask* next = nullptr;
    std::atomic<int> order{0};
};
}

TEST(PhysXGlue, CompletionTaskRunsAfterTasksSubmittedWhileWaiting)
{
    StartGlobalJobQueue("Physics Test Jobs", "Worker Thread", 2);
    PxTaskManager manager(&GetPhysxJobDispatcher());
    for (int round = 0; round < 20; ++round)
    {
        GlueChainedTask first, second;
        CompletionTask completion;
        first.next = &second;
        // References on the completion go from 1 here to 2 with the first task; the second task
        // adds its own during the run.
        completion.setContinuation(manager, nullptr);
        first.setContinuation(manager, &completion);
        first.removeReference();
        // Drops the test's own reference, so the completion can run once the tasks have dropped
        // theirs.
        completion.removeReference();
        // The tasks live on this stack frame, so the round must not end before they have finished.
        WaitForCompletionTask(completion);
        EXPECT_EQ(first.order.load(), 1);
        EXPECT_EQ(second.order.load(), 1);
    }
    StopGlobalJobQueue();
}
