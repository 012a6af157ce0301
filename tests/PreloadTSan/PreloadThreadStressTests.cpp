// The preload thread against the main thread and a second queueing thread:
// every operation is performed once, integrated once, completes its
// callbacks once and is freed; stopping mid-stream loses nothing.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "PreloadTestSupport.h"

using namespace preloadtest;

namespace
{
void CountCompletion(Object*, void*)
{
}
// The counter behind userData has to outlive the operations, so both tests declare it before the
// manager.
void CountCleanup(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

// Hands back an operation that still carries the creator's reference, which the caller must
// release after queueing. The object bound to the callback is null, so clean-up is what gets
// counted and the completion function stays empty.
TestOperation* MakeVariedOperation(Journal& journal, int id, std::mt19937& random, std::atomic<int>& cleanups)
{
    TestOperation* operation = new TestOperation(journal, id, int32_t(random() % 4));
    // About one operation in three makes the preload thread wait for its integration before taking
    // the next.
    operation->canContinue = (random() % 3) != 0;
    operation->stepsBeforeIntegrated = int(random() % 3);
    operation->SetCompletionCallback(CountCompletion, nullptr, &cleanups, CountCleanup);
    return operation;
}
}

TEST(PreloadThreadStress, OperationsFromTwoThreadsAllCompleteOnce)
{
    const int kPerThread = 150;
    Journal journal;
    std::atomic<int> cleanups{0};
    PreloadManager manager;

    std::thread producer([&] {
        // Each queueing thread has its own generator, since std::mt19937 must not be shared
        // without a lock.
        std::mt19937 random(7);
        for (int i = 0; i < kPerThread; ++i)
        {
            TestOperation* operation = MakeVariedOperation(journal, 1000 + i, random, cleanups);
            manager.AddToQueue(operation);
            // From here the manager's reference is the last one, so the operation may be freed at
            // any moment and must not be touched again.
            operation->Release();
        }
    });

    std::mt19937 random(11);
    std::vector<TestOperation*> mine;
    for (int i = 0; i < kPerThread; ++i)
    {
        TestOperation* operation = MakeVariedOperation(journal, i, random, cleanups);
        // Every fifth one is held for a few frames.
        if (i % 5 == 0)
            operation->allowActivation = false;
        manager.AddToQueue(operation);
        mine.push_back(operation);
        manager.UpdatePreloading();
        // Lifts the hold set four rounds earlier: i = 4 frees mine[0], i = 149 frees mine[145].
        if (i % 5 == 4)
            mine[size_t(i - 4)]->SetAllowSceneActivation(true);
    }
    // Joining first matters: an operation queued after the wait had returned would be missing from
    // the totals below.
    producer.join();
    manager.WaitForAllAsyncOperationsToComplete();

    for (TestOperation* operation : mine)
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1, operation->performCount.load());
        EXPECT_EQ(1, operation->integrateMainThreadCount);
        operation->Release();
    }
    EXPECT_EQ(2 * kPerThread, int(journal.Performed().size()));
    EXPECT_EQ(2 * kPerThread, int(journal.integrated.size()));
    EXPECT_EQ(2 * kPerThread, cleanups.load());
    // Reaches 300 because the loop above gave up the test's own references.
    EXPECT_EQ(2 * kPerThread, journal.destroyed.load());
}

TEST(PreloadThreadStress, StopWhileBusyCancelsOnlyWhatWasNeverTaken)
{
    for (int round = 0; round < 20; ++round)
    {
        Journal journal;
        std::atomic<int> cleanups{0};
        std::mt19937 random(round);
        {
            // The inner scope destroys the manager before the counts are read, while the journal
            // and counter live on.
            PreloadManager manager;
            for (int i = 0; i < 30; ++i)
            {
                TestOperation* operation = MakeVariedOperation(journal, i, random, cleanups);
                manager.AddToQueue(operation);
                operation->Release();
                // Frames run at i = 0, 7, 14, 21 and 28, so Stop can meet operations in different
                // stages.
                if (i % 7 == 0)
                    manager.UpdatePreloading();
            }
            manager.Stop();
            EXPECT_FALSE(manager.IsLoading());
        }
        // Performed ones were integrated; the rest were cancelled; all freed.
        EXPECT_EQ(journal.Performed().size(), journal.integrated.size());
        // Clean-up runs for integrated and cancelled operations alike, so the total is 30 wherever
        // Stop cut in.
        EXPECT_EQ(30, cleanups.load());
        EXPECT_EQ(30, journal.destroyed.load());
    }
}
