#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <string>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Threads/Thread.h"

namespace
{
std::string g_Calls;
BackgroundJobQueue* g_Queue;

void Record(void* data) { g_Calls += static_cast<const char*>(data); }
void RecordAndAddAnother(void* data)
{
    g_Calls += static_cast<const char*>(data);
    g_Queue->AddCompletion(Record, const_cast<char*>("later"));
}
}

TEST(BackgroundJobQueueTest, OneLowPriorityWorkerPerProcessor)
{
    BackgroundJobQueue queue;
    ASSERT_TRUE(queue.IsCreated());
    EXPECT_FALSE(queue.Start());
    JobQueue* jobs = queue.GetJobQueue();
    ASSERT_EQ(jobs->GetWorkerCount(), GetProcessorCount());
    EXPECT_STREQ(jobs->GetQueueName(), "Background Workers");
    for (int32_t i = 0; i < jobs->GetWorkerCount(); ++i)
    {
        EXPECT_EQ(jobs->GetWorkerThread(i)->GetPriority(), kThreadPriorityLow);
        EXPECT_STREQ(jobs->GetWorkerThread(i)->GetName(), "BackgroundWorker");
    }
    queue.Shutdown();
    EXPECT_FALSE(queue.IsCreated());
}

TEST(BackgroundJobQueueTest, CompletionsRunInOrderAndLateOnesWaitForTheNextFrame)
{
    BackgroundJobQueue queue;
    g_Queue = &queue;
    g_Calls.clear();
    queue.RunCompletions(); // nothing pending: nothing called
    EXPECT_EQ(g_Calls, "");

    queue.AddCompletion(Record, const_cast<char*>("a"));
    queue.AddCompletion(RecordAndAddAnother, const_cast<char*>("b"));
    queue.AddCompletion(Record, const_cast<char*>("c"));
    queue.RunCompletions();
    EXPECT_EQ(g_Calls, "abc");
    queue.RunCompletions();
    EXPECT_EQ(g_Calls, "abclater");
    queue.RunCompletions();
    EXPECT_EQ(g_Calls, "abclater");
}

TEST(BackgroundJobQueueTest, JobRunsOnAWorkerAndItsCompletionOnTheCallingThread)
{
    BackgroundJobQueue queue;
    struct Probe
    {
        std::atomic<bool> ran{false};
        pthread_t jobThread{};
        pthread_t completionThread{};
        int completions = 0;
    } probe;
    queue.ScheduleJob(
        [](void* data) {
            Probe* p = static_cast<Probe*>(data);
            p->jobThread = pthread_self();
            p->ran = true;
        },
        &probe,
        [](void* data) {
            Probe* p = static_cast<Probe*>(data);
            p->completionThread = pthread_self();
            p->completions++;
        },
        &probe);
    // The completion waits for a frame after the job has finished.
    while (probe.completions == 0)
    {
        queue.RunCompletions();
        sched_yield();
    }
    EXPECT_TRUE(probe.ran.load());
    EXPECT_FALSE(pthread_equal(probe.jobThread, pthread_self()));
    EXPECT_TRUE(pthread_equal(probe.completionThread, pthread_self()));
    EXPECT_EQ(probe.completions, 1);
}

TEST(BackgroundJobQueueTest, ShutdownDeliversWhatIsStillPending)
{
    BackgroundJobQueue queue;
    std::atomic<int> count{0};
    for (int i = 0; i < 20; ++i)
        queue.ScheduleJob([](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }, &count,
                          [](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(100); }, &count);
    queue.Shutdown();
    EXPECT_EQ(count.load(), 20 * 101);
}

TEST(BackgroundJobQueueTest, GlobalQueueIsCreatedOnFirstUse)
{
    BackgroundJobQueue& queue = GetBackgroundJobQueue();
    EXPECT_EQ(&queue, &GetBackgroundJobQueue());
    EXPECT_TRUE(queue.IsCreated());
    queue.Shutdown();
}
