#pragma once
// The kit's update manager and its worker.
//
// MultithreadCpuUpdateManager runs a worker thread of its own (started by
// the constructor). The main thread hands it changes as commands: small
// objects copied by value into a byte ring buffer (reserve, copy, commit,
// wake), which the worker executes in queue order between solves. Without
// a worker thread (after StopWorker) QueuesCommands answers false and every
// command runs at once on the caller's thread, as do updates.
//
// Update (main thread): first hands the last finished solve's outputs to
// the systems' textures and probe sets' outputs and calls every system's
// OnOutputsWritten, then asks the worker for one more solve. The worker
// solves every system and probe set whose update counter is not 0 (-1:
// every solve; a positive counter counts down) in three phases split by
// point ranges over the thread group. The worker is saturated while two
// requested updates have not started.
//
// The main thread and the worker meet only in the command buffer and in
// the hand-over of finished outputs (the results lock).
//
// Threads: everything here on the main thread unless said otherwise.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

#include "Runtime/GI/Kit/CpuSystem.h"
#include "Runtime/GI/Kit/GIKitData.h"
#include "Runtime/GI/Kit/KitArray.h"
#include "Runtime/GI/Kit/LightRecords.h"
#include "Runtime/GI/Kit/ThreadGroup.h"
#include "Runtime/Threads/Thread.h"

namespace Enlighten
{
class MultithreadCpuWorker;

struct UpdateManagerProperties
{
    IGpuTextureAllocator* m_GpuTextureAllocator = nullptr;
    int32_t m_IrradianceOutputFormat = 6;
    int32_t m_CubemapOutputFormat = 6;
    int32_t m_OutputFormatByteOrder = 1;
    int32_t m_SolveType = 1;
    int32_t m_MaxProbeSetCoefficients = 4;
    void* m_StatsProfile = nullptr;
    ILimiter* m_Limiter = nullptr;
    void* m_ThreadCreationCommand = nullptr;
    IThreadGroup* m_ThreadGroup = nullptr; // owned by the worker from construction
    int32_t m_WorkerThreadAffinity = -1;
    int32_t m_InputLightingPrecisionHint = 0;
    bool m_UseEntireProbeSetSolver = false;
};

// The solver's global knobs. The stand-in uses the two scales; the others
// are kept.
struct UpdateManagerWorkerProperties
{
    int32_t m_Revision = 1;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_TemporalCoherenceThreshold = 1.0f;
    float m_ProbeSolveFraction = 0.0625f;
    float m_EnvironmentScale = 1.0f;
    int32_t m_Reserved = 0;
    uint8_t m_Flags[4] = {0, 1, 1, 1};
    uint8_t m_Extra = 0;
};

// A command: executed on the worker thread in queue order (or at once).
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(MultithreadCpuWorker* worker) const = 0;
};

// Looks an object of the parameter command's kind up in the worker.
BaseSystem* FindCommandTarget(MultithreadCpuWorker* worker, const GeoGuid& guid, BaseSystem*);
BaseProbeSet* FindCommandTarget(MultithreadCpuWorker* worker, const GeoGuid& guid, BaseProbeSet*);

template<class Object, class Parameter>
class SetParameterCommand final : public Command
{
public:
    typedef void (Object::*Setter)(const Parameter&);
    SetParameterCommand(const GeoGuid& guid, const Parameter& value, Setter setter)
        : m_Guid(guid), m_Value(value), m_Setter(setter)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override
    {
        if (Object* object = FindCommandTarget(worker, m_Guid, static_cast<Object*>(nullptr)))
            (object->*m_Setter)(m_Value);
    }

private:
    GeoGuid m_Guid;
    Parameter m_Value;
    Setter m_Setter;
};

template<class Light>
class UpdateLightCommandGeneric final : public Command
{
public:
    UpdateLightCommandGeneric(const Light& light, const GeoGuid& guid, bool directional, bool flag, int32_t first,
                              int32_t second)
        : m_Light(light), m_Guid(guid), m_Directional(directional), m_Flag(flag), m_First(first), m_Second(second)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override;

private:
    Light m_Light;
    GeoGuid m_Guid;
    uint8_t m_Directional;
    uint8_t m_Flag;
    int32_t m_First;
    int32_t m_Second;
};

template<class Parameter>
class WorkerFunctionParameterCommand final : public Command
{
public:
    typedef void (MultithreadCpuWorker::*Function)(const Parameter&);
    WorkerFunctionParameterCommand(Function function, const Parameter& parameter)
        : m_Function(function), m_Parameter(parameter)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override { (worker->*m_Function)(m_Parameter); }

private:
    Function m_Function;
    Parameter m_Parameter;
};

// A system's input lighting copied into a buffer of
// CalcInputLightingBufferSize bytes (Debug.h) the caller made.
struct CopyInputLightingBufferInfo
{
    GeoGuid m_SystemGuid;
    void* m_Buffer = nullptr;
    uint32_t m_BufferSize = 0;
};

// The solver and the tables it works on. Its operations run on the worker
// thread (or the caller's without one); ExecuteTaskStep also on the thread
// group's threads during a phase.
class MultithreadCpuWorker
{
public:
    void AddSystem(CpuSystem* system);
    void RemoveSystem(const GeoGuid& guid);
    void AddProbeSet(BaseProbeSet* probeSet);
    void RemoveProbeSet(const GeoGuid& guid);
    // light: a record whose first word is its type code (LightRecords.h).
    void UpdateLight(const GeoGuid& guid, const void* light, int32_t first, int32_t second, bool directional, bool flag);
    void RemoveLight(const GeoGuid& guid);
    void SetUpdateCounterForAll(int32_t counter);
    void MarkAllForUpdate();
    void SetEnvironment(const GeoGuid& guid, int32_t resolution, const Geo::v128* texels);
    // Without data: the environment becomes black; its users update.
    void EnvironmentChanged(const GeoGuid& guid);
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void CopyInputLightingBuffer(const CopyInputLightingBufferInfo& info);

    CpuSystem* FindSystem(const GeoGuid& guid) const;
    BaseProbeSet* FindProbeSet(const GeoGuid& guid) const;
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetLightCount() const { return m_Lights.size(); }
    const UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_Properties; }

    // One solve of everything due, phases over the group (null: on this thread).
    void Solve(IThreadGroup* group, ILimiter* limiter);
    bool RunTaskStep(int32_t threadIndex);

private:
    friend class MultithreadCpuUpdateManager;

    struct LightEntry
    {
        GeoGuid guid;
        int32_t type;
        Geo::v128 position;
        Geo::v128 direction;
        Geo::v128 colour;
        float range;
        float cosOuter;
        float cosInner;
        float falloff[16];
    };
    struct EnvironmentEntry
    {
        GeoGuid guid;
        float mean[3];
    };
    struct WorkItem
    {
        void* object;
        uint32_t first;
        uint32_t count;
    };
    enum Phase
    {
        kPhaseInputLighting,
        kPhaseSolvers,
        kPhaseProbes,
    };

    void RunPhase(Phase phase, IThreadGroup* group, ILimiter* limiter, const char* label);
    void RunWorkItem(const WorkItem& item);
    void LightPoints(BaseSystem& system, uint32_t first, uint32_t count) const;
    void SolveTexels(BaseSystem& system, uint32_t first, uint32_t count) const;
    void SolveProbes(BaseProbeSet& probeSet, uint32_t first, uint32_t count) const;
    static bool LightArrival(const LightEntry& light, const Geo::v128& position, float l[3], float& factor);
    void LightAt(const Geo::v128& position, const Geo::v128* normal, float colour[3], float direction[4]) const;
    const EnvironmentEntry* FindEnvironment(const GeoGuid& guid) const;
    void MarkEnvironmentUsers(const GeoGuid& guid);
    void ReleaseAll();

    std::mutex* m_ResultsLock = nullptr; // the manager's
    KitArray<CpuSystem*> m_Systems;      // sorted by GUID
    KitArray<BaseProbeSet*> m_ProbeSets; // sorted by GUID
    KitArray<LightEntry> m_Lights;
    KitArray<EnvironmentEntry> m_Environments;
    UpdateManagerWorkerProperties m_Properties;

    Phase m_Phase = kPhaseInputLighting;
    KitArray<WorkItem> m_WorkItems;
    std::atomic<uint32_t> m_NextWorkItem{0};
    KitArray<TaskProcessor> m_Tasks;
};

class MultithreadCpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties, void* reserved = nullptr);
    // The first operation: destroys the manager and frees it through the kit.
    virtual void Release();
    virtual ~MultithreadCpuUpdateManager();

    // ---- Objects ----
    // A system of the data (null when the data do not fit together or an
    // allocation fails), through the factory, with its output textures.
    CpuSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace, const void* visibility,
                              int32_t flags);
    // A probe set writing coefficientsPerChannel (4) coefficients per
    // channel and probe at output; null when the data do not fit.
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, void* reserved, const Geo::v128* positions,
                                   uint32_t positionCount, int32_t coefficientsPerChannel, float* output,
                                   const GeoGuid& guid);

    // ---- Queued operations (executed at once without a worker thread) ----
    bool EnqueueAddSystem(CpuSystem* system);
    bool EnqueueRemoveSystem(const GeoGuid& guid);
    bool EnqueueAddProbeSet(BaseProbeSet* probeSet);
    bool EnqueueRemoveProbeSet(const GeoGuid& guid);
    bool EnqueueRemoveLight(const GeoGuid& guid);
    bool EnqueueSetUpdateCounterForAll(int32_t counter);
    bool EnqueueSetEnvironment(const GeoGuid& guid, int32_t resolution, const Geo::v128* texels);
    bool EnqueueEnvironmentChanged(const GeoGuid& guid);
    bool EnqueueMarkAllForUpdate();
    bool EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties);

    // ---- The command buffer ----
    bool QueuesCommands() const { return m_WorkerRunning; }
    // Space for a command of the size (16-byte aligned), or null when the
    // command can never fit. Waits while the buffer is full.
    void* ReserveCommand(uint32_t size);
    void CommitCommand();
    void WakeWorker(int32_t count);
    // Copies the command into the buffer and wakes the worker; false
    // without a worker thread.
    template<class C> bool EnqueueCommand(const C& command);
    // EnqueueCommand, or the command at once without a worker thread.
    template<class C> bool EnqueueOrExecute(const C& command);
    MultithreadCpuWorker* GetWorker() { return &m_Worker; }

    // ---- Running ----
    void Update();
    // Waits until every command queued so far was executed.
    void FlushCommands();
    // Executes what is queued, ends the worker thread (its group's threads
    // first) and joins it; commands then run at once.
    void StopWorker();
    // True once StopWorker has asked the worker thread to end.
    bool IsStopRequested();
    // Releases the thread group (the destructor does it otherwise).
    void ReleaseWorkers();
    bool IsWorkerSaturated() const;
    // Commands queued or executed at once since construction.
    uint32_t GetCommandCount() const { return m_CommandCount; }
    // Solves finished since construction.
    uint32_t GetCompletedSolveCount() const { return m_CompletedSolves.load(std::memory_order_acquire); }

    static constexpr uint32_t kCommandBufferSize = 64 * 1024;
    static constexpr int32_t kSaturationLimit = 2;

protected:
    // The factory slot: the system object the manager makes.
    virtual CpuSystem* CreateCpuSystem(const SystemCreateInfo& info);

private:
    static void* WorkerThreadEntry(void* manager);
    void WorkerMain();
    void PublishResults();
    // Executes committed records up to the write position (lock held, released around each).
    void ExecuteQueued(std::unique_lock<std::mutex>& lock);

    UpdateManagerProperties m_Properties;
    MultithreadCpuWorker m_Worker;
    IThreadGroup* m_ThreadGroup = nullptr;
    std::mutex m_ResultsLock;

    // The command ring. Positions count bytes since construction.
    uint8_t* m_Buffer = nullptr;
    uint64_t m_ReadPosition = 0;
    uint64_t m_CommitPosition = 0;
    uint64_t m_ReservePosition = 0; // where the reservation in progress ends
    uint64_t m_ReserveStart = 0;
    int32_t m_PendingUpdates = 0;
    bool m_Quit = false;
    std::mutex m_Mutex;
    std::condition_variable m_WorkerWake;
    std::condition_variable m_Progress;

    Thread m_Thread;
    bool m_WorkerRunning = false;
    uint32_t m_CommandCount = 0;
    std::atomic<uint32_t> m_CompletedSolves{0};
};

template<class C>
bool MultithreadCpuUpdateManager::EnqueueCommand(const C& command)
{
    static_assert(std::is_base_of_v<Command, C>, "commands derive Command");
    if (!m_WorkerRunning)
        return false;
    void* slot = ReserveCommand(uint32_t(sizeof(C)));
    if (slot == nullptr)
        return false;
    ++m_CommandCount;
    new (slot) C(command);
    CommitCommand();
    WakeWorker(1);
    return true;
}

template<class C>
bool MultithreadCpuUpdateManager::EnqueueOrExecute(const C& command)
{
    if (QueuesCommands())
        return EnqueueCommand(command);
    ++m_CommandCount;
    command.Execute(&m_Worker);
    return true;
}

template<class Light>
void UpdateLightCommandGeneric<Light>::Execute(MultithreadCpuWorker* worker) const
{
    worker->UpdateLight(m_Guid, &m_Light, m_First, m_Second, m_Directional != 0, m_Flag != 0);
}
} // namespace Enlighten
