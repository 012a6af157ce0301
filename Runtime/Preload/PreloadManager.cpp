/*
 * Performs queued operations on a background thread and finishes them on the main thread.
 * AddToQueue fills the pending list and signals the work semaphore; ProcessSingleOperation moves
 * one operation to the processing list, calls Perform and marks it performed;
 * UpdatePreloadingSingleStep integrates the front of that list, marks it done and drops the list's
 * reference. The integration semaphore holds the preload thread back after an operation that does
 * not let it continue. The thread is started by a main-thread step, not by AddToQueue.
 */
#include "Runtime/Preload/PreloadManager.h"

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Preload/PreloadManagerHooks.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
const char* const kPreloadThreadName = "TavixPreload";
const int32_t kPreloadThreadProcessor = 1;

#if defined(TAVIX_SANITIZE) || defined(TAVIX_TSAN)
// Instrumented frames are several times larger.
const uint32_t kStackSize = PreloadManager::kThreadStackSize * 8;
#else
const uint32_t kStackSize = PreloadManager::kThreadStackSize;
#endif

PreloadManager* gPreloadManager = nullptr;
}

PreloadManager::PreloadManager()
{
    m_Thread.SetName(kPreloadThreadName);
    m_Thread.SetPriority(kThreadPriorityBelowNormal);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

int32_t PreloadManager::GetIntegrationTimeBudget(int32_t threadPriority)
{
    switch (threadPriority)
    {
    case 0: return 2;
    case 1: return 4;
    case 2: return 10;
    case 3: return 4;
    case 4: return 50;
    default: return 4;
    }
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Taken before the operation becomes visible to the preload thread, so the list's
        // reference exists before anything can release it.
        operation->Retain();
        m_PendingOperations.push_back(operation);
    }
    // Signalled after the mutex is released, so the woken thread does not run straight into a held
    // lock.
    m_WorkSemaphore.Signal();
}

bool PreloadManager::IsLoading()
{
    Mutex::AutoLock lock(m_Mutex);
    // An operation changes lists under one lock, so it cannot be missed between the two.
    return !m_PendingOperations.empty() || !m_ProcessingOperations.empty();
}

PreloadManagerOperation* PreloadManager::GetProcessingOperation()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ProcessingOperations.empty() ? nullptr : m_ProcessingOperations.front();
}

// ---------------------------------------------------------------------------
// Preload thread

void* PreloadManager::PreloadThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->PreloadThreadLoop();
    return nullptr;
}

void PreloadManager::PreloadThreadLoop()
{
    GetMemoryManager().ResizeThreadTempBlock(kThreadTempAllocatorBlockSize);

    const PreloadManagerHooks& hooks = Seam<PreloadManagerHooks>();
    // StartThreadIfNeeded stores the domain before it runs the thread. The exchange empties the
    // slot, so each start hands over its own value.
    void* domain = m_ScriptDomain.exchange(nullptr);
    if (hooks.attachThreadToDomain != nullptr)
        hooks.attachThreadToDomain(domain);

    for (;;)
    {
        m_WorkSemaphore.WaitForSignal();
        GlobalCallbacks::Get().preloadThreadLoop.Invoke();
        // Tested before work is taken, so operations still pending at a stop stay in the list for
        // Stop to release.
        if (m_Thread.IsQuitSignaled())
        {
            if (hooks.detachThreadFromScripting != nullptr)
                hooks.detachThreadFromScripting();
            return;
        }
        ProcessSingleOperation();
        GetMemoryManager().ThreadTempAllocFrameMaintenance();
    }
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_PendingOperations.empty())
            return;
        // Strictly greater only: equal priorities keep queue order.
        size_t best = 0;
        int32_t bestPriority = m_PendingOperations[0]->GetPriority();
        for (size_t i = 1; i < m_PendingOperations.size(); ++i)
        {
            // Read once into a local, because SetPriority may change the value between the
            // comparison and the assignment. Priorities 0, 5, 5 select index 1.
            int32_t priority = m_PendingOperations[i]->GetPriority();
            if (priority > bestPriority)
            {
                best = i;
                bestPriority = priority;
            }
        }
        operation = m_PendingOperations[best];
        m_PendingOperations.erase(m_PendingOperations.begin() + best);
        // Listed before Perform starts, so the main thread can already integrate partial results
        // while it runs.
        m_ProcessingOperations.push_back(operation);
    }

    // Called without the mutex; otherwise the main thread would block on its list checks for the
    // whole load.
    operation->Perform();
    // Asked before the state is published: once it reads 1 the main thread
    // may integrate and release the operation.
    bool canContinue = operation->CanContinueBeforeIntegration();
    operation->SetState(PreloadManagerOperation::kStatePerformed);
    if (!canContinue)
        m_IntegrationSemaphore.WaitForSignal();
}

// ---------------------------------------------------------------------------
// Main thread

void PreloadManager::StartThreadIfNeeded(uint32_t flags)
{
    if ((flags & kStepStopping) != 0 || m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_PendingOperations.empty())
            return;
    }
    // A thread that ended (after a stop) is joined before it runs again.
    m_Thread.WaitForExit(false);
    const PreloadManagerHooks& hooks = Seam<PreloadManagerHooks>();
    m_ScriptDomain.store(hooks.getScriptDomain != nullptr ? hooks.getScriptDomain() : nullptr);
    m_Thread.Run(&PreloadManager::PreloadThreadEntry, this, kStackSize, kPreloadThreadProcessor);
}

bool PreloadManager::UpdatePreloadingSingleStep(uint32_t flags, int32_t timeBudgetMs)
{
    StartThreadIfNeeded(flags);

    const PreloadManagerHooks& hooks = Seam<PreloadManagerHooks>();
    // The hook updates come before the early returns, so they also advance in steps that have no
    // operation to integrate.
    if (hooks.asyncUploadTimeSlicedUpdate != nullptr)
        hooks.asyncUploadTimeSlicedUpdate();
    if (hooks.proceduralHasPendingWork != nullptr && hooks.proceduralUpdate != nullptr && hooks.proceduralHasPendingWork())
        hooks.proceduralUpdate((flags & kStepStopping) != 0);

    // Used without the mutex afterwards: only this function erases from the processing list and
    // the preload thread only appends, so the front and its reference stay put.
    PreloadManagerOperation* operation = GetProcessingOperation();
    if (operation == nullptr)
        return false;

    // Read before integrating: an operation still inside Perform may
    // integrate part of its results, but it is not finished this step.
    int32_t state = operation->GetState();
    if (!operation->IntegrateTimeSliced(timeBudgetMs))
        return false;

    bool allowActivation = operation->GetAllowSceneActivation();
    bool forced = (flags & (kStepStopping | kStepWaitingForAll)) != 0;
    // An operation that stops here remains at the front, and the next step calls its
    // IntegrateTimeSliced again even if it has already returned true. Implementations must accept
    // such repeated calls.
    if (state != PreloadManagerOperation::kStatePerformed || (!forced && !allowActivation))
        return false;

    {
        Mutex::AutoLock lock(m_Mutex);
        // Erased before the final step, so IsLoading no longer counts this operation when called
        // from IntegrateMainThread or a completion callback. The list's reference is kept until
        // the Release below.
        m_ProcessingOperations.erase(m_ProcessingOperations.begin());
    }

    operation->IntegrateMainThread();
    // The answer must match the one ProcessSingleOperation got. A change to true would leave the
    // preload thread waiting; a change to false would leave a signal that lets a later wait pass
    // too early.
    if (!operation->CanContinueBeforeIntegration())
        m_IntegrationSemaphore.Signal();

    // Set before the callbacks, so they see IsDone return true. Release comes last because it may
    // destroy the operation.
    operation->SetState(PreloadManagerOperation::kStateDone);
    operation->InvokeCompletionCallbacks();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (PreloadManagerOperation* operation : m_PendingOperations)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_ProcessingOperations)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }

    const int32_t budget = GetIntegrationTimeBudget(m_Thread.GetPriority());
    const double start = GetTimeSinceStartup();
    // The first step always runs, with the whole budget. False means nothing was completed, so the
    // rest waits for the next frame instead of spinning here.
    if (!UpdatePreloadingSingleStep(0, budget))
        return;
    for (;;)
    {
        // The clock is in seconds: back to whole nanoseconds (rounded, so
        // that 3 ms does not read as 2.999999 ms), then truncated to ms.
        const int64_t elapsedNs = std::llround((GetTimeSinceStartup() - start) * 1.0e9);
        // With a budget of 4 and 2.7 ms elapsed, the division gives 2 and 2 ms remain. At 3.9 ms
        // it gives 3, so one more step of 1 ms is still allowed.
        const int64_t remaining = int64_t(budget) - elapsedNs / 1000000;
        if (remaining < 1)
            return;
        if (!UpdatePreloadingSingleStep(0, int32_t(remaining)))
            return;
    }
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int32_t previousPriority = m_Thread.GetPriority();
    m_Thread.SetPriority(kThreadPriorityHigh);
    // Operations queued meanwhile, for example by completion callbacks, are waited for as well.
    while (IsLoading())
    {
        // Sleep only when nothing could be completed: the next operation may
        // already be waiting.
        if (!UpdatePreloadingSingleStep(kStepWaitingForAll, kUnlimitedTimeBudget))
            ThreadSleep(0.001);
    }
    // The frame budget follows this priority: left at 4, later frames would spend up to 50 ms
    // instead of 4.
    m_Thread.SetPriority(previousPriority);
}

void PreloadManager::Stop()
{
    if (m_Thread.IsRunning())
    {
        // Quit is set before the wake-up signal. In the other order the thread could wake, see no
        // quit and go back to waiting.
        m_Thread.SignalQuit();
        m_WorkSemaphore.Signal();
    }
    for (;;)
    {
        bool processing;
        {
            Mutex::AutoLock lock(m_Mutex);
            processing = !m_ProcessingOperations.empty();
        }
        if (!m_Thread.IsRunning() && !processing)
            break;
        // Integration must go on while the thread ends, because it may be blocked on the
        // integration semaphore. The flag also overrides a withheld scene activation, which would
        // otherwise keep this loop running.
        if (!UpdatePreloadingSingleStep(kStepStopping, kUnlimitedTimeBudget))
            ThreadSleep(0.001);
    }
    m_Thread.WaitForExit(false);
    // Drops signals sent for operations that were never taken, so a later thread does not wake for
    // them.
    m_WorkSemaphore.Reset();
    m_IntegrationSemaphore.Reset();

    OperationList pending;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Swapped out so that cancelling and releasing run without the mutex held.
        pending.swap(m_PendingOperations);
    }
    for (PreloadManagerOperation* operation : pending)
    {
        // A caller may still hold its own reference, so the operation can outlive this loop. It
        // was never performed: its state stays 0 and IsDone stays false.
        operation->CancelCompletionCallbacks();
        operation->Release();
    }
}

// ---------------------------------------------------------------------------

PreloadManager& GetPreloadManager()
{
    if (gPreloadManager == nullptr)
        gPreloadManager = TAVIX_NEW(PreloadManager, kMemManager)();
    return *gPreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return gPreloadManager;
}

void StopPreloadManager()
{
    if (gPreloadManager != nullptr)
        gPreloadManager->Stop();
}

void ReleasePreloadManager()
{
    PreloadManager* manager = gPreloadManager;
    // Cleared first, so code run by the destructor's Stop gets null from GetPreloadManagerPtr, not
    // a manager being destroyed.
    gPreloadManager = nullptr;
    TAVIX_DELETE(manager, kMemManager);
}
