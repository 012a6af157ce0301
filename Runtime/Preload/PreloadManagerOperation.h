#pragma once
// PreloadManagerOperation: an asynchronous operation run by the preload
// manager. The preload thread calls Perform; the main thread then integrates
// the results (IntegrateTimeSliced, possibly over several frames, then
// IntegrateMainThread once) and the operation is done.
//
// State: 0 queued (pending, or taken and inside Perform), 1 performed
// (waiting for main-thread integration), 2 done. Only the preload thread
// writes 1, only the main thread writes 2; each is published with a full
// barrier so that what Perform wrote is visible to the integration.
//
// Threads: Perform runs on the preload thread; IntegrateTimeSliced,
// IntegrateMainThread and the completion callbacks on the main thread.
// IntegrateTimeSliced may run while Perform is still running (state 0): an
// operation that integrates while it loads hands its results over through
// its own thread-safe queues. GetPriority is read by the preload thread
// under the manager's mutex; progress is written by Perform and read by any
// thread.
//
// Failure: an operation that could not do its work still ends done (its
// callbacks run); it records why with SetFailed, and callers read HasFailed
// and GetErrorMessage once it is done.

#include <atomic>
#include <string>

#include "Runtime/Preload/AsyncOperation.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kStateQueued = 0,
        kStatePerformed = 1,
        kStateDone = 2,
    };

    PreloadManagerOperation() = default;

    bool IsDone() const override { return GetState() == kStateDone; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_relaxed); }
    int32_t GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // ---- Added virtual operations, in slot order ----
    // Preload thread: the background work.
    virtual void Perform() = 0;
    // Main thread: work spread over frames within the budget (milliseconds);
    // true when nothing is left.
    virtual bool IntegrateTimeSliced(int32_t timeBudgetMs);
    // Main thread: the final step, once.
    virtual void IntegrateMainThread();
    // True when the whole queue must be finished in the next player-loop step.
    virtual bool MustCompleteNextFrame();
    // False when the preload thread must wait for this operation's
    // integration before taking the next one.
    virtual bool CanContinueBeforeIntegration();

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    // The preload manager's transitions (full barrier, then the state).
    void SetState(int32_t state);

    // Readable once the operation is done.
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }
    const std::string& GetErrorMessage() const { return m_ErrorMessage; }

protected:
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }
    // Records a failure; the first message wins. Called by Perform or by the
    // main-thread steps, never by both at once.
    void SetFailed(const std::string& message);

private:
    std::atomic<int32_t> m_State{kStateQueued};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<bool> m_Failed{false};
    std::string m_ErrorMessage;
};
