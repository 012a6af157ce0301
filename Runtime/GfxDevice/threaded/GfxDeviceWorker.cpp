#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorkerCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
std::atomic<uint32_t> s_LastGfxCommand{0};

// A streamed block larger than this is taken for a broken stream rather
// than allocated.
const uint64_t kMaxStreamedBlock = uint64_t(1) << 30;

// As many commands as one call of RunCommands will run: a run of state sets
// ends by itself where the published bytes or the state sets end.
const uint32_t kGfxRunAll = 0xFFFFFFFFu;

// Filled once, before the first worker runs a command (every worker's
// constructor asks), so the interpreter reads it without a guard.
GfxCommandHandler s_GfxCommandHandlers[kGfxCommandCount];

struct GfxCommandTable
{
    GfxCommandTable()
    {
        RegisterGfxStateCommands(s_GfxCommandHandlers);
        RegisterGfxResourceCommands(s_GfxCommandHandlers);
        RegisterGfxFrameCommands(s_GfxCommandHandlers);
        RegisterGfxDisplayListCommands(s_GfxCommandHandlers);
    }
};

void FillGfxCommandTable()
{
    static const GfxCommandTable table;
    (void)table;
}

#ifndef NDEBUG
// Commands the worker runs while it has lent the device to another thread:
// they do not touch the device.
bool RunsWithoutDevice(uint32_t id)
{
    return id == kGfxCmd_ReleaseThreadOwnership || id == kGfxCmd_Quit || id == kGfxCmd_InsertCPUFence ||
           id == kGfxCmd_PostFrameStats;
}
#endif
}

GfxDeviceWorker* CreateGfxDeviceWorker(int32_t capacity, ThreadedStreamBuffer* mainStream)
{
    return TAVIX_NEW(GfxDeviceWorker, kMemGfxThread)(capacity, mainStream);
}

GfxDeviceWorker::GfxDeviceWorker(int32_t capacity, ThreadedStreamBuffer* mainStream)
    : m_Scratch(kMemDynamicArray), m_CurrentStream(mainStream), m_MainStream(mainStream),
      m_Capacity(capacity > 0 ? capacity : 0)
{
    if (m_Capacity > 0)
    {
        m_DisplayListStreams = static_cast<ThreadedStreamBuffer*>(
            TAVIX_MALLOC_ALIGNED(kMemGfxThread, sizeof(ThreadedStreamBuffer) * size_t(m_Capacity), 64));
        for (int32_t i = 0; i < m_Capacity; ++i)
            new (&m_DisplayListStreams[i]) ThreadedStreamBuffer();
        m_DisplayListStack = static_cast<ThreadedDisplayList**>(
            TAVIX_MALLOC(kMemGfxThread, sizeof(ThreadedDisplayList*) * size_t(m_Capacity)));
        for (int32_t i = 0; i < m_Capacity; ++i)
            m_DisplayListStack[i] = nullptr;
    }
    FillGfxCommandTable();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        // The client sent Quit and waited for it: the loop has ended.
        m_Thread->WaitForExit(true);
        TAVIX_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
        if (m_CreatedRealDevice && m_RealDevice != nullptr)
            m_RealDevice->AcquireThreadOwnership();
    }
    if (m_CreatedRealDevice)
    {
        SetRealGfxDeviceThreadOwnership();
        DestroyRealGfxDevice();
    }
    m_RealDevice = nullptr;
    // A stream that broke off inside called lists left them pushed: their
    // references go with the streams.
    while (m_DisplayListDepth > 0)
        PopDisplayList();
    for (int32_t i = 0; i < m_Capacity; ++i)
        m_DisplayListStreams[i].~ThreadedStreamBuffer();
    if (m_DisplayListStreams != nullptr)
        TAVIX_FREE(kMemGfxThread, m_DisplayListStreams);
    if (m_DisplayListStack != nullptr)
        TAVIX_FREE(kMemGfxThread, m_DisplayListStack);
    m_Scratch.clear_dealloc();
}

uint32_t GfxDeviceWorker::GetLastCommand()
{
    return s_LastGfxCommand.load(std::memory_order_relaxed);
}

void GfxDeviceWorker::OnUnhandledCommand(uint32_t lastCommand, uint32_t id, ThreadedStreamBuffer&)
{
    char message[96];
    std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", int32_t(id),
                  int32_t(lastCommand));
    ErrorString(message);
}

__attribute__((always_inline)) inline uint32_t GfxDeviceWorker::RunStateSetsInPlace(ThreadedStreamBuffer& stream,
                                                                                 uint32_t count)
{
    // One look at the stream for the whole run: its published bytes end at
    // the fast limit, and nothing a state set does moves them, so the read
    // position stays in a register from one command to the next.
    const char* const base = stream.GetReadBase();
    uint32_t limit = stream.GetReadFastLimit();
    uint32_t position = stream.GetReadPosition();
    // A limit the reader has reached is looked at again: the writer may
    // have published more since (the run itself then reads without looking).
    if (limit < position || limit - position < 16u)
        limit = stream.RefreshReadFastLimit();
    // Where the next batch of read space is due back (ReleaseReadBatch's
    // rule, counted from here).
    uint32_t releaseAt = ReleasePoint(stream, position);
    GfxThreadableDevice* const device = m_RealDevice;
    uint32_t ran = 0;
    uint32_t lastId = 0;
    while (ran < count)
    {
        if (limit < position || limit - position < 4u)
            break;
        uint32_t id;
        std::memcpy(&id, base + position, 4);
        if (id < kGfxCmd_SetBlendState || id > kGfxCmd_SetRasterState)
            break;
        // The identifier, then the pointer at the next multiple of 8 (and
        // the stencil reference after it): where the field reads would find them.
        const uint32_t at = (position + 4u + 7u) & ~7u;
        const uint32_t end = at + (id == kGfxCmd_SetStencilState ? 12u : 8u);
        if (end > limit)
            break;
        uint64_t bits;
        std::memcpy(&bits, base + at, 8);
        position = end;
#ifndef NDEBUG
        if (!m_OwnsDevice)
            ErrorString("GfxDeviceWorker: a state command reached the render thread while the device is lent out");
#endif
        switch (id)
        {
        case kGfxCmd_SetBlendState:
        {
            const ClientDeviceBlendState* state = GfxCmdPointer<const ClientDeviceBlendState*>(bits);
            device->SetBlendState(state != nullptr ? state->realState : nullptr);
            break;
        }
        case kGfxCmd_SetDepthState:
        {
            const ClientDeviceDepthState* state = GfxCmdPointer<const ClientDeviceDepthState*>(bits);
            device->SetDepthState(state != nullptr ? state->realState : nullptr);
            break;
        }
        case kGfxCmd_SetStencilState:
        {
            const ClientDeviceStencilState* state = GfxCmdPointer<const ClientDeviceStencilState*>(bits);
            int32_t stencilRef;
            std::memcpy(&stencilRef, base + at + 8, 4);
            device->SetStencilState(state != nullptr ? state->realState : nullptr, stencilRef);
            break;
        }
        default:
        {
            const ClientDeviceRasterState* state = GfxCmdPointer<const ClientDeviceRasterState*>(bits);
            device->SetRasterState(state != nullptr ? state->realState : nullptr);
            break;
        }
        }
        ++ran;
        lastId = id;
        if (position >= releaseAt)
        {
            stream.CommitReadPosition(position);
            stream.ReadReleaseData();
            releaseAt = ReleasePoint(stream, position);
        }
    }
    if (ran != 0)
    {
        stream.CommitReadPosition(position);
        s_LastGfxCommand.store(lastId, std::memory_order_relaxed);
    }
    return ran;
}

uint32_t GfxDeviceWorker::ReleasePoint(const ThreadedStreamBuffer& stream, uint32_t position)
{
    if (stream.GetMode() != ThreadedStreamBuffer::kModeThreaded)
        return 0xFFFFFFFFu;
    const uint32_t batch = stream.GetBufferSize() / 32;
    const uint32_t unreleased = stream.GetUnreleasedReadBytes();
    return position + (unreleased < batch ? batch - unreleased : 0u);
}

void GfxDeviceWorker::ReleaseReadBatch(ThreadedStreamBuffer& stream)
{
    // What the command used in place has been used. Releasing costs a full
    // barrier, so the ring's space goes back in batches of a thirty-second
    // of it (data blocks, streamed pieces and fences release at once): a
    // writer waiting for space then always finds it once this side has
    // read everything submitted.
    if (stream.GetMode() == ThreadedStreamBuffer::kModeThreaded &&
        stream.GetUnreleasedReadBytes() >= stream.GetBufferSize() / 32)
        stream.ReadReleaseData();
}

void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    if (RunStateSetsInPlace(stream, 1) == 0)
        RunCommandFields(stream);
}

uint32_t GfxDeviceWorker::RunCommands(ThreadedStreamBuffer& stream, uint32_t count)
{
    if (count == 0)
        return 0;
    const uint32_t ran = RunStateSetsInPlace(stream, count);
    if (ran != 0)
        return ran;
    RunCommandFields(stream);
    return 1;
}

__attribute__((noinline)) void GfxDeviceWorker::RunCommandFields(ThreadedStreamBuffer& stream)
{
    GfxCommandReader in(stream);
    const uint32_t id = in.U32();
    if (in.IsBroken())
    {
        Stop();
        return;
    }
#ifndef NDEBUG
    const uint32_t checked = id - kGfxCmd_First;
    if (checked < kGfxCommandCount && s_GfxCommandHandlers[checked] != nullptr && !m_OwnsDevice &&
        !RunsWithoutDevice(id))
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "GfxDeviceWorker: command %u reached the render thread while the device is lent out", id);
        ErrorString(message);
    }
#endif
    // The per-draw state sets are most of a frame's commands: they run
    // here, read and called in place, before the table is consulted.
    switch (id)
    {
    case kGfxCmd_SetBlendState:
    {
        const ClientDeviceBlendState* state = in.Ptr<const ClientDeviceBlendState*>();
        if (!in.IsBroken())
            m_RealDevice->SetBlendState(state != nullptr ? state->realState : nullptr);
        break;
    }
    case kGfxCmd_SetDepthState:
    {
        const ClientDeviceDepthState* state = in.Ptr<const ClientDeviceDepthState*>();
        if (!in.IsBroken())
            m_RealDevice->SetDepthState(state != nullptr ? state->realState : nullptr);
        break;
    }
    case kGfxCmd_SetStencilState:
    {
        const ClientDeviceStencilState* state = in.Ptr<const ClientDeviceStencilState*>();
        const int32_t stencilRef = in.I32();
        if (!in.IsBroken())
            m_RealDevice->SetStencilState(state != nullptr ? state->realState : nullptr, stencilRef);
        break;
    }
    case kGfxCmd_SetRasterState:
    {
        const ClientDeviceRasterState* state = in.Ptr<const ClientDeviceRasterState*>();
        if (!in.IsBroken())
            m_RealDevice->SetRasterState(state != nullptr ? state->realState : nullptr);
        break;
    }
    default:
    {
        const uint32_t index = id - kGfxCmd_First;
        const GfxCommandHandler handler = index < kGfxCommandCount ? s_GfxCommandHandlers[index] : nullptr;
        if (handler == nullptr)
            OnUnhandledCommand(s_LastGfxCommand.load(std::memory_order_relaxed), id, stream);
        else
            handler(*this, in);
        break;
    }
    }
    s_LastGfxCommand.store(id, std::memory_order_relaxed);
    if (in.IsBroken())
    {
        Stop();
        return;
    }
    ReleaseReadBatch(stream);
}

const void* GfxDeviceWorker::ReadLargeData(GfxCommandReader& in, uint64_t size, bool byPointer)
{
    if (byPointer)
    {
        const void* data = in.Ptr<const void*>();
        in.Release();
        return data;
    }
    ThreadedStreamBuffer& stream = in.GetStream();
    if (IsStreamedGfxDataBlock(size, stream.GetMaxChunkSize(), m_DisplayListDepth >= 1))
    {
        if (size > kMaxStreamedBlock)
        {
            ErrorString("GfxDeviceWorker: a streamed block is larger than any the client sends; the stream is broken");
            in.MarkBroken();
            return nullptr;
        }
        m_Scratch.resize_uninitialized(size_t(size));
        if (!in.Streamed(m_Scratch.data(), uint32_t(size)))
            return nullptr;
        return m_Scratch.data();
    }
    if (size > 0xFFFFFFFFu)
    {
        in.MarkBroken();
        return nullptr;
    }
    in.Release();
    return in.Bytes(uint32_t(size));
}

// --- Display lists ----------------------------------------------------------------------

bool GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    if (m_DisplayListDepth >= m_Capacity)
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "GfxDeviceWorker: display lists nested deeper than %d; the inner list is skipped", m_Capacity);
        ErrorString(message);
        return false;
    }
    ThreadedStreamBuffer& stream = m_DisplayListStreams[m_DisplayListDepth];
    stream.CreateReadOnly(list->GetData(), list->GetSize());
    m_DisplayListStack[m_DisplayListDepth] = list;
    ++m_DisplayListDepth;
    m_CurrentStream = &stream;
    return true;
}

void GfxDeviceWorker::PopDisplayList()
{
    if (m_DisplayListDepth <= 0)
    {
        ErrorString("GfxDeviceWorker: a display list ends where none was called");
        return;
    }
    --m_DisplayListDepth;
    ThreadedDisplayList* list = m_DisplayListStack[m_DisplayListDepth];
    m_DisplayListStack[m_DisplayListDepth] = nullptr;
    m_DisplayListStreams[m_DisplayListDepth].CreateReadOnly(nullptr, 0);
    m_CurrentStream = m_DisplayListDepth == 0 ? m_MainStream : &m_DisplayListStreams[m_DisplayListDepth - 1];
    if (list != nullptr)
        list->Release();
}

void GfxDeviceWorker::CallDisplayList(ThreadedDisplayList* list)
{
    if (list == nullptr)
        return;
    list->AddRef();
    const int32_t outer = m_DisplayListDepth;
    if (!PushDisplayList(list))
    {
        list->Release();
        return;
    }
    while (m_DisplayListDepth > outer && !HasQuit())
        RunCommands(*m_CurrentStream, kGfxRunAll);
    // A list that broke off leaves its streams: drop them and their references.
    while (m_DisplayListDepth > outer)
        PopDisplayList();
}

// --- Blocking points ----------------------------------------------------------------

void GfxDeviceWorker::WaitForReply()
{
    if (HasQuit())
    {
        m_ReplySemaphore.TryWait();
        return;
    }
    m_ReplySemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitForPresent(int32_t)
{
    if (HasQuit())
    {
        m_PresentSemaphore.TryWait();
        return;
    }
    m_PresentSemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (int32_t(fence - m_CompletedFence.load(std::memory_order_acquire)) > 0)
    {
        if (HasQuit())
            return;
        m_FenceSemaphore.WaitForSignal();
    }
}

void GfxDeviceWorker::CompleteFence()
{
    m_CompletedFence.fetch_add(1, std::memory_order_acq_rel);
    m_FenceSemaphore.Signal();
}

void GfxDeviceWorker::GetStats(GfxDeviceStats& out)
{
    Mutex::AutoLock lock(m_StatsMutex);
    out = m_Stats;
}

void GfxDeviceWorker::SnapshotStats()
{
    Mutex::AutoLock lock(m_StatsMutex);
    m_Stats = m_RealDevice->GetFrameStats();
}

void GfxDeviceWorker::SetQuit()
{
    m_Quit.store(1, std::memory_order_release);
}

void GfxDeviceWorker::Stop()
{
    if (HasQuit())
        return;
    ErrorString("GfxDeviceWorker: the command stream is out of step; the render thread stops reading it");
    SetQuit();
    // The client may be writing on: its next wait for ring space would
    // otherwise never end.
    if (m_MainStream != nullptr && m_MainStream->GetMode() == ThreadedStreamBuffer::kModeThreaded)
        m_MainStream->CloseReading();
    m_ReplySemaphore.Signal();
    m_PresentSemaphore.Signal();
    m_FenceSemaphore.Signal();
}

// --- Thread ----------------------------------------------------------------------

void GfxDeviceWorker::Run()
{
    while (!HasQuit())
        RunCommands(*m_CurrentStream, kGfxRunAll);
}

GfxDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool threaded, int32_t)
{
    GfxDevice* device = CreateRealGfxDevice(renderer);
    if (device == nullptr)
        return nullptr;
    m_RealDevice = static_cast<GfxThreadableDevice*>(device);
    m_CreatedRealDevice = true;
    SetRealGfxDevice(device);
    m_OwnsDevice = true;
    if (!threaded)
        return device;

    m_Thread = TAVIX_NEW(Thread, kMemGfxThread)();
    m_Thread->SetName("TavixGfxDeviceWorker");
    device->ReleaseThreadOwnership();
    m_OwnsDevice = false;
    if (!m_Thread->Run(ThreadEntry, this, 0, GetThreadProcessor()))
    {
        ErrorString("GfxDeviceWorker: the render thread could not be started");
        TAVIX_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
        device->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        DestroyRealGfxDevice();
        m_RealDevice = nullptr;
        m_CreatedRealDevice = false;
        return nullptr;
    }
    m_Thread->SetPriority(GetThreadPriority());
    return device;
}

void* GfxDeviceWorker::ThreadEntry(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    worker->m_OwnsDevice = true;
    worker->m_RealDevice->FinishThreadedCreation(true);
    worker->Run();
    // The destructor destroys the device on its own thread: hand the
    // context back (unless the client holds it already).
    if (worker->m_OwnsDevice)
    {
        worker->m_RealDevice->ReleaseThreadOwnership();
        worker->m_OwnsDevice = false;
    }
    return nullptr;
}
