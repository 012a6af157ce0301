#pragma once
// The engine's global job queue ("Tavix Job System", workers "Worker
// Thread", one fewer than the processors, at most 128) and the schedule
// calls that go through it. See JobQueue.h for how jobs run.
//
// Threads: StartGlobalJobQueue and StopGlobalJobQueue belong to the player's
// start-up and clean-up on the main thread; schedule calls are valid between
// them from any thread. RunOneMainThreadJob is main-thread only.
//
// Every schedule call first waits for a group still pending in the output
// fence, then stores the new fence in it. Kind: kJobKindImmediate (1),
// kJobKindMainThread (4), anything else queued; bit 1 is ignored.

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"

class JobQueue;

// workerCount -1 means min(processors - 1, 128); tests pass their own.
void StartGlobalJobQueue(const char* queueName = "Tavix Job System", const char* threadName = "Worker Thread",
                         int32_t workerCount = -1);
void StopGlobalJobQueue();
JobQueue& GetJobQueue();
bool GlobalJobQueueExists();
// The worker count (0 when the queue does not exist).
int32_t GetJobQueueThreadCount();

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int32_t kind = kJobKindQueued);
void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, JobFence dependency,
                        int32_t kind = kJobKindQueued);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                        JobCompletionFunc completion = nullptr, int32_t kind = kJobKindQueued);
void ScheduleJobForEachAfter(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                             JobCompletionFunc completion, JobFence dependency, int32_t kind = kJobKindQueued);
void ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, uint32_t count, int32_t kind = kJobKindQueued);
void ScheduleMultipleJobsAfter(JobFence& fence, const JobDescription* jobs, uint32_t count, JobFence dependency,
                               int32_t kind = kJobKindQueued);

// Waits until done (running jobs meanwhile), then clears the fence.
void SyncJobFence(JobFence& fence);
bool JobFenceIsDone(const JobFence& fence);

// Runs one ready job or expands one queued group on the calling thread.
bool HelpWithOneJob();
// Runs one group of the main-thread queue (the player loop, once per frame).
bool RunOneMainThreadJob();

// Jobs to split n items into with at least m items per job: 1 without
// workers; else min(2 x workers + 2, ceil(n / m), 16); m = 0 gives 0.
int32_t JobCountForItems(uint32_t itemCount, uint32_t minimumItemsPerJob);
int32_t JobCountForItems(uint32_t itemCount, uint32_t minimumItemsPerJob, int32_t workerCount);
// Cuts n items into ranges of ceil(n / jobCount) items (the last takes the
// remainder); returns the number of ranges (at most jobCount).
int32_t SplitIntoJobRanges(JobRange* ranges, uint32_t itemCount, int32_t jobCount);
// The same with the job count from JobCountForItems. ranges must hold 16.
int32_t SplitJobRanges(JobRange* ranges, uint32_t itemCount, uint32_t minimumItemsPerJob);
