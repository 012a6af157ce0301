#pragma once
// Small operations for the preload manager tests: each records what the
// manager did with it, and can be told to block, hold activation, ask for
// completion in the next frame or refuse to let the thread continue.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

namespace preloadtest
{
// Shared record of what happened, in order.
struct Journal
{
    Mutex mutex;
    std::vector<int> performed;     // operation ids in Perform order
    std::vector<int> integrated;    // ids in IntegrateMainThread order
    std::atomic<int> destroyed{0};

    std::vector<int> Performed()
    {
        Mutex::AutoLock lock(mutex);
        return performed;
    }
};

// A gate that Perform waits at when set; entered is signalled on arrival.
struct Gate
{
    Semaphore entered;
    Semaphore open;
};

// Milliseconds the fake clock advances per integration step (see FakeClock).
void AdvanceFakeClock(double milliseconds);
void InstallFakeClock();
void RemoveFakeClock();

class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(Journal& journal, int id, int32_t priority = 0) : m_Journal(journal), m_ID(id)
    {
        SetPriority(priority);
    }
    ~TestOperation() override { m_Journal.destroyed.fetch_add(1); }

    void Perform() override
    {
        if (gate != nullptr)
        {
            gate->entered.Signal();
            gate->open.WaitForSignal();
        }
        {
            Mutex::AutoLock lock(m_Journal.mutex);
            m_Journal.performed.push_back(m_ID);
        }
        performCount.fetch_add(1);
        SetProgress(0.9f);
    }

    bool IntegrateTimeSliced(int32_t budget) override
    {
        budgets.push_back(budget);
        if (stepsBeforeIntegrated > 0)
        {
            --stepsBeforeIntegrated;
            return false;
        }
        return true;
    }

    void IntegrateMainThread() override
    {
        AdvanceFakeClock(integrateCostMs);
        m_Journal.integrated.push_back(m_ID);
        ++integrateMainThreadCount;
        SetProgress(1.0f);
    }

    bool MustCompleteNextFrame() override { return mustCompleteNextFrame.load(); }
    bool CanContinueBeforeIntegration() override { return canContinue; }
    bool GetAllowSceneActivation() const override { return allowActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { allowActivation.store(allow); }

    Gate* gate = nullptr;
    bool canContinue = true;
    std::atomic<bool> mustCompleteNextFrame{false};
    std::atomic<bool> allowActivation{true};
    int stepsBeforeIntegrated = 0;
    double integrateCostMs = 0.0;
    std::atomic<int> performCount{0};
    std::vector<int32_t> budgets;
    int integrateMainThreadCount = 0;

private:
    Journal& m_Journal;
    int m_ID;
};

// Polls until the operation reached the state (the preload thread is
// asynchronous); fails the test instead of hanging.
inline bool WaitForState(const PreloadManagerOperation& operation, int32_t state)
{
    for (int i = 0; i < 20000; ++i)
    {
        if (operation.GetState() >= state)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "operation never reached state " << state;
    return false;
}
}
