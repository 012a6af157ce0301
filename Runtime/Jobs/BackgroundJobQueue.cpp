#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <new>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<BackgroundJobQueue> s_BackgroundJobQueue(kMemJobScheduler, 16, "", "", kRuntimeStaticCreateOnDemand);

// A scheduled job with its completion, alive from ScheduleJob until the
// completion has run on the main thread.
struct BackgroundJob
{
    BackgroundJobQueue* owner;
    JobFunc job;
    void* jobData;
    BackgroundJobQueue::CompletionFunc completion;
    void* completionData;
};

void RunBackgroundJob(void* data)
{
    BackgroundJob* record = static_cast<BackgroundJob*>(data);
    record->job(record->jobData);
    record->owner->AddCompletion(
        [](void* userData) {
            BackgroundJob* done = static_cast<BackgroundJob*>(userData);
            if (done->completion != nullptr)
                done->completion(done->completionData);
            TAVIX_DELETE(done, kMemJobScheduler);
        },
        record);
}
}

BackgroundJobQueue::BackgroundJobQueue() { Start(); }

BackgroundJobQueue::~BackgroundJobQueue() { Shutdown(); }

bool BackgroundJobQueue::Start(int32_t workerCount)
{
    if (m_Created)
        return false;
    if (workerCount < 0)
        workerCount = GetProcessorCount();
    void* memory = TAVIX_MALLOC_ALIGNED(kMemJobScheduler, sizeof(JobQueue), alignof(JobQueue));
    m_Queue = new (memory) JobQueue(workerCount, "Background Workers", "BackgroundWorker");
    for (int32_t i = 0; i < m_Queue->GetWorkerCount(); ++i)
        m_Queue->GetWorkerThread(i)->SetPriority(kThreadPriorityLow);
    m_Created = true;
    return true;
}

void BackgroundJobQueue::Shutdown()
{
    if (!m_Created)
        return;
    // The main thread now waits for the workers: they leave their low level
    // first, or on a busy machine a worker at rest below normal is scheduled
    // late and the join waits tens of milliseconds for it.
    for (int32_t i = 0; i < m_Queue->GetWorkerCount(); ++i)
        m_Queue->GetWorkerThread(i)->SetPriority(kThreadPriorityNormal);
    // Queued jobs still run while the workers stop; their completions, and
    // any others not yet delivered, are delivered here so none is lost.
    m_Queue->Shutdown();
    RunCompletions();
    m_Queue->~JobQueue();
    TAVIX_FREE(kMemJobScheduler, m_Queue);
    m_Queue = nullptr;
    m_Created = false;
}

void BackgroundJobQueue::ScheduleJob(JobFunc job, void* jobData, CompletionFunc completion, void* completionData)
{
    BackgroundJob* record = TAVIX_NEW(BackgroundJob, kMemJobScheduler)(BackgroundJob{this, job, jobData, completion, completionData});
    if (!m_Created)
    {
        // No workers (after shutdown): run it here so that nothing is lost.
        RunBackgroundJob(record);
        return;
    }
    m_Queue->ScheduleJob(&RunBackgroundJob, record, JobFence(), kJobKindQueued);
}

void BackgroundJobQueue::AddCompletion(CompletionFunc completion, void* userData)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Completions.push_back(Completion{completion, userData});
}

void BackgroundJobQueue::RunCompletions()
{
    if (!m_Created)
        return;
    CompletionList pending;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Completions.empty())
            return;
        pending.swap(m_Completions);
    }
    for (const Completion& completion : pending)
        completion.function(completion.userData);
}

BackgroundJobQueue& GetBackgroundJobQueue() { return *s_BackgroundJobQueue.GetOrCreate(); }
BackgroundJobQueue* GetBackgroundJobQueuePtr() { return s_BackgroundJobQueue.Get(); }
