#include "Runtime/Files/AsyncReadManager.h"

#include <sched.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/MachTime.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

namespace
{
AsyncReadManager* g_AsyncReadManager = nullptr;

// Going to sleep and being woken costs both threads system calls and a trip
// through the scheduler, longer than reading a cached 64 KiB block. So a
// waiter (and the idle worker) first watches for up to 30 microseconds:
// reads that follow each other closely then pass without sleeping. Between
// looks it offers the processor to any thread ready to run, so that on a
// busy machine the watching does not keep the other side from running.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

template<class Ready>
bool SpinUntil(Ready&& ready)
{
    const uint64_t end = GetMonotonicNanoseconds() + 30000;
    for (;;)
    {
        for (int i = 0; i < 32; ++i)
        {
            if (ready())
                return true;
            CpuRelax();
        }
        if (GetMonotonicNanoseconds() >= end)
            return false;
        sched_yield();
    }
}
}

void CreateAsyncReadManager()
{
    if (g_AsyncReadManager == nullptr)
        g_AsyncReadManager = TAVIX_NEW(AsyncReadManager, kMemFile)();
}

void DestroyAsyncReadManager()
{
    TAVIX_DELETE(g_AsyncReadManager, kMemFile);
    g_AsyncReadManager = nullptr;
}

AsyncReadManager* GetAsyncReadManager() { return g_AsyncReadManager; }
void AsyncReadRequest(AsyncReadCommand& command) { g_AsyncReadManager->Request(command); }
void AsyncReadWaitDone(AsyncReadCommand& command) { g_AsyncReadManager->WaitDone(command); }
void AsyncReadCloseCachedFile(const char* path) { g_AsyncReadManager->CloseCachedFile(path); }

AsyncReadManager::AsyncReadManager() : m_UseCounter(0)
{
    m_Pending.reserve(16);
    m_Working.reserve(16);
    for (uint32_t& stamp : m_Stamps)
        stamp = 0;
    m_Thread.SetName("AsyncReadManager");
    m_Thread.Run(WorkerEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    m_Thread.SignalQuit();
    m_WakeUp.Signal();
    m_Thread.WaitForExit();
    for (int slot = 0; slot < kCachedFileCount; ++slot)
        CloseSlot(slot);
}

void AsyncReadManager::Request(AsyncReadCommand& command)
{
    command.state.store(kAsyncReadQueued, std::memory_order_relaxed);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Pending.push_back(&command);
    }
    m_WakeUp.Signal();
}

void AsyncReadManager::WaitDone(AsyncReadCommand& command)
{
    if (SpinUntil([&] { return command.state.load(std::memory_order_acquire) != kAsyncReadQueued; }))
        return;
    int32_t expected = kAsyncReadQueued;
    // Still queued: mark the waiter; the completion that follows sees the
    // mark in its exchange and signals exactly once.
    if (!command.state.compare_exchange_strong(expected, int32_t(kAsyncReadQueued) | int32_t(AsyncReadCommand::kWaitingFlag),
                                               std::memory_order_acq_rel, std::memory_order_acquire))
        return;
    command.completion.WaitForSignal();
}

void AsyncReadManager::CloseCachedFile(const char* path)
{
    AsyncReadCommand command;
    command.path = path != nullptr ? path : "";
    command.kind = kAsyncReadCloseCachedFile;
    Request(command);
    WaitDone(command);
}

void* AsyncReadManager::WorkerEntry(void* manager)
{
    static_cast<AsyncReadManager*>(manager)->WorkerLoop();
    return nullptr;
}

void AsyncReadManager::WorkerLoop()
{
    while (!m_Thread.IsQuitSignaled())
    {
        if (!SpinUntil([this] { return m_WakeUp.TryWait(); }))
            m_WakeUp.WaitForSignal();
        // One wake-up takes every pending command, so the signals of the
        // requests it takes are spent here, before the list is taken (a
        // request queued after the swap signals after it and wakes us again).
        while (m_WakeUp.TryWait())
        {
        }
        {
            Mutex::AutoLock lock(m_Mutex);
            m_Working.swap(m_Pending);
        }
        for (AsyncReadCommand* command : m_Working)
            Work(*command);
        m_Working.clear();
    }
}

void AsyncReadManager::Work(AsyncReadCommand& command)
{
    switch (command.kind)
    {
        case kAsyncReadCloseAllCachedFiles:
            for (int slot = 0; slot < kCachedFileCount; ++slot)
                CloseSlot(slot);
            Complete(command, kAsyncReadDone);
            break;
        case kAsyncReadCloseCachedFile:
            for (int slot = 0; slot < kCachedFileCount; ++slot)
            {
                if (!m_Paths[slot].empty() && m_Paths[slot] == command.path)
                    CloseSlot(slot);
            }
            Complete(command, kAsyncReadDone);
            break;
        case kAsyncReadFile:
        {
            File* file = GetCachedFile(command.path);
            if (file == nullptr)
            {
                Complete(command, kAsyncReadFailed);
                break;
            }
            const uint64_t read = file->ReadAt(command.offset, command.buffer, command.size);
            Complete(command, read == command.size ? kAsyncReadDone : kAsyncReadFailed);
            break;
        }
        default:
            Complete(command, kAsyncReadFailed);
            break;
    }
}

void AsyncReadManager::Complete(AsyncReadCommand& command, int32_t status)
{
    // After this exchange the command may be gone, unless a waiter marked
    // it: that waiter sleeps on the semaphore until the signal below.
    const int32_t previous = command.state.exchange(status, std::memory_order_acq_rel);
    if (previous & AsyncReadCommand::kWaitingFlag)
        command.completion.Signal();
}

File* AsyncReadManager::GetCachedFile(const std::string& path)
{
    ++m_UseCounter;
    int oldest = 0;
    for (int slot = 0; slot < kCachedFileCount; ++slot)
    {
        if (!m_Paths[slot].empty() && m_Paths[slot] == path)
        {
            m_Stamps[slot] = m_UseCounter;
            return &m_Files[slot];
        }
        if (m_Stamps[slot] < m_Stamps[oldest])
            oldest = slot;
    }
    if (m_Files[oldest].IsOpen())
        m_Files[oldest].Close();
    if (m_Files[oldest].Open(path.c_str(), kFilePermissionRead, 0))
    {
        m_Stamps[oldest] = m_UseCounter;
        m_Paths[oldest] = path;
        return &m_Files[oldest];
    }
    ErrorString(FormatString("Could not open file %s for read", path.c_str()).c_str());
    m_Stamps[oldest] = 0;
    m_Paths[oldest].clear();
    return nullptr;
}

void AsyncReadManager::CloseSlot(int slot)
{
    if (m_Files[slot].IsOpen())
        m_Files[slot].Close();
    m_Paths[slot].clear();
    m_Stamps[slot] = 0;
}
