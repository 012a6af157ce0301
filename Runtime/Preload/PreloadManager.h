#pragma once
// The preload manager: one background thread ("TavixPreload") that performs
// queued operations one at a time, highest priority first, and the
// main-thread integration of performed operations in per-frame time slices.
//
// Threads:
// - AddToQueue, IsLoading and GetProcessingOperation: any thread (they take
//   the manager's mutex, which guards only the two operation lists).
// - UpdatePreloading, UpdatePreloadingSingleStep,
//   WaitForAllAsyncOperationsToComplete, Stop, the thread-priority calls and
//   the global create/stop/release functions: main thread only.
// - The preload thread takes operations and calls Perform outside the mutex.
//
// Lists: the pending list (queued, not yet taken, in queue order) and the
// processing list (taken by the preload thread, in the order taken) each
// hold one reference to every operation they contain. Only the first
// operation of the processing list is ever integrated, so an operation held
// back by scene activation keeps every later one waiting on the main thread
// while the preload thread goes on performing those that allow it.
//
// Per-frame integration budget, by the preload thread's priority:
//   0 -> 2 ms, 1 -> 4 ms, 2 -> 10 ms, 3 -> 4 ms, 4 -> 50 ms, other -> 4 ms.
// The thread runs below normal (1), so ordinary frames get 4 ms; only the
// wait-for-all raises it (to 4) while it runs.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Preload/PreloadManagerOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class PreloadManager
{
public:
    // Flags of UpdatePreloadingSingleStep.
    enum StepFlags : uint32_t
    {
        kStepStopping = 1u << 0,        // integrate regardless of activation; start no thread
        kStepWaitingForAll = 1u << 1,   // integrate regardless of activation
    };

    enum
    {
        kThreadStackSize = 128 * 1024,
        kThreadTempAllocatorBlockSize = 256 * 1024,
        kUnlimitedTimeBudget = 2147483647,
    };

    // The thread is not started until queued work is found.
    PreloadManager();
    // Stops first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Retains the operation and queues it. The caller keeps its own
    // reference and releases it when it no longer needs the operation.
    void AddToQueue(PreloadManagerOperation* operation);

    // Once per player-loop frame: integrates performed operations within the
    // budget of the thread's priority, or finishes the whole queue when an
    // operation asks to complete in the next frame.
    void UpdatePreloading();
    // One integration step on the first processing operation; true when it
    // completed that operation.
    bool UpdatePreloadingSingleStep(uint32_t flags, int32_t timeBudgetMs);
    // Integrates until both lists are empty, scene activation or not, with
    // the preload thread raised to high priority meanwhile.
    void WaitForAllAsyncOperationsToComplete();

    bool IsLoading();
    // The first operation of the processing list, or null. The pointer stays
    // valid on the main thread until the next integration step.
    PreloadManagerOperation* GetProcessingOperation();

    // Ends the thread after integrating what it took, then cancels the
    // completion callbacks of every operation still pending and releases
    // them. The manager may be used again afterwards.
    void Stop();

    int32_t GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(int32_t priority) { m_Thread.SetPriority(priority); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // Stop has asked the thread to end (it may still be finishing its work).
    bool IsThreadQuitSignaled() const { return m_Thread.IsQuitSignaled(); }

    static int32_t GetIntegrationTimeBudget(int32_t threadPriority);

private:
    typedef std::vector<PreloadManagerOperation*, StlAllocator<PreloadManagerOperation*, kMemManager>> OperationList;

    static void* PreloadThreadEntry(void* manager);
    void PreloadThreadLoop();
    void ProcessSingleOperation();
    void StartThreadIfNeeded(uint32_t flags);

    Thread m_Thread;
    Semaphore m_WorkSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_Mutex;
    OperationList m_PendingOperations;
    OperationList m_ProcessingOperations;
    std::atomic<void*> m_ScriptDomain{nullptr};
};

// The one manager, created (without its thread) on first use.
PreloadManager& GetPreloadManager();
// Null before first use and after release.
PreloadManager* GetPreloadManagerPtr();
// Stops the manager when one exists.
void StopPreloadManager();
// Destroys the manager (stopping it first) and forgets it.
void ReleasePreloadManager();
