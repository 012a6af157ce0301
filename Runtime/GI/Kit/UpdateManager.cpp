/*
 * Carries changes from callers to a solving worker thread through a ring buffer of records, and
 * brings finished results back to the callers' outputs. Enqueue calls place records with
 * ReserveCommand and CommitCommand; WorkerMain runs them in order through ExecuteQueued and then
 * solves if Update asked for it. m_Mutex guards the ring positions, the pending updates and the
 * quit flag, while m_ResultsLock guards the published results. When the worker is not running,
 * Update solves on the calling thread instead.
 */
#include "Runtime/GI/Kit/UpdateManager.h"

#include <cstring>

#include "Runtime/GI/Kit/GeoMemory.h"

namespace Enlighten
{
namespace
{
// Tells ExecuteQueued how to treat the bytes after the header: a Command object to run, filler to
// skip, or an environment with its texels.
enum RecordKind : uint32_t
{
    kRecordCommand = 0,
    kRecordPadding = 1,
    kRecordEnvironment = 2,
};

// Precedes every record in the ring. The size is what moves the read position on, so it must be
// right for padding too.
struct RecordHeader
{
    uint32_t size; // the whole record, header included, a multiple of 16
    uint32_t kind;
    uint32_t reserved[2];
};
static_assert(sizeof(RecordHeader) == 16, "records start 16-byte aligned");

// Fixed part of an environment record; the texels follow it directly in the ring.
struct EnvironmentRecord
{
    GeoGuid guid;
    int32_t resolution;
    int32_t reserved[3];
};

constexpr uint32_t kMaxEnvironmentResolution = 32;

// Rounds up to the next multiple of 16, so 36 becomes 48 and 48 stays 48. This keeps every record
// start aligned.
uint32_t RoundUp16(uint64_t size)
{
    return uint32_t((size + 15) & ~uint64_t(15));
}

// Commands of the queued operations without a class of their own.
class AddSystemCommand final : public Command
{
public:
    // Only the pointer is queued, so the system must stay alive until the worker has run the
    // command.
    explicit AddSystemCommand(CpuSystem* system) : m_System(system) {}
    void Execute(MultithreadCpuWorker* worker) const override { worker->AddSystem(m_System); }

private:
    CpuSystem* m_System;
};

class AddProbeSetCommand final : public Command
{
public:
    explicit AddProbeSetCommand(BaseProbeSet* probeSet) : m_ProbeSet(probeSet) {}
    void Execute(MultithreadCpuWorker* worker) const override { worker->AddProbeSet(m_ProbeSet); }

private:
    BaseProbeSet* m_ProbeSet;
};

// Serves all operations that take just a GUID, by holding the worker's member function to call.
// The GUID is stored by value, so the caller's need not outlive the call.
class GuidCommand final : public Command
{
public:
    typedef void (MultithreadCpuWorker::*Function)(const GeoGuid&);
    GuidCommand(Function function, const GeoGuid& guid) : m_Function(function), m_Guid(guid) {}
    void Execute(MultithreadCpuWorker* worker) const override { (worker->*m_Function)(m_Guid); }

private:
    Function m_Function;
    GeoGuid m_Guid;
};

class UpdateCounterCommand final : public Command
{
public:
    explicit UpdateCounterCommand(int32_t counter) : m_Counter(counter) {}
    void Execute(MultithreadCpuWorker* worker) const override { worker->SetUpdateCounterForAll(m_Counter); }

private:
    int32_t m_Counter;
};

class MarkAllCommand final : public Command
{
public:
    void Execute(MultithreadCpuWorker* worker) const override { worker->MarkAllForUpdate(); }
};
} // namespace

// The last parameter is never read; its type alone picks the overload, so templated code can look
// up systems and probe sets in the same way.
BaseSystem* FindCommandTarget(MultithreadCpuWorker* worker, const GeoGuid& guid, BaseSystem*)
{
    return worker->FindSystem(guid);
}

BaseProbeSet* FindCommandTarget(MultithreadCpuWorker* worker, const GeoGuid& guid, BaseProbeSet*)
{
    return worker->FindProbeSet(guid);
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties, void*)
    : m_Properties(properties), m_ThreadGroup(properties.m_ThreadGroup)
{
    // The worker needs the lock before its thread starts, because Solve dereferences it.
    m_Worker.m_ResultsLock = &m_ResultsLock;
    m_Buffer = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(kCommandBufferSize, 16, "commandBuffer 16"));
    m_Thread.SetName("GIKitWorker");
    // Without a buffer no thread is started, as there would be nowhere to put records.
    if (m_Buffer != nullptr)
        m_WorkerRunning = m_Thread.Run(&MultithreadCpuUpdateManager::WorkerThreadEntry, this);
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    // The thread must end first: it still runs queued records from m_Buffer while it quits, and it
    // uses the systems that ReleaseAll gives up.
    StopWorker();
    ReleaseWorkers();
    m_Worker.ReleaseAll();
    GEO_ALIGNED_FREE(m_Buffer, "commandBuffer");
    m_Buffer = nullptr;
}

void MultithreadCpuUpdateManager::Release()
{
    // The object lives in memory from the aligned allocator, so it is destroyed by hand and then
    // freed. Nothing may touch the manager after this call.
    this->~MultithreadCpuUpdateManager();
    GEO_ALIGNED_FREE(this, "MultithreadCpuUpdateManager this");
}

CpuSystem* MultithreadCpuUpdateManager::CreateCpuSystem(const SystemCreateInfo& info)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(CpuSystem), 8, "CpuSystem");
    return memory == nullptr ? nullptr : new (memory) CpuSystem(info);
}

CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                                        const void* visibility, int32_t flags)
{
    if (core == nullptr || workspace == nullptr)
        return nullptr;
    SystemCreateInfo info;
    info.m_RadSystemCore = core;
    info.m_InputWorkspace = workspace;
    info.m_VisibilityData = visibility;
    info.m_Flags = flags;
    CpuSystem* system = CreateCpuSystem(info);
    if (system == nullptr)
        return nullptr;
    // A system that fails to initialise is released here, so the caller gets either a usable
    // system or null and has nothing to clean up.
    if (!system->Initialise())
    {
        system->Release();
        return nullptr;
    }
    system->CreateOutputTextures(m_Properties.m_GpuTextureAllocator);
    return system;
}

BaseProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, void*, const Geo::v128* positions,
                                                            uint32_t positionCount, int32_t coefficientsPerChannel,
                                                            float* output, const GeoGuid& guid)
{
    // Only four coefficients per channel are accepted, which matches the 12 floats per probe that
    // the solver writes.
    if (core == nullptr || coefficientsPerChannel != 4)
        return nullptr;
    void* memory = GEO_ALIGNED_MALLOC(sizeof(BaseProbeSet), 8, "BaseProbeSet");
    if (memory == nullptr)
        return nullptr;
    BaseProbeSet* probeSet = new (memory) BaseProbeSet(core, positions, positionCount, output, guid);
    if (!probeSet->Initialise(positionCount))
    {
        probeSet->Release();
        return nullptr;
    }
    return probeSet;
}

bool MultithreadCpuUpdateManager::EnqueueAddSystem(CpuSystem* system)
{
    return system != nullptr && EnqueueOrExecute(AddSystemCommand(system));
}

bool MultithreadCpuUpdateManager::EnqueueRemoveSystem(const GeoGuid& guid)
{
    return EnqueueOrExecute(GuidCommand(&MultithreadCpuWorker::RemoveSystem, guid));
}

bool MultithreadCpuUpdateManager::EnqueueAddProbeSet(BaseProbeSet* probeSet)
{
    return probeSet != nullptr && EnqueueOrExecute(AddProbeSetCommand(probeSet));
}

bool MultithreadCpuUpdateManager::EnqueueRemoveProbeSet(const GeoGuid& guid)
{
    return EnqueueOrExecute(GuidCommand(&MultithreadCpuWorker::RemoveProbeSet, guid));
}

bool MultithreadCpuUpdateManager::EnqueueRemoveLight(const GeoGuid& guid)
{
    return EnqueueOrExecute(GuidCommand(&MultithreadCpuWorker::RemoveLight, guid));
}

bool MultithreadCpuUpdateManager::EnqueueSetUpdateCounterForAll(int32_t counter)
{
    return EnqueueOrExecute(UpdateCounterCommand(counter));
}

bool MultithreadCpuUpdateManager::EnqueueEnvironmentChanged(const GeoGuid& guid)
{
    return EnqueueOrExecute(GuidCommand(&MultithreadCpuWorker::EnvironmentChanged, guid));
}

bool MultithreadCpuUpdateManager::EnqueueMarkAllForUpdate()
{
    return EnqueueOrExecute(MarkAllCommand());
}

bool MultithreadCpuUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    return EnqueueOrExecute(WorkerFunctionParameterCommand<UpdateManagerWorkerProperties>(
        &MultithreadCpuWorker::SetWorkerProperties, properties));
}

bool MultithreadCpuUpdateManager::EnqueueSetEnvironment(const GeoGuid& guid, int32_t resolution, const Geo::v128* texels)
{
    if (texels == nullptr || resolution <= 0 || uint32_t(resolution) > kMaxEnvironmentResolution)
        return false;
    // Six square faces: resolution 32, the largest allowed, makes 32 x 32 x 6 = 6144 texels.
    const uint32_t texelBytes = uint32_t(resolution) * uint32_t(resolution) * 6 * sizeof(Geo::v128);
    ++m_CommandCount;
    if (!m_WorkerRunning)
    {
        m_Worker.SetEnvironment(guid, resolution, texels);
        return true;
    }
    // The texels travel inside the record: the caller may reuse its buffer at once.
    void* slot = ReserveCommand(uint32_t(sizeof(EnvironmentRecord)) + texelBytes);
    if (slot == nullptr)
        return false;
    RecordHeader* header = reinterpret_cast<RecordHeader*>(static_cast<uint8_t*>(slot) - sizeof(RecordHeader));
    // ReserveCommand has marked the record as a command. Changing the kind is possible because the
    // worker does not read past m_CommitPosition, which moves only in CommitCommand.
    header->kind = kRecordEnvironment;
    EnvironmentRecord record;
    record.guid = guid;
    record.resolution = resolution;
    std::memcpy(slot, &record, sizeof(record));
    std::memcpy(static_cast<uint8_t*>(slot) + sizeof(record), texels, texelBytes);
    CommitCommand();
    WakeWorker(1);
    return true;
}

// Returns room for size bytes after a header, waiting while the ring is too full, or null when
// there is no worker or the record can never fit. The lock is not held on return, so only one
// reservation may be open at a time: fill the slot and call CommitCommand before reserving again.
void* MultithreadCpuUpdateManager::ReserveCommand(uint32_t size)
{
    if (m_Buffer == nullptr || !m_WorkerRunning)
        return nullptr;
    const uint64_t need = RoundUp16(uint64_t(sizeof(RecordHeader)) + size);
    if (need > kCommandBufferSize)
        return nullptr;
    std::unique_lock<std::mutex> lock(m_Mutex);
    uint64_t padding = 0;
    for (;;)
    {
        // Positions only grow, and the remainder gives the place in the ring. A record must not
        // wrap: in a ring of 1024 bytes, 64 bytes at offset 992 would end at 1056, so 32 bytes of
        // padding are added and the record starts at offset 0. That needs 96 free bytes.
        const uint64_t offset = m_CommitPosition % kCommandBufferSize;
        padding = offset + need > kCommandBufferSize ? kCommandBufferSize - offset : 0;
        const uint64_t used = m_CommitPosition - m_ReadPosition;
        if (kCommandBufferSize - used >= padding + need)
            break;
        m_Progress.wait(lock);
    }
    if (padding != 0)
    {
        // Padding is complete as it stands, so it is committed at once, ahead of the record
        // itself.
        RecordHeader* pad = reinterpret_cast<RecordHeader*>(m_Buffer + m_CommitPosition % kCommandBufferSize);
        pad->size = uint32_t(padding);
        pad->kind = kRecordPadding;
        m_CommitPosition += padding;
        m_WorkerWake.notify_one();
    }
    m_ReserveStart = m_CommitPosition;
    m_ReservePosition = m_CommitPosition + need;
    RecordHeader* header = reinterpret_cast<RecordHeader*>(m_Buffer + m_ReserveStart % kCommandBufferSize);
    header->size = uint32_t(need);
    header->kind = kRecordCommand;
    return header + 1;
}

void MultithreadCpuUpdateManager::CommitCommand()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A commit without an open reservation changes nothing, and the position can never move back.
    if (m_ReservePosition > m_CommitPosition)
        m_CommitPosition = m_ReservePosition;
}

void MultithreadCpuUpdateManager::WakeWorker(int32_t count)
{
    if (count > 0)
        m_WorkerWake.notify_one();
}

// Expects the lock held and returns with it held, the ring then being empty. The lock is dropped
// while a record runs, so callers can go on queueing.
void MultithreadCpuUpdateManager::ExecuteQueued(std::unique_lock<std::mutex>& lock)
{
    while (m_ReadPosition != m_CommitPosition)
    {
        uint8_t* at = m_Buffer + m_ReadPosition % kCommandBufferSize;
        const RecordHeader header = *reinterpret_cast<const RecordHeader*>(at);
        lock.unlock();
        if (header.kind == kRecordCommand)
        {
            // The bytes are read as a Command, so a command's Command base must lie at the very
            // start of its object.
            const Command* command = reinterpret_cast<const Command*>(at + sizeof(RecordHeader));
            command->Execute(&m_Worker);
            // The object was built in the ring and is not freed, so its destructor is called by
            // hand.
            command->~Command();
        }
        else if (header.kind == kRecordEnvironment)
        {
            EnvironmentRecord record;
            std::memcpy(&record, at + sizeof(RecordHeader), sizeof(record));
            // The texel pointer leads into the ring and is valid only until m_ReadPosition moves
            // on.
            m_Worker.SetEnvironment(record.guid, record.resolution,
                                    reinterpret_cast<const Geo::v128*>(at + sizeof(RecordHeader) + sizeof(record)));
        }
        lock.lock();
        // Moved on only after the record has run. This keeps ReserveCommand from overwriting it in
        // the meantime, and lets FlushCommands promise that commands have been carried out, not
        // just picked up.
        m_ReadPosition += header.size;
        m_Progress.notify_all();
    }
}

void* MultithreadCpuUpdateManager::WorkerThreadEntry(void* manager)
{
    static_cast<MultithreadCpuUpdateManager*>(manager)->WorkerMain();
    return nullptr;
}

void MultithreadCpuUpdateManager::WorkerMain()
{
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->CreateThreads();
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        // The condition is checked under the lock before sleeping, so a notification sent while
        // the worker was busy is not lost.
        m_WorkerWake.wait(lock, [this] { return m_ReadPosition != m_CommitPosition || m_PendingUpdates > 0 || m_Quit; });
        // Commands run before the solve, so an update sees everything queued ahead of it. They
        // also run before quitting, while updates still pending then are dropped.
        ExecuteQueued(lock);
        if (m_Quit)
            break;
        if (m_PendingUpdates > 0)
        {
            // One solve serves every update asked for so far.
            m_PendingUpdates = 0;
            // The count was cleared before the solve, so an Update that arrives during it raises
            // the count again and leads to another solve.
            lock.unlock();
            m_Worker.Solve(m_ThreadGroup, m_Properties.m_Limiter);
            m_CompletedSolves.fetch_add(1, std::memory_order_release);
            lock.lock();
            m_Progress.notify_all();
        }
    }
    lock.unlock();
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->DestroyThreads();
}

// Copies finished results to the callers' outputs, on the thread that calls Update. A ready flag
// is cleared once its result is written, so nothing is copied twice.
void MultithreadCpuUpdateManager::PublishResults()
{
    std::lock_guard<std::mutex> lock(m_ResultsLock);
    for (CpuSystem* system : m_Worker.m_Systems)
    {
        if (system->m_PublishedReady)
        {
            system->WriteOutputs();
            system->m_PublishedReady = false;
        }
    }
    for (BaseProbeSet* probeSet : m_Worker.m_ProbeSets)
    {
        if (probeSet->m_PublishedReady && probeSet->m_Output != nullptr && !probeSet->m_Published.empty())
            std::memcpy(probeSet->m_Output, probeSet->m_Published.data(), probeSet->m_Published.size() * sizeof(float));
        probeSet->m_PublishedReady = false;
    }
    // Runs for every system, including those with nothing new, and only after all outputs have
    // been written.
    for (CpuSystem* system : m_Worker.m_Systems)
        system->OnOutputsWritten();
}

void MultithreadCpuUpdateManager::Update()
{
    if (m_WorkerRunning)
    {
        // Hands out what earlier solves finished, then asks for the next one. The results of this
        // request therefore arrive with a later Update at the earliest.
        PublishResults();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_PendingUpdates;
        }
        m_WorkerWake.notify_one();
        return;
    }
    // Without a worker the solve happens right here, and its results are written before the call
    // returns.
    m_Worker.Solve(nullptr, m_Properties.m_Limiter);
    m_CompletedSolves.fetch_add(1, std::memory_order_release);
    PublishResults();
}

void MultithreadCpuUpdateManager::FlushCommands()
{
    if (!m_WorkerRunning)
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The target is fixed at the start, so commands queued by others during the wait do not
    // prolong it.
    const uint64_t target = m_CommitPosition;
    m_Progress.wait(lock, [&] { return m_ReadPosition >= target; });
}

void MultithreadCpuUpdateManager::StopWorker()
{
    if (!m_WorkerRunning)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the lock so that the worker cannot miss it between checking its condition and
        // going to sleep. The flag is never cleared here, so IsStopRequested goes on answering
        // true.
        m_Quit = true;
    }
    m_WorkerWake.notify_one();
    m_Thread.WaitForExit();
    // From here on calls such as Update and EnqueueSetEnvironment work directly on the calling
    // thread. The thread has ended, so these fields need no lock.
    m_WorkerRunning = false;
    m_PendingUpdates = 0;
}

bool MultithreadCpuUpdateManager::IsStopRequested()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Quit;
}

void MultithreadCpuUpdateManager::ReleaseWorkers()
{
    // The group's threads belong to the worker thread while it runs.
    StopWorker();
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Release();
    // Cleared so that a second call, such as the one from the destructor, does not release the
    // group again.
    m_ThreadGroup = nullptr;
}

bool MultithreadCpuUpdateManager::IsWorkerSaturated() const
{
    if (!m_WorkerRunning)
        return false;
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(m_Mutex));
    // Counts the updates asked for since the worker last began a solve, so a high number means
    // that it is falling behind.
    return m_PendingUpdates >= kSaturationLimit;
}
} // namespace Enlighten
