#pragma once
// The engine's threads: named, prioritised POSIX threads attached to the
// memory manager (every Thread gets its own temporary allocator before its
// entry function runs and gives it back after).
//
// Threading rules: one owner thread calls Run, SetPriority, SetName and
// WaitForExit; the running thread itself polls IsQuitSignaled. A Thread must
// be joined (WaitForExit) before it is run again or destroyed; the owner
// keeps the name string alive while the thread runs.
//
// Priority levels (kThreadPriority*). Linux lets a thread without privilege
// raise its nice value but never lower it again, so levels that must come
// back (the preload thread rests below normal and is boosted while the main
// thread waits for it) cannot be nice values. They are applied as the
// thread's scheduling policy, which such a thread may switch freely between
// SCHED_OTHER and SCHED_BATCH, with the nice value never raised:
//   0 low           SCHED_BATCH, the creation nice value
//   1 below normal  SCHED_BATCH, the creation nice value
//   2 normal        the policy and nice value the thread was created with
//   4 high          SCHED_OTHER, and the lowest nice value the process may
//                   take without privilege (RLIMIT_NICE) when that is below
//                   the creation value
//   other           as low
// Every level can follow every other without privilege. (A thread created
// under a real-time or idle policy keeps it; only its nice value follows.)

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <sys/types.h>
#include <time.h>

enum ThreadPriority
{
    kThreadPriorityLow = 0,
    kThreadPriorityBelowNormal = 1,
    kThreadPriorityNormal = 2,
    kThreadPriorityHigh = 4,
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    // Joins a thread its owner forgot to join (logged); the owner should join first.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new thread. stackSize 0 is the system
    // default; processor is recorded only. Returns false (and logs) when the
    // system refuses to create the thread; the Thread then stays idle.
    bool Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int32_t processor = -1);
    // Joins the thread; with signalQuit the quit flag is set first.
    void WaitForExit(bool signalQuit = false);
    bool IsRunning() const { return m_Running.load(); }

    void SignalQuit() { m_ShouldQuit.store(true); }
    bool IsQuitSignaled() const { return m_ShouldQuit.load(); }

    // Stores the level; on a running thread a changed level applies at once.
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority.load(); }

    // Name for debuggers (not copied; null = unnamed). The engine keeps the
    // whole name; the system shows its first 15 characters. Set before Run.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    // The system's id of the running thread (0 before it started), for
    // priority queries.
    pid_t GetSystemThreadId() const { return m_SystemThreadId.load(); }
    // The nice value the thread was created with.
    int32_t GetCreationPriority() const { return m_CreationPriority; }
    // The scheduling policy it was created with (its creator's).
    int32_t GetCreationPolicy() const { return m_CreationPolicy; }
    // True when called on this thread.
    bool IsCurrentThread() const;

private:
    static void* RunThreadWrapper(void* thread);
    void ApplyPriority(int32_t priority);

    // Platform part.
    pthread_t m_Thread{};
    bool m_HasThread = false;
    int32_t m_CreationPriority = 0;
    int32_t m_CreationPolicy = 0;
    int32_t m_Processor = -1;
    std::atomic<pid_t> m_SystemThreadId{0};

    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_ShouldQuit{false};
    std::atomic<int32_t> m_Priority{kThreadPriorityNormal};
    const char* m_Name = nullptr;
};

// Sleeps the calling thread: whole seconds are the value in single precision
// rounded down, the rest is taken in whole microseconds.
void ThreadSleep(double seconds);
// The duration ThreadSleep asks of nanosleep.
timespec ThreadSleepDuration(double seconds);
