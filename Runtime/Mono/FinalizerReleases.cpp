/*
 * Runs a release at once for a caller on the main thread and otherwise appends it to one
 * mutex-guarded queue, which a later call empties in a single batch.
 */
#include "Runtime/Mono/FinalizerReleases.h"

#include <mutex>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
struct QueuedRelease
{
    void (*release)(void*);
    void* record;
};

std::mutex s_QueueLock;
std::vector<QueuedRelease, StlAllocator<QueuedRelease, kMemScriptingNativeRuntime>> s_Queue;
}

void ReleaseOnMainThread(void (*release)(void* record), void* record)
{
    if (release == nullptr || record == nullptr)
        return;
    if (CurrentThread::IsMainThread())
    {
        release(record);
        return;
    }
    std::lock_guard<std::mutex> lock(s_QueueLock);
    s_Queue.push_back(QueuedRelease{release, record});
}

void RunReleasesQueuedByFinalizers()
{
    std::vector<QueuedRelease, StlAllocator<QueuedRelease, kMemScriptingNativeRuntime>> queued;
    {
        std::lock_guard<std::mutex> lock(s_QueueLock);
        if (s_Queue.empty())
            return;
        // Taking the whole batch lets the releases run with the lock dropped, so finalisers can go
        // on queueing; what they add waits for the next call.
        queued.swap(s_Queue);
    }
    for (const QueuedRelease& entry : queued)
        entry.release(entry.record);
}
