/*
 * Lends the physics kit the engine's memory, log and job system, and lets a thread wait for a step
 * to end. Kit tasks come in through submitTask and become jobs that run and then release them. A
 * completion task is prepared before the step; its release sets the flag that
 * WaitForCompletionTask polls.
 */
#include "Runtime/Physics/PhysXGlue.h"

#include <thread>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/PhysX/PxScene.h"

namespace
{
NovodexAllocator s_NovodexAllocator;
ErrorStream s_ErrorStream;
PhysxJobDispatcher s_PhysxJobDispatcher;
CompletionTask s_SceneCompletionTask;
CompletionTask s_ClothCompletionTask;

void RunPhysxTaskJob(void* userData)
{
    PxBaseTask* task = static_cast<PxBaseTask*>(userData);
    task->run();
    // Releasing tells the kit that this task is finished, so tasks waiting on it can start. It
    // must follow run(), and the task must not be touched afterwards.
    task->release();
}
}

void* NovodexAllocator::allocate(size_t size, const char* typeName, const char* filename, int line)
{
    (void)typeName, (void)filename, (void)line;
    return AllocateMemory(size, 16, kMemPhysics);
}

void NovodexAllocator::deallocate(void* ptr)
{
    if (ptr != nullptr)
        FreeMemory(ptr, kMemPhysics);
}

void ErrorStream::reportError(PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    switch (code)
    {
    case PxErrorCode::eDEBUG_WARNING:
    case PxErrorCode::ePERF_WARNING:
        return;
    case PxErrorCode::eDEBUG_INFO:
        LogMessage(message, 0, "", 0, kLogLog, 0);
        return;
    default:
        LogMessage(message, 0, file != nullptr ? file : "", line, kLogError, 0);
        return;
    }
}

void PhysxJobDispatcher::submitTask(PxBaseTask& task)
{
    JobFence fence;
    ScheduleJob(fence, &RunPhysxTaskJob, &task);
    fence.Clear();
}

uint32_t PhysxJobDispatcher::getWorkerCount() const { return uint32_t(GetJobQueueThreadCount()); }

CompletionTask::~CompletionTask() { mCont = nullptr; }

void CompletionTask::run() {}

void CompletionTask::release()
{
    PxLightCpuTask::release();
    // The store stays last: from here the waiting thread may prepare the task again, so the base
    // release must be through with its fields.
    m_Done.store(1, std::memory_order_release);
}

void CompletionTask::Prepare(PxScene& scene)
{
    setContinuation(*scene.getTaskManager(), nullptr);
    m_Scene = &scene;
    // Cleared before the step starts, or the wait would end at once on the mark of the previous
    // step.
    m_Done.store(0, std::memory_order_relaxed);
}

NovodexAllocator& GetNovodexAllocator() { return s_NovodexAllocator; }
ErrorStream& GetErrorStream() { return s_ErrorStream; }
PhysxJobDispatcher& GetPhysxJobDispatcher() { return s_PhysxJobDispatcher; }
CompletionTask& GetSceneCompletionTask() { return s_SceneCompletionTask; }
CompletionTask& GetClothCompletionTask() { return s_ClothCompletionTask; }

void WaitForCompletionTask(const CompletionTask& task)
{
    while (!task.IsDone())
    {
        // The step's own tasks may still sit in the queue, so the waiting thread helps to run them
        // and yields only when it ran none.
        if (!HelpWithOneJob())
            std::this_thread::yield();
    }
}
