// The preload manager: order of work on the preload thread, main-thread
// integration within the frame budget, activation hold-back, waiting for all
// and stopping.
#include <gtest/gtest.h>
#include <thread>

#include "PreloadTestSupport.h"

using namespace preloadtest;

namespace
{
class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallFakeClock(); }
    void TearDown() override
    {
        manager.Stop();
        RemoveFakeClock();
    }

    // Queues an operation and gives the caller's reference back to the test
    // (released at the end through `owned`).
    TestOperation* Queue(int id, int32_t priority = 0)
    {
        TestOperation* operation = new TestOperation(journal, id, priority);
        owned.push_back(operation);
        return operation;
    }
    void Add(TestOperation* operation) { manager.AddToQueue(operation); }

    // Starts the thread and waits until it sits inside the gated operation.
    TestOperation* QueueBlocker(Gate& gate)
    {
        TestOperation* blocker = Queue(0);
        blocker->gate = &gate;
        Add(blocker);
        EXPECT_FALSE(manager.UpdatePreloadingSingleStep(0, 4));
        gate.entered.WaitForSignal();
        return blocker;
    }

    void ReleaseOwned()
    {
        for (TestOperation* operation : owned)
            operation->Release();
        owned.clear();
    }

    ~PreloadManagerTest() override { ReleaseOwned(); }

    Journal journal;
    PreloadManager manager;
    std::vector<TestOperation*> owned;
};
}

TEST_F(PreloadManagerTest, HigherPriorityFirstAndEqualPrioritiesInQueueOrder)
{
    Gate gate;
    QueueBlocker(gate);
    TestOperation* a = Queue(1, 0);
    TestOperation* b = Queue(2, 0);
    TestOperation* c = Queue(3, 5);
    TestOperation* d = Queue(4, 5);
    Add(a);
    Add(b);
    Add(c);
    Add(d);
    gate.open.Signal();

    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ((std::vector<int>{ 0, 3, 4, 1, 2 }), journal.Performed());
    EXPECT_EQ((std::vector<int>{ 0, 3, 4, 1, 2 }), journal.integrated);
    EXPECT_FALSE(manager.IsLoading());
    EXPECT_EQ(kThreadPriorityBelowNormal, manager.GetThreadPriority());
}

TEST_F(PreloadManagerTest, ThreadStartsOnFirstStepButNotWhileStopping)
{
    // The gate keeps the first frame from finding the operation performed
    // (a fast thread would let that frame integrate it already).
    Gate gate;
    TestOperation* operation = Queue(1);
    operation->gate = &gate;
    Add(operation);
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_FALSE(manager.UpdatePreloadingSingleStep(PreloadManager::kStepStopping, 4));
    EXPECT_FALSE(manager.IsThreadRunning());

    manager.UpdatePreloading();
    EXPECT_TRUE(manager.IsThreadRunning());
    gate.entered.WaitForSignal();
    gate.open.Signal();
    ASSERT_TRUE(WaitForState(*operation, PreloadManagerOperation::kStatePerformed));
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone());

    manager.UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(manager.IsThreadRunning());  // stays until stopped
}

TEST_F(PreloadManagerTest, ReleasedByCreatorBeforeDoneLivesUntilIntegrated)
{
    // The gate keeps the first frame from finding the operation performed
    // (it would integrate and release it there).
    Gate gate;
    TestOperation* operation = new TestOperation(journal, 1);
    operation->gate = &gate;
    Add(operation);
    operation->Release();
    manager.UpdatePreloading();
    gate.entered.WaitForSignal();
    EXPECT_EQ(0, journal.destroyed.load());
    gate.open.Signal();
    ASSERT_TRUE(WaitForState(*operation, PreloadManagerOperation::kStatePerformed));
    EXPECT_EQ(0, journal.destroyed.load());
    manager.UpdatePreloading();
    EXPECT_EQ(1, journal.destroyed.load());
}

TEST_F(PreloadManagerTest, HeldActivationHoldsLaterOperationsUntilAllowed)
{
    TestOperation* held = Queue(1);
    TestOperation* behind = Queue(2);
    held->allowActivation = false;
    Add(held);
    Add(behind);
    manager.UpdatePreloading();
    ASSERT_TRUE(WaitForState(*behind, PreloadManagerOperation::kStatePerformed));

    for (int frame = 0; frame < 3; ++frame)
        manager.UpdatePreloading();
    // The thread went on performing; the main thread integrated nothing.
    EXPECT_EQ(PreloadManagerOperation::kStatePerformed, held->GetState());
    EXPECT_EQ(PreloadManagerOperation::kStatePerformed, behind->GetState());
    EXPECT_EQ(held, manager.GetProcessingOperation());
    EXPECT_TRUE(journal.integrated.empty());

    held->SetAllowSceneActivation(true);
    manager.UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(behind->IsDone());
    EXPECT_EQ((std::vector<int>{ 1, 2 }), journal.integrated);
}

TEST_F(PreloadManagerTest, WaitForAllStopAndMustCompleteIntegrateHeldActivation)
{
    enum Finish { kWaitForAll, kStop, kMustCompleteNextFrame };
    for (Finish finish : { kWaitForAll, kStop, kMustCompleteNextFrame })
    {
        TestOperation* held = Queue(1);
        held->allowActivation = false;
        Add(held);
        TestOperation* urgent = Queue(2);
        if (finish == kMustCompleteNextFrame)
            urgent->mustCompleteNextFrame = true;
        Add(urgent);

        switch (finish)
        {
        case kWaitForAll: manager.WaitForAllAsyncOperationsToComplete(); break;
        case kStop:
            manager.UpdatePreloading();
            ASSERT_TRUE(WaitForState(*urgent, PreloadManagerOperation::kStatePerformed));
            manager.Stop();
            break;
        case kMustCompleteNextFrame: manager.UpdatePreloading(); break;
        }
        EXPECT_TRUE(held->IsDone()) << "finish " << finish;
        EXPECT_TRUE(urgent->IsDone()) << "finish " << finish;
        EXPECT_FALSE(manager.IsLoading());
        ReleaseOwned();
    }
}

TEST(PreloadManagerBudget, BudgetFollowsThreadPriority)
{
    const struct
    {
        int32_t priority;
        int32_t budget;
    } cases[] = { { 0, 2 }, { 1, 4 }, { 2, 10 }, { 3, 4 }, { 4, 50 }, { 5, 4 }, { -1, 4 } };
    for (const auto& entry : cases)
        EXPECT_EQ(entry.budget, PreloadManager::GetIntegrationTimeBudget(entry.priority)) << entry.priority;
}

TEST_F(PreloadManagerTest, FrameIntegratesWithinBudgetOfThreadPriority)
{
    // Integrations cost the test clock a fixed time; a further step starts
    // while at least 1 ms of the frame's budget is left.
    const struct
    {
        int32_t priority;
        double costMs;
        size_t integrated;
        std::vector<int32_t> budgets;
    } cases[] = {
        { 1, 3.0, 2, { 4, 1 } },       // 4 ms: 3 used, 1 left for one more
        { 1, 4.0, 1, { 4 } },          // the first step used the whole budget
        { 2, 3.0, 4, { 10, 7, 4, 1 } },
        { 1, 0.0, 4, { 4, 4, 4, 4 } },
    };
    for (const auto& entry : cases)
    {
        manager.SetThreadPriority(entry.priority);
        std::vector<TestOperation*> operations;
        for (int id = 1; id <= 4; ++id)
        {
            operations.push_back(Queue(id));
            operations.back()->integrateCostMs = entry.costMs;
            Add(operations.back());
        }
        // Hold the first so that everything is performed before the frame.
        operations[0]->allowActivation = false;
        manager.UpdatePreloading();
        ASSERT_TRUE(WaitForState(*operations.back(), PreloadManagerOperation::kStatePerformed));
        for (TestOperation* operation : operations)
            operation->budgets.clear();
        operations[0]->allowActivation = true;

        manager.UpdatePreloading();
        EXPECT_EQ(entry.integrated, journal.integrated.size()) << "priority " << entry.priority;
        std::vector<int32_t> budgets;
        for (TestOperation* operation : operations)
            budgets.insert(budgets.end(), operation->budgets.begin(), operation->budgets.end());
        EXPECT_EQ(entry.budgets, budgets) << "priority " << entry.priority;

        manager.WaitForAllAsyncOperationsToComplete();
        journal.integrated.clear();
        ReleaseOwned();
    }
    manager.SetThreadPriority(kThreadPriorityBelowNormal);
}

TEST_F(PreloadManagerTest, TimeSlicedIntegrationResumesOnLaterFrames)
{
    TestOperation* operation = Queue(1);
    operation->stepsBeforeIntegrated = 2;
    Add(operation);
    manager.UpdatePreloading();
    ASSERT_TRUE(WaitForState(*operation, PreloadManagerOperation::kStatePerformed));
    int frames = 0;
    while (!operation->IsDone() && frames < 10)
    {
        manager.UpdatePreloading();
        ++frames;
    }
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(0, operation->stepsBeforeIntegrated);
    EXPECT_EQ(1, operation->integrateMainThreadCount);
}

TEST_F(PreloadManagerTest, IntegrationDuringPerformDoesNotComplete)
{
    Gate gate;
    TestOperation* blocker = QueueBlocker(gate);
    // Inside Perform: integration may run, completion may not.
    EXPECT_FALSE(manager.UpdatePreloadingSingleStep(PreloadManager::kStepWaitingForAll, 4));
    EXPECT_FALSE(blocker->budgets.empty());
    EXPECT_EQ(PreloadManagerOperation::kStateQueued, blocker->GetState());
    gate.open.Signal();
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(blocker->IsDone());
}

TEST_F(PreloadManagerTest, ThreadWaitsForIntegrationWhenOperationCannotContinue)
{
    TestOperation* first = Queue(1);
    first->canContinue = false;
    TestOperation* second = Queue(2);
    first->allowActivation = false;
    Add(first);
    Add(second);
    manager.UpdatePreloading();
    ASSERT_TRUE(WaitForState(*first, PreloadManagerOperation::kStatePerformed));
    // The thread waits for the first one's integration before taking more.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, second->performCount.load());
    EXPECT_EQ(first, manager.GetProcessingOperation());

    first->SetAllowSceneActivation(true);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ((std::vector<int>{ 1, 2 }), journal.Performed());
    EXPECT_TRUE(second->IsDone());
}

namespace
{
struct StopRecord
{
    int completions = 0;
    int cleanups = 0;
};
void StopComplete(Object*, void* userData)
{
    ++static_cast<StopRecord*>(userData)->completions;
}
void StopCleanup(void* userData)
{
    ++static_cast<StopRecord*>(userData)->cleanups;
}
}

TEST_F(PreloadManagerTest, StopFinishesTakenWorkAndCancelsPending)
{
    Gate gate;
    TestOperation* blocker = QueueBlocker(gate);
    StopRecord blockerRecord, pendingRecord;
    // A null object: completion never runs, clean-up does.
    blocker->SetCompletionCallback(StopComplete, nullptr, &blockerRecord, StopCleanup);

    TestOperation* pending = new TestOperation(journal, 7);
    pending->SetCompletionCallback(StopComplete, nullptr, &pendingRecord, StopCleanup);
    Add(pending);
    pending->Release();  // the manager's reference is the last one

    // The gate opens only once Stop has asked the thread to end, so the
    // thread never takes the pending operation after finishing the blocker.
    std::thread opener([&] {
        while (!manager.IsThreadQuitSignaled())
            std::this_thread::yield();
        gate.open.Signal();
    });
    manager.Stop();
    opener.join();
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_FALSE(manager.IsLoading());
    EXPECT_TRUE(blocker->IsDone());
    EXPECT_EQ(1, blockerRecord.cleanups);
    // The pending one was never performed: cancelled and freed.
    EXPECT_EQ((std::vector<int>{ 0 }), journal.Performed());
    EXPECT_EQ(0, pendingRecord.completions);
    EXPECT_EQ(1, pendingRecord.cleanups);
    EXPECT_EQ(1, journal.destroyed.load());

    // Usable again: the thread starts anew.
    TestOperation* again = Queue(8);
    Add(again);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(again->IsDone());
}

TEST(PreloadManagerGlobal, CreatedOnFirstUseAndReleased)
{
    EXPECT_EQ(nullptr, GetPreloadManagerPtr());
    StopPreloadManager();  // nothing to stop
    PreloadManager& manager = GetPreloadManager();
    EXPECT_EQ(&manager, GetPreloadManagerPtr());
    EXPECT_FALSE(manager.IsThreadRunning());
    ReleasePreloadManager();
    EXPECT_EQ(nullptr, GetPreloadManagerPtr());
}
