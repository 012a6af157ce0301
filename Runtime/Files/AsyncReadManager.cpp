#include "Runtime/Files/AsyncReadManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

namespace
{
AsyncReadManager* g_AsyncReadManager = nullptr;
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
    {
        Mutex::AutoLock lock(m_Mutex);
        command.status.store(kAsyncReadQueued, std::memory_order_relaxed);
        m_Pending.push_back(&command);
    }
    m_WakeUp.Signal();
}

void AsyncReadManager::WaitDone(AsyncReadCommand& command)
{
    if (command.status.load(std::memory_order_acquire) != kAsyncReadQueued)
        return;
    m_Mutex.Lock();
    if (command.status.load(std::memory_order_relaxed) != kAsyncReadQueued)
    {
        m_Mutex.Unlock();
        return;
    }
    command.waiting = true;
    m_Mutex.Unlock();
    command.completion.WaitForSignal();
    Mutex::AutoLock lock(m_Mutex);
    command.waiting = false;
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
        m_WakeUp.WaitForSignal();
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
    Mutex::AutoLock lock(m_Mutex);
    // A requester that polls may free the command as soon as it sees the
    // status, so the status is the last field touched unless somebody waits.
    // A waiter found the command queued under this mutex and sleeps (or is
    // about to) on its semaphore: exactly one signal for it, and it clears
    // its flag under this mutex before it lets go of the command.
    const bool waiting = command.waiting;
    command.status.store(status, std::memory_order_release);
    if (waiting)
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
