/*
 * Holds the one process-wide JobQueue and forwards the free schedule, wait and help functions to
 * it. Each schedule function takes the same steps: wait out the group still pending in the
 * caller's fence, run the work inline when no queue exists, otherwise store the fence the queue
 * returns. After an inline run the fence stays empty, so a later sync returns at once. The queue
 * pointer is a plain variable, so starting and stopping must not overlap calls from other threads.
 * The item-splitting helpers at the end are pure arithmetic, apart from the default worker count.
 */
#include "Runtime/Jobs/Jobs.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/ProcessorCount.h"

#include <atomic>

#include "Runtime/Logging/LogAssert.h"

namespace
{
JobQueue* s_GlobalQueue = nullptr;

// Scheduling outside the queue's lifetime is a program error: it is
// reported once and the work runs on the calling thread, so that callers
// waiting for its results still get them.
bool QueueMissing()
{
    if (s_GlobalQueue != nullptr)
        return false;
    static std::atomic<bool> s_Reported{false};
    // The exchange lets exactly one thread see false, so the message appears once per process even
    // when several threads schedule at the same moment.
    if (!s_Reported.exchange(true))
        ErrorString("Jobs were scheduled while the job queue is not running; they run on the calling thread");
    return true;
}
}

void StartGlobalJobQueue(const char* queueName, const char* threadName, int32_t workerCount)
{
    // A second start keeps the running queue and ignores its arguments.
    if (s_GlobalQueue != nullptr)
        return;
    // With one processor this gives 0 workers; waiting threads then run the jobs themselves.
    if (workerCount < 0)
        workerCount = GetProcessorCount() - 1;
    if (workerCount > JobQueue::kMaxWorkers)
        workerCount = JobQueue::kMaxWorkers;
    s_GlobalQueue = TAVIX_NEW(JobQueue, kMemThread)(workerCount, queueName, threadName);
}

void StopGlobalJobQueue()
{
    if (s_GlobalQueue == nullptr)
        return;
    JobQueue* queue = s_GlobalQueue;
    // Shutdown runs the jobs still queued on this thread. The pointer is cleared only afterwards,
    // so a job running at that point still finds the queue through these functions.
    queue->Shutdown();
    s_GlobalQueue = nullptr;
    TAVIX_DELETE(queue, kMemThread);
}

// Dereferences without a test, so it may be called only while GlobalJobQueueExists() is true.
JobQueue& GetJobQueue() { return *s_GlobalQueue; }
bool GlobalJobQueueExists() { return s_GlobalQueue != nullptr; }
int32_t GetJobQueueThreadCount() { return s_GlobalQueue != nullptr ? s_GlobalQueue->GetWorkerCount() : 0; }

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int32_t kind)
{
    // Syncing first leaves the fence empty on both paths below, so it never stands for two groups
    // at once.
    SyncJobFence(fence);
    if (QueueMissing())
        return function(userData);
    fence = s_GlobalQueue->ScheduleJob(function, userData, JobFence(), kind);
}

void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, JobFence dependency, int32_t kind)
{
    // The dependency is held by value, so clearing the fence here does not change it, even when
    // the caller passed a copy of the same fence.
    SyncJobFence(fence);
    if (QueueMissing())
        return function(userData);
    fence = s_GlobalQueue->ScheduleJob(function, userData, dependency, kind);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                        JobCompletionFunc completion, int32_t kind)
{
    SyncJobFence(fence);
    if (QueueMissing())
    {
        for (uint32_t i = 0; i < count; ++i)
            function(userData, i);
        if (completion != nullptr)
            completion(userData);
        return;
    }
    fence = s_GlobalQueue->ScheduleJobForEach(function, userData, count, completion, JobFence(), kind);
}

void ScheduleJobForEachAfter(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                             JobCompletionFunc completion, JobFence dependency, int32_t kind)
{
    SyncJobFence(fence);
    if (QueueMissing())
    {
        for (uint32_t i = 0; i < count; ++i)
            function(userData, i);
        if (completion != nullptr)
            completion(userData);
        return;
    }
    fence = s_GlobalQueue->ScheduleJobForEach(function, userData, count, completion, dependency, kind);
}

void ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, uint32_t count, int32_t kind)
{
    SyncJobFence(fence);
    if (QueueMissing())
    {
        // A null array runs nothing, whatever the count says.
        for (uint32_t i = 0; jobs != nullptr && i < count; ++i)
            jobs[i].function(jobs[i].userData);
        return;
    }
    fence = s_GlobalQueue->ScheduleMultipleJobs(jobs, count, JobFence(), kind);
}

void ScheduleMultipleJobsAfter(JobFence& fence, const JobDescription* jobs, uint32_t count, JobFence dependency,
                               int32_t kind)
{
    SyncJobFence(fence);
    if (QueueMissing())
    {
        for (uint32_t i = 0; jobs != nullptr && i < count; ++i)
            jobs[i].function(jobs[i].userData);
        return;
    }
    fence = s_GlobalQueue->ScheduleMultipleJobs(jobs, count, dependency, kind);
}

void SyncJobFence(JobFence& fence)
{
    if (fence.group == nullptr)
        return;
    // Without a queue there is no group left to wait for, so the fence is only cleared.
    if (s_GlobalQueue != nullptr)
        s_GlobalQueue->WaitForJobGroup(fence, CurrentThread::IsMainThread());
    fence.Clear();
}

bool JobFenceIsDone(const JobFence& fence) { return JobQueue::IsFenceDone(fence); }

bool HelpWithOneJob() { return s_GlobalQueue != nullptr && s_GlobalQueue->HelpWithOneJob(); }
bool RunOneMainThreadJob() { return s_GlobalQueue != nullptr && s_GlobalQueue->RunOneMainThreadJob(); }

int32_t JobCountForItems(uint32_t itemCount, uint32_t minimumItemsPerJob)
{
    return JobCountForItems(itemCount, minimumItemsPerJob, GetJobQueueThreadCount());
}

int32_t JobCountForItems(uint32_t itemCount, uint32_t minimumItemsPerJob, int32_t workerCount)
{
    if (workerCount <= 0)
        return 1;
    if (minimumItemsPerJob == 0)
        return 0;
    // The sum is made in 64 bits so that rounding up cannot wrap. 100 items, at least 30 per job
    // and 3 workers: byItems is 129 / 30 = 4, the worker limit is 2 * 3 + 2 = 8, so the result is
    // 4. Zero items give 0 jobs.
    uint64_t byItems = (static_cast<uint64_t>(itemCount) + minimumItemsPerJob - 1) / minimumItemsPerJob;
    uint64_t count = 2 * static_cast<uint64_t>(workerCount) + 2;
    if (byItems < count)
        count = byItems;
    return static_cast<int32_t>(count < 16 ? count : 16);
}

int32_t SplitIntoJobRanges(JobRange* ranges, uint32_t itemCount, int32_t jobCount)
{
    if (jobCount <= 0 || itemCount == 0)
        return 0;
    // 10 items for 4 jobs: perJob is 13 / 4 = 3 and rangeCount is 12 / 3 = 4, with counts 3, 3, 3
    // and 1. 5 items for 4 jobs: perJob is 2, so only 3 ranges are written; callers must go by the
    // returned number, not by jobCount.
    uint64_t perJob = (static_cast<uint64_t>(itemCount) + jobCount - 1) / jobCount;
    uint64_t rangeCount = (itemCount + perJob - 1) / perJob;
    for (uint64_t i = 0; i < rangeCount; ++i)
    {
        ranges[i].start = i * perJob;
        ranges[i].count = i + 1 < rangeCount ? perJob : itemCount - i * perJob;
        ranges[i].rangeCount = rangeCount;
    }
    return static_cast<int32_t>(rangeCount);
}

int32_t SplitJobRanges(JobRange* ranges, uint32_t itemCount, uint32_t minimumItemsPerJob)
{
    return SplitIntoJobRanges(ranges, itemCount, JobCountForItems(itemCount, minimumItemsPerJob));
}
