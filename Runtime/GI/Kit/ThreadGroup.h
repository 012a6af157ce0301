#pragma once
// The threads the kit's worker splits its solving phases across. The
// worker owns the group: it calls CreateThreads when its thread starts,
// Execute once per phase ("Enlighten Input Lighting", "Enlighten Solvers",
// "Enlighten Dynamic Object Interpolation") with one task record per
// thread, DestroyThreads when its thread ends, and Release when the worker
// is destroyed. A thread runs its task by calling ExecuteTaskStep with the
// record's worker and thread index again and again while it answers true
// and, with a limiter, the limiter does not ask to stop.
//
// Threads: the group's operations are called by the kit's worker thread
// only; ExecuteTaskStep from the group's threads while Execute runs.

#include <cstdint>

namespace Enlighten
{
class MultithreadCpuWorker;

class ILimiter
{
public:
    virtual ~ILimiter() = default;
    virtual bool ShouldStop() = 0;
};

struct TaskProcessor
{
    MultithreadCpuWorker* m_Worker = nullptr;
    ILimiter* m_Limiter = nullptr;
    int32_t m_ThreadIndex = 0;
};

class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual ~IThreadGroup() = default;
    virtual void CreateThreads() = 0;
    virtual void DestroyThreads() = 0;
    virtual int32_t GetNumThreads() const = 0;
    // Runs tasks[i] on thread i for every thread; returns when all finished.
    virtual void Execute(TaskProcessor* tasks, const char* label) = 0;
};

// Runs one piece of the current phase; false when no work remains.
bool ExecuteTaskStep(MultithreadCpuWorker* worker, int32_t threadIndex);
} // namespace Enlighten
