#pragma once
// GfxDeviceWorker: the render thread's half of the threaded device. It
// owns the real device, reads the client's command stream in order
// (RunCommand: one command, identifier - 10001 through a table of 163
// handlers, GfxDeviceWorkerCommands.h; RunCommands, the loop's call: a
// published run of state sets in one pass) and calls the real device, swapping the
// client's proxies for their real objects. Startup creates the real device
// and, when threaded, the thread "TavixGfxDeviceWorker" that owns it and
// runs the loop; the main thread blocks only in the waits below.
//
// A worker made without a thread (Startup with threaded false, or a bare
// worker over a stream of the caller's) runs commands on the calling
// thread: that is how display lists replay without a render thread, and
// how tests drive the interpreter.
//
// A stream that breaks (a reservation the stream cannot serve, a streamed
// block whose pieces disagree with what was announced) is never read on:
// the worker sets its quit flag and signals each of its semaphores once,
// so no wait on the main thread hangs; waits after that return at once.
// It also closes the main stream's reading side, so a client that writes
// on never waits for ring space the worker will not give back.
//
// Threads: RunCommand, Run and the handlers on the thread that owns the
// real device; the waits and GetStats on the client's thread; the
// completed-fence counter and the quit flag are atomics, the statistics
// copy is under its mutex.

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class GfxCommandReader;
class GfxDevice;
class GfxThreadableDevice;
class Thread;
class ThreadedStreamBuffer;
class ThreadedDisplayList;

class GfxDeviceWorker
{
public:
    // capacity: how many display lists may be replayed inside each other
    // (the client passes 4); mainStream: the client's ring, or null for a
    // worker that only replays.
    GfxDeviceWorker(int32_t capacity, ThreadedStreamBuffer* mainStream);
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;
    // Joins the thread (the client has sent Quit), destroys the real device
    // on the calling thread, frees the streams.
    virtual ~GfxDeviceWorker();

    // Logs "Gfx command not handled: %d (Last command: %d)".
    virtual void OnUnhandledCommand(uint32_t lastCommand, uint32_t id, ThreadedStreamBuffer& stream);
    virtual int32_t GetThreadProcessor() const { return -1; }
    virtual int32_t GetThreadPriority() const { return 2; }
    // Runs commands from the current stream until the quit flag is set.
    virtual void Run();

    // Creates the real device (CreateRealGfxDevice) and installs it
    // (SetRealGfxDevice); when threaded, starts the render thread, which
    // takes the device over. Null (and no thread) when creation fails.
    GfxDevice* Startup(GfxDeviceRenderer renderer, bool threaded, int32_t option);

    // Executes one command of the stream.
    void RunCommand(ThreadedStreamBuffer& stream);
    // Executes up to count commands and returns how many ran (one at least
    // when count > 0): the per-draw state sets that lie wholly in what was
    // published run one after another in a single pass; any other command
    // (or a state set the writer has not published whole) runs alone, as
    // RunCommand runs it, and ends the call. The render thread's loop.
    uint32_t RunCommands(ThreadedStreamBuffer& stream, uint32_t count);
    // A data block of size bytes (GfxCommandFieldWriter::BufferData): the
    // caller's memory, the worker's scratch array, or bytes in the stream.
    const void* ReadLargeData(GfxCommandReader& reader, uint64_t size, bool byPointer);

    // --- The client's blocking points ---
    void WaitForReply();
    void WaitForPresent(int32_t index = 0);
    // Returns once the completed-fence counter reached fence (signed
    // 32-bit difference); re-tests after every wake-up.
    void WaitOnCPUFence(uint32_t fence);
    uint32_t GetCompletedFence() const { return m_CompletedFence.load(std::memory_order_acquire); }
    // The statistics of the last PostFrameStats the worker executed.
    void GetStats(GfxDeviceStats& out);

    // --- State ---
    // The real device (tests may give a worker one they own instead).
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    void SetRealDevice(GfxThreadableDevice* device) { m_RealDevice = device; }
    Thread* GetThread() const { return m_Thread; }
    bool HasQuit() const { return m_Quit.load(std::memory_order_acquire) != 0; }
    int32_t GetDisplayListDepth() const { return m_DisplayListDepth; }
    ThreadedStreamBuffer* GetCurrentStream() const { return m_CurrentStream; }
    ThreadedStreamBuffer* GetMainStream() const { return m_MainStream; }
    // The identifier the interpreter executed last (any worker).
    static uint32_t GetLastCommand();

    // --- Display lists ---
    // Plays a recorded list, already patched, on the calling thread (a
    // client without a render thread): takes a reference, pushes the list
    // and runs commands until its end command popped it.
    void CallDisplayList(ThreadedDisplayList* list);
    // The call command's half: the list becomes the current stream (a
    // read-only view over its bytes) at the next depth. False, logged, when
    // every display-list stream is in use (the caller drops the list).
    bool PushDisplayList(ThreadedDisplayList* list);
    // The end command's half: releases the innermost list and returns to
    // the stream below it (the main stream at depth 0).
    void PopDisplayList();
    int32_t GetDisplayListCapacity() const { return m_Capacity; }

    // --- For the command handlers ---
    dynamic_array<uint8_t>& GetScratch() { return m_Scratch; }
    // Frees the scratch array's storage (after texture uploads).
    void ReleaseScratch() { m_Scratch.clear_dealloc(); }
    void SignalReply() { m_ReplySemaphore.Signal(); }
    void SignalPresent() { m_PresentSemaphore.Signal(); }
    void CompleteFence();
    void SetQuit();
    void SnapshotStats();
    void SetCurrentStream(ThreadedStreamBuffer* stream) { m_CurrentStream = stream; }
    // Whether this thread may call the real device (debug checks).
    bool OwnsDevice() const { return m_OwnsDevice; }
    void SetOwnsDevice(bool owns) { m_OwnsDevice = owns; }

private:
    static void* ThreadEntry(void* worker);
    // Up to count state sets (10013-10016) read straight from the published
    // bytes, while each next command is one and lies there whole; returns
    // how many ran (0: nothing read).
    uint32_t RunStateSetsInPlace(ThreadedStreamBuffer& stream, uint32_t count);
    // The read position past which ReleaseReadBatch would release, for a
    // reader now at position.
    static uint32_t ReleasePoint(const ThreadedStreamBuffer& stream, uint32_t position);
    // Any command, field by field through the table (kept out of line, so
    // the in-place path stays small).
    void RunCommandFields(ThreadedStreamBuffer& stream);
    // After every command: hands read space back in batches.
    static void ReleaseReadBatch(ThreadedStreamBuffer& stream);
    // The stream broke: quit and release every waiter once.
    void Stop();

    dynamic_array<uint8_t> m_Scratch;
    Semaphore m_PresentSemaphore;
    Semaphore m_FenceSemaphore;
    Semaphore m_ReplySemaphore;
    Mutex m_StatsMutex;
    GfxDeviceStats m_Stats;
    GfxThreadableDevice* m_RealDevice = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_MainStream;
    ThreadedStreamBuffer* m_DisplayListStreams = nullptr;
    ThreadedDisplayList** m_DisplayListStack = nullptr;
    int32_t m_DisplayListDepth = 0;
    int32_t m_Capacity;
    std::atomic<uint32_t> m_CompletedFence{0};
    std::atomic<uint8_t> m_Quit{0};
    bool m_OwnsDevice = true;
    bool m_CreatedRealDevice = false;
};

// A worker over the client's main stream (the client owns the stream).
GfxDeviceWorker* CreateGfxDeviceWorker(int32_t capacity, ThreadedStreamBuffer* mainStream);
