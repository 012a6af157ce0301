/*
 * Runs the GI solver's tasks on a fixed group of engine threads and makes the update manager that
 * creates AtlasedSystem objects. Each thread has a heap-allocated HLRTThreadData through which
 * Execute hands it one task and waits for the result. The two semaphores carry all the hand-over,
 * so the order of resets and signals on both sides matters. The functions at the end turn a CPU
 * usage percentage into a thread count.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GI/Enlighten/GIOutputTextures.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
const char* const kHLRTManagerSource = "Runtime/GI/Enlighten/HLRTManager";
}

// ---- HLRTThreadGroup ----

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_NumThreads(threadCount), m_Threads(kMemDynamicArray), m_ThreadData(kMemDynamicArray)
{
}

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemGI, sizeof(HLRTThreadGroup), 16);
    return new (memory) HLRTThreadGroup(threadCount);
}

// Pairs with the aligned allocation in Create, so the group must come from there; nothing may
// touch it after this call.
void HLRTThreadGroup::Release()
{
    this->~HLRTThreadGroup();
    TAVIX_FREE(kMemGI, this);
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    DestroyThreads();
    m_Threads.clear_dealloc();
    m_ThreadData.clear_dealloc();
}

void HLRTThreadGroup::CreateThreads()
{
    // A repeated call first ends the old threads, since the arrays below are about to be refilled.
    DestroyThreads();
    const int32_t count = GetNumThreads();
    m_Threads.resize_initialized(size_t(count), nullptr);
    m_ThreadData.resize_initialized(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i)
    {
        m_Threads[size_t(i)] = TAVIX_NEW(Thread, kMemGI)();
        m_ThreadData[size_t(i)] = TAVIX_NEW(HLRTThreadData, kMemGI)();
    }
    PrintConsoleMessage("Setting up %d worker threads for Enlighten.\n", count);
    // Threads start in a second pass, after every data record exists. Each record has its own
    // allocation, so the pointer given to Run stays valid until DestroyThreads deletes it.
    for (int32_t i = 0; i < count; ++i)
    {
        HLRTThreadData& data = *m_ThreadData[size_t(i)];
        data.task = nullptr;
        data.thread = m_Threads[size_t(i)];
        data.start.Reset();
        data.thread->SetName("EnlightenWorker");
        data.started = data.thread->Run(&HLRTThreadGroup::WorkerThreadMain, &data);
    }
}

void* HLRTThreadGroup::WorkerThreadMain(void* argument)
{
    HLRTThreadData& data = *static_cast<HLRTThreadData*>(argument);
    data.thread->SetPriority(kThreadPriorityBelowNormal);
    PrintConsoleMessage("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(GetCurrentThreadID()),
                        data.thread->GetPriority());
    while (!data.thread->IsQuitSignaled())
    {
        data.start.WaitForSignal();
        // DestroyThreads wakes the thread through the same semaphore, so quit is checked again
        // before the wake-up is taken for a task.
        if (data.thread->IsQuitSignaled())
            break;
        if (data.task != nullptr)
            RunTask(*data.task);
        // The task is cleared and start is reset before done is signalled. Once done is out,
        // Execute can return and the next phase can store a task and signal start; a later clear
        // or reset here would wipe that out and leave Execute waiting.
        data.task = nullptr;
        data.start.Reset();
        data.done.Signal();
    }
    return nullptr;
}

void HLRTThreadGroup::RunTask(Enlighten::TaskProcessor& task)
{
    // The step runs before the limiter is asked, so one step is attempted even if the limiter
    // already wants to stop. A null limiter means running until ExecuteTaskStep returns false.
    while (Enlighten::ExecuteTaskStep(task.m_Worker, task.m_ThreadIndex) &&
           (task.m_Limiter == nullptr || !task.m_Limiter->ShouldStop()))
    {
    }
}

void HLRTThreadGroup::Execute(Enlighten::TaskProcessor* tasks, const char*)
{
    // Before CreateThreads the data array is empty, so the count is 0 and the call returns at
    // once. Otherwise tasks needs an element for each thread index and must stay alive until the
    // return, as threads work on it directly.
    const size_t count = size_t(GetNumThreads()) < m_ThreadData.size() ? size_t(GetNumThreads()) : m_ThreadData.size();
    for (size_t i = 0; i < count; ++i)
    {
        HLRTThreadData* data = m_ThreadData[i];
        if (data == nullptr || !data->started)
            continue;
        data->task = &tasks[i];
        // Reset before start is signalled; a quick thread could otherwise finish first and have
        // its done signal erased.
        data->done.Reset();
        data->start.Signal();
    }
    for (size_t i = 0; i < count; ++i)
    {
        HLRTThreadData* data = m_ThreadData[i];
        if (data != nullptr && data->started)
            data->done.WaitForSignal();
    }
}

// Joins the started threads, then frees the threads and their data. The arrays keep their size but
// hold nulls, so a second call, such as the one from the destructor, finds nothing to do.
void HLRTThreadGroup::DestroyThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        Thread* thread = m_Threads[i];
        HLRTThreadData* data = i < m_ThreadData.size() ? m_ThreadData[i] : nullptr;
        if (thread == nullptr || data == nullptr || !data->started)
            continue;
        thread->SignalQuit();
        data->start.Signal();
        // The thread reads its data record until it exits, so the deletes below must come after
        // this wait.
        thread->WaitForExit(true);
    }
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        TAVIX_DELETE(m_Threads[i], kMemGI);
        m_Threads[i] = nullptr;
    }
    for (size_t i = 0; i < m_ThreadData.size(); ++i)
    {
        if (m_ThreadData[i] != nullptr)
        {
            m_ThreadData[i]->start.Destroy();
            m_ThreadData[i]->done.Destroy();
        }
        TAVIX_DELETE(m_ThreadData[i], kMemGI);
        m_ThreadData[i] = nullptr;
    }
}

int32_t HLRTThreadGroup::GetRunningThreadCount() const
{
    int32_t running = 0;
    for (const HLRTThreadData* data : m_ThreadData)
        running += data != nullptr && data->started ? 1 : 0;
    return running;
}

// ---- HLRTManager ----

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(HLRTManager), 8, kHLRTManagerSource, __LINE__, "HLRTManager (properties)");
    return memory == nullptr ? nullptr : new (memory) HLRTManager(properties);
}

// Frees through the kit's allocator, matching Create, so it suits only managers made there.
void HLRTManager::Release()
{
    this->~HLRTManager();
    Geo::GeoAlignedFree(this, kHLRTManagerSource, __LINE__, "HLRTManager this");
}

HLRTManager::~HLRTManager() = default;

Enlighten::CpuSystem* HLRTManager::CreateCpuSystem(const Enlighten::SystemCreateInfo& info)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(AtlasedSystem), 8, kHLRTManagerSource, __LINE__, "AtlasedSystem");
    return memory == nullptr ? nullptr : new (memory) AtlasedSystem(info);
}

// ---- Worker count ----

int32_t ComputeRealtimeGIWorkerCount(int32_t processorCount, int32_t runtimeCPUUsage)
{
    float fraction = float(runtimeCPUUsage) / 100.0f;
    fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    // Truncation rounds down: 8 processors at 25 give 2, while 6 at 25 give 1.5 and so 1. A usage
    // of 150 is clamped and gives all 8.
    int32_t count = int32_t(float(processorCount) * fraction);
    if (count > processorCount)
        count = processorCount;
    // A usage or processor count of 0 still yields one worker.
    return count < 2 ? 1 : count;
}

int32_t GetRealtimeGIWorkerCount(int32_t processorCount)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return ComputeRealtimeGIWorkerCount(processorCount, settings != nullptr ? settings->GetRuntimeCPUUsage() : 25);
}
