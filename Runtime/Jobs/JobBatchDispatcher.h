#pragma once
// Collects one-job groups into batches and hands each batch to the group
// queue at once: one queue append and one round of wake-ups per batch instead
// of per job. Every job still gets its own fence.
//
// Threads: a dispatcher belongs to the thread that uses it; the jobs run
// anywhere. The destructor submits what remains.

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"

class JobQueue;
struct AtomicNode;

class JobBatchDispatcher
{
public:
    enum
    {
        kBatchSizeNever = -1,        // submits only on KickJobs / destruction
        kBatchSizeWorkerCount = -2,  // the queue's worker count, at least 1
    };

    // Kind flag bit 1: no default dependency (otherwise the queue's root
    // group; both mean the jobs wait for nothing). queue null = the global one.
    explicit JobBatchDispatcher(int32_t kindFlags = 0, int32_t batchSize = kBatchSizeWorkerCount,
                                JobQueue* queue = nullptr);
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    // Waits for a group still pending in fence, then adds one job running
    // after dependency (empty: the dispatcher's default) and stores its fence.
    void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, JobFence dependency = JobFence());
    // Submits a non-empty batch and starts a new one.
    void KickJobs();

    int32_t GetBatchSize() const { return m_BatchSize; }
    int32_t GetPendingJobCount() const { return m_JobCount; }

private:
    JobQueue* m_Queue;
    AtomicNode* m_First = nullptr;
    AtomicNode* m_Last = nullptr;
    JobFence m_DefaultDependency;
    int32_t m_BatchSize;
    int32_t m_JobCount = 0;
};
