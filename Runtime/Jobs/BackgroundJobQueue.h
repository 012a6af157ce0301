#pragma once
// The background worker queue: a second JobQueue for long-running work at
// the lowest priority ("Background Workers", one "BackgroundWorker" thread
// per processor), with completion callbacks delivered on the main thread
// once per frame by RunCompletions.
//
// The object is created on the first GetBackgroundJobQueue (the player
// loop's first frame) and destroyed by the run-time clean-up; the player's
// clean-up calls Shutdown before that.
//
// Threads: ScheduleJob and AddCompletion from any thread; RunCompletions,
// Start and Shutdown on the main thread.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/Mutex.h"

class JobQueue;

class BackgroundJobQueue
{
public:
    typedef void (*CompletionFunc)(void* userData);

    // Starts the queue.
    BackgroundJobQueue();
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // Creates the JobQueue (false when it exists already) with workerCount
    // workers (-1: one per processor), all at the lowest priority.
    bool Start(int32_t workerCount = -1);
    // Quits and joins the workers (queued jobs run first), delivers the
    // completions still pending, and frees the queue. Main thread.
    void Shutdown();
    bool IsCreated() const { return m_Created; }
    JobQueue* GetJobQueue() const { return m_Queue; }

    // Runs job(jobData) on a background worker; when it has returned,
    // completion(completionData) runs on the main thread in the next
    // RunCompletions. completion may be null.
    void ScheduleJob(JobFunc job, void* jobData, CompletionFunc completion, void* completionData);
    // Queues a completion for the next RunCompletions.
    void AddCompletion(CompletionFunc completion, void* userData);

    // Calls the pending completions in the order they were added. The list
    // is swapped out under the lock, so completions added meanwhile wait for
    // the next frame; a frame with nothing pending allocates nothing.
    void RunCompletions();

private:
    struct Completion
    {
        CompletionFunc function;
        void* userData;
    };
    typedef std::vector<Completion, StlAllocator<Completion, kMemDynamicArray>> CompletionList;

    JobQueue* m_Queue = nullptr;
    Mutex m_Mutex;
    CompletionList m_Completions;
    bool m_Created = false;
};

// Creates the queue on the first call (main thread).
BackgroundJobQueue& GetBackgroundJobQueue();
// The queue when it was created, else null (shutdown asks without creating).
BackgroundJobQueue* GetBackgroundJobQueuePtr();
