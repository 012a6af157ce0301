#pragma once
// What the physics kit asks of its host, answered by four process-wide
// objects made by static initialisation: NovodexAllocator (engine memory,
// label Physics, 16-byte aligned), ErrorStream (kit reports into the log),
// PhysxJobDispatcher (kit tasks as engine jobs) and the completion tasks
// that mark the end of a step (the cloth one never runs here: no cloth scene
// exists).
//
// Threads: the allocator and the error stream are called from the main
// thread and from job workers at once; the engine services they forward to
// are thread-safe. A completion task runs on a worker; its done flag is
// stored with release order there and read with acquire order by the
// waiting thread.

#include <atomic>
#include <cstdint>

#include "Runtime/Platform/PhysX/PxFoundation.h"
#include "Runtime/Platform/PhysX/PxTask.h"

class PxScene;

class NovodexAllocator : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override;
    void deallocate(void* ptr) override;
};

// Codes 2 and 128 are dropped, 1 is a plain log line, every other code an
// error naming the kit's file and line.
class ErrorStream : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

class PhysxJobDispatcher : public PxCpuDispatcher
{
public:
    // One engine job runs the task's run() and release(); fire and forget.
    void submitTask(PxBaseTask& task) override;
    uint32_t getWorkerCount() const override;
};

class CompletionTask : public PxLightCpuTask
{
public:
    ~CompletionTask() override;
    void run() override;
    // Done only once the job that ran it let go of it: the next Prepare
    // may then reuse it.
    void release() override;
    const char* getName() const override { return "Completion Task"; }

    // Before a step: the scene's task manager, one reference, no
    // continuation, not done.
    void Prepare(PxScene& scene);
    bool IsDone() const { return m_Done.load(std::memory_order_acquire) != 0; }
    PxScene* GetScene() const { return m_Scene; }

private:
    std::atomic<uint8_t> m_Done{0};
    PxScene* m_Scene = nullptr;
};

NovodexAllocator& GetNovodexAllocator();
ErrorStream& GetErrorStream();
PhysxJobDispatcher& GetPhysxJobDispatcher();
CompletionTask& GetSceneCompletionTask();
CompletionTask& GetClothCompletionTask();

// The waiting thread runs queued engine jobs (kit tasks among them) until
// the task is done; it never blocks on a system primitive.
void WaitForCompletionTask(const CompletionTask& task);
