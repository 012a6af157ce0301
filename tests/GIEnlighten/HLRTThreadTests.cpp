// The GI runtime's update manager and its "EnlightenWorker" threads: the
// worker count of the CPU budget, thread set-up and its console lines,
// Execute waiting for every thread, and the manager's kit worker owning
// the group.
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "tests/GIEnlighten/GIRuntimeTestSupport.h"

namespace
{
TEST(RealtimeGIWorkerCountTest, FollowsTheCPUBudgetOfTheProcessors)
{
    struct Case
    {
        int32_t processors, usage, expected;
    };
    // The budget is a percentage of the processors, held between 1 and their number: 6 at 50 %
    // gives 3, 6 at 150 % is cut to 6, and 2 at 25 % would be half a worker and is raised to 1.
    // Zero and negative budgets give 1 too.
    const Case cases[] = {{2, 25, 1}, {6, 50, 3}, {4, 100, 4}, {6, 150, 6}, {8, 0, 1}, {8, -10, 1}, {1, 100, 1},
                          {6, 100, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeRealtimeGIWorkerCount(c.processors, c.usage), c.expected) << c.processors << " " << c.usage;
    EXPECT_EQ(GetRealtimeGIWorkerCount(2), 1) << "no lightmap settings: 25 %";
    EXPECT_EQ(GetRealtimeGIWorkerCount(8), 2);
}

TEST(HLRTThreadGroupTest, CreatingThreadsTwiceLeavesOneSetAndPrintsOnceEach)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(3);
    LogCapture capture;
    group->DestroyThreads(); // never started: nothing to do
    EXPECT_EQ(group->GetRunningThreadCount(), 0);
    group->CreateThreads();
    EXPECT_EQ(group->GetRunningThreadCount(), 3);
    // Called while three threads run: the old set is replaced, not added to. The count stays 3,
    // but the console lines come twice, hence 2 headings and 2 times 3 thread lines below.
    group->CreateThreads();
    EXPECT_EQ(group->GetRunningThreadCount(), 3);
    group->DestroyThreads();
    EXPECT_EQ(group->GetRunningThreadCount(), 0);
    capture.Stop();
    EXPECT_EQ(LogCapture::Count("Setting up 3 worker threads for Enlighten.\n"), 2);
    EXPECT_EQ(LogCapture::Count("  Thread -> id: "), 6);
    EXPECT_EQ(LogCapture::Count("-> priority: 1 \n"), 6);
    group->Release();
}

TEST(HLRTThreadGroupTest, ExecuteWaitsForEveryThreadAlsoWithoutWork)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
    {
        LogCapture quiet;
        group->CreateThreads();
    }
    // Null workers: every thread's first step finds no work.
    Enlighten::TaskProcessor tasks[4];
    // One task per thread of the group, with indices 0 to 3; the array must be as long as the
    // group created above.
    for (int32_t i = 0; i < 4; ++i)
        tasks[i].m_ThreadIndex = i;
    // There is no result to check: a thread that failed to report back would leave Execute waiting
    // and hang the test. Twenty rounds show that the same threads can be started again.
    for (int round = 0; round < 20; ++round)
        group->Execute(tasks, "Enlighten Solvers");
    {
        LogCapture quiet;
        // Released with its threads still running, without DestroyThreads first.
        group->Release();
    }
}

TEST(HLRTManagerTest, TheKitWorkerStartsAndReleasesTheGroupItOwns)
{
    giruntimetest::WatchingKitAllocator allocator;
    Geo::GeoInstallMemoryAllocator(&allocator);
    {
        LogCapture capture;
        HLRTThreadGroup* group = HLRTThreadGroup::Create(2);
        Enlighten::UpdateManagerProperties properties;
        // Hands the group over to the manager. The test neither starts nor releases it afterwards;
        // doing so would interfere with the owner.
        properties.m_ThreadGroup = group;
        HLRTManager* manager = HLRTManager::Create(properties);
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->QueuesCommands());
        manager->Update();
        // Update only queues work for the kit worker, so the test yields until one solve is done.
        // This makes sure the worker really ran before it is released.
        while (manager->GetCompletedSolveCount() < 1)
            std::this_thread::yield();
        HLRTManager::Release(manager);
        HLRTManager::Release(nullptr);
        // The test never calls CreateThreads, so this one heading comes from the manager's own
        // worker.
        EXPECT_EQ(LogCapture::Count("Setting up 2 worker threads for Enlighten.\n"), 1);
    }
    EXPECT_EQ(allocator.Live(), 0);
    Geo::GeoUninstallMemoryAllocator();
}
} // namespace
