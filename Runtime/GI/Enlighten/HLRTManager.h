#pragma once
// The GI runtime's update manager and the engine threads its solving
// phases run on.
//
// HLRTManager is the kit's multithreaded CPU update manager made through
// the kit's allocator; its system factory makes the engine's system
// objects (AtlasedSystem, GIOutputTextures.h). HLRTThreadGroup is a fixed set of "EnlightenWorker" engine
// threads at priority 1 (below normal); the kit's worker thread calls every
// operation of the group: CreateThreads when it starts, Execute once per
// phase (each thread runs its task, then the call returns when all signalled
// done), DestroyThreads when it ends, Release when the worker is destroyed.
// Hand-over per thread: the kit thread stores the task, resets `done` and
// signals `start`; the engine thread runs the task, clears it, resets
// `start` and signals `done`. Destruction sets each thread's quit flag
// before signalling `start`.
//
// Threads: HLRTManager on the main thread; the group on the kit's worker.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/Kit/EnlightenKit.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

struct HLRTThreadData
{
    Thread* thread = nullptr;
    Enlighten::TaskProcessor* task = nullptr;
    Semaphore start;
    Semaphore done;
    bool started = false; // Thread::Run succeeded
};

class HLRTThreadGroup final : public Enlighten::IThreadGroup
{
public:
    explicit HLRTThreadGroup(int32_t threadCount);
    // Made under label GI; the kit's worker releases it.
    static HLRTThreadGroup* Create(int32_t threadCount);

    void Release() override;
    ~HLRTThreadGroup() override;
    void CreateThreads() override;
    void DestroyThreads() override;
    int32_t GetNumThreads() const override { return m_NumThreads; }
    void Execute(Enlighten::TaskProcessor* tasks, const char* label) override;

    static void RunTask(Enlighten::TaskProcessor& task);
    // Running threads (for tests).
    int32_t GetRunningThreadCount() const;

private:
    static void* WorkerThreadMain(void* data);

    int32_t m_NumThreads;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<HLRTThreadData*> m_ThreadData;
};

class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Through the kit's allocator; null when that fails.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);
    // Null-safe.
    static void Release(HLRTManager* manager) { if (manager != nullptr) manager->Release(); }

    void Release() override;
    ~HLRTManager() override;

protected:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties)
        : MultithreadCpuUpdateManager(properties, nullptr)
    {
    }
    Enlighten::CpuSystem* CreateCpuSystem(const Enlighten::SystemCreateInfo& info) override;
};

// The thread count for the CPU budget: usage / 100 clamped to [0, 1], times
// the processors, truncated, at most the processors, and 1 below 2.
int32_t ComputeRealtimeGIWorkerCount(int32_t processorCount, int32_t runtimeCPUUsage);
// With the lightmap settings' "m_RuntimeCPUUsage" (25 without settings).
int32_t GetRealtimeGIWorkerCount(int32_t processorCount);
