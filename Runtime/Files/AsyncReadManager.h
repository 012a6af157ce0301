#pragma once
// The asynchronous reader: one background thread, "AsyncReadManager", that
// reads byte ranges of files (any path the FileSystem serves) into
// caller-owned buffers, so that streaming readers never block the main
// thread on file input. It keeps up to five files open between requests and
// closes the least recently used one when a sixth is needed.
//
// Threads: any thread may Request and WaitDone. A requester keeps its
// command (and buffer) alive until the status leaves kAsyncReadQueued;
// nothing cancels a queued command. One thread at a time waits on a given
// command. The mutex guards only the pending list; the open-file cache
// belongs to the worker thread alone.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/File.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadQueued = 1,   // queued or being worked
    kAsyncReadFailed = 2,
    kAsyncReadNotQueued = 3,
};

enum AsyncReadKind : int32_t
{
    kAsyncReadFile = 0,
    kAsyncReadCloseCachedFile = 1,  // close the cached file of the path
    kAsyncReadCloseAllCachedFiles = 2,
};

struct AsyncReadCommand
{
    AsyncReadCommand() {}
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    // AsyncReadStatus; readable from any thread at any time.
    int32_t GetStatus() const { return state.load(std::memory_order_acquire) & kStatusMask; }

    std::string path;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    int32_t kind = kAsyncReadFile;
    void* userData = nullptr; // the requester's; never touched here

    // The status and the "a thread waits" flag in one word, so that the
    // worker completes a command with one atomic exchange and learns in the
    // same step whether it must signal (a requester that polls may free the
    // command the moment it sees the status).
    enum { kStatusMask = 0xFF, kWaitingFlag = 0x100 };
    std::atomic<int32_t> state{kAsyncReadNotQueued};
    Semaphore completion;
};

class AsyncReadManager
{
public:
    // Starts the worker thread.
    AsyncReadManager();
    // Stops the worker (commands still pending are never completed) and
    // closes every cached file.
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    // Queues the command (status becomes kAsyncReadQueued).
    void Request(AsyncReadCommand& command);
    // Blocks until the command is no longer queued; at once when it never was.
    void WaitDone(AsyncReadCommand& command);
    // Returns once the worker no longer holds the path open.
    void CloseCachedFile(const char* path);

    enum { kCachedFileCount = 5 };

private:
    static void* WorkerEntry(void* manager);
    void WorkerLoop();
    void Work(AsyncReadCommand& command);
    void Complete(AsyncReadCommand& command, int32_t status);
    File* GetCachedFile(const std::string& path);
    void CloseSlot(int slot);

    std::vector<AsyncReadCommand*> m_Pending;
    Mutex m_Mutex;
    Thread m_Thread;
    Semaphore m_WakeUp;

    // Worker-only state.
    std::vector<AsyncReadCommand*> m_Working;
    File m_Files[kCachedFileCount];
    std::string m_Paths[kCachedFileCount];
    uint32_t m_Stamps[kCachedFileCount];
    uint32_t m_UseCounter;
};

// The process-wide manager, made during engine initialisation after the
// FileSystem and destroyed before it (its cached files are FileSystem entries).
void CreateAsyncReadManager();
void DestroyAsyncReadManager();
AsyncReadManager* GetAsyncReadManager();
void AsyncReadRequest(AsyncReadCommand& command);
void AsyncReadWaitDone(AsyncReadCommand& command);
void AsyncReadCloseCachedFile(const char* path);
