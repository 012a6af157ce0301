#include "Runtime/Jobs/JobBatchDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
void IncrementDispatched(void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }
}

TEST(JobBatchDispatcherTest, SubmitsEveryBatchSizeJobsAndKickSubmitsTheRest)
{
    // Without workers nothing runs until a thread helps, so a submitted batch
    // shows as work that HelpWithOneJob finds.
    JobQueue queue(0, "Test", "Test Worker");
    std::atomic<int> count{0};
    JobFence fences[6];
    {
        JobBatchDispatcher dispatcher(0, 4, &queue);
        for (int i = 0; i < 3; ++i)
            dispatcher.ScheduleJobDepends(fences[i], IncrementDispatched, &count);
        EXPECT_FALSE(queue.HelpWithOneJob());
        EXPECT_EQ(dispatcher.GetPendingJobCount(), 3);

        dispatcher.ScheduleJobDepends(fences[3], IncrementDispatched, &count);
        EXPECT_EQ(dispatcher.GetPendingJobCount(), 0);
        while (queue.HelpWithOneJob())
        {
        }
        EXPECT_EQ(count.load(), 4);

        dispatcher.ScheduleJobDepends(fences[4], IncrementDispatched, &count);
        dispatcher.ScheduleJobDepends(fences[5], IncrementDispatched, &count, fences[4]);
        EXPECT_FALSE(queue.HelpWithOneJob());
        dispatcher.KickJobs();
        EXPECT_TRUE(queue.HelpWithOneJob());
    }
    for (JobFence& fence : fences)
        queue.WaitForJobGroup(fence, CurrentThread::IsMainThread());
    EXPECT_EQ(count.load(), 6);
    for (JobFence& fence : fences)
        EXPECT_TRUE(JobQueue::IsFenceDone(fence));
}

TEST(JobBatchDispatcherTest, WorkerCountBatchSize)
{
    JobQueue three(3, "Test", "Test Worker");
    EXPECT_EQ(JobBatchDispatcher(0, JobBatchDispatcher::kBatchSizeWorkerCount, &three).GetBatchSize(), 3);
    JobQueue none(0, "Test", "Test Worker");
    EXPECT_EQ(JobBatchDispatcher(0, JobBatchDispatcher::kBatchSizeWorkerCount, &none).GetBatchSize(), 1);
}

TEST(JobBatchDispatcherTest, WaitingOnAJobBeforeItsBatchIsSubmittedRunsIt)
{
    JobQueue queue(1, "Test", "Test Worker");
    std::atomic<int> count{0};
    JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kBatchSizeNever, &queue);
    JobFence fence;
    dispatcher.ScheduleJobDepends(fence, IncrementDispatched, &count);
    queue.WaitForJobGroup(fence, true);
    EXPECT_EQ(count.load(), 1);
    dispatcher.KickJobs(); // the group still goes through the queue and is recycled
    queue.Shutdown();
    EXPECT_EQ(count.load(), 1);
}
