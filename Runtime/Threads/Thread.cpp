#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// The lowest nice value an unprivileged thread may set (RLIMIT_NICE holds
// 20 - nice).
int32_t HighestAllowedNice()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -20;
    int32_t nice = 20 - static_cast<int32_t>(limit.rlim_cur > 40 ? 40 : limit.rlim_cur);
    return nice < -20 ? -20 : nice;
}

bool IsTimeSharingPolicy(int policy)
{
    return policy == SCHED_OTHER || policy == SCHED_BATCH;
}

// The policy of a level; a thread created outside the time-sharing policies
// keeps its own.
int PolicyForLevel(int32_t level, int creationPolicy)
{
    if (!IsTimeSharingPolicy(creationPolicy) || level == kThreadPriorityNormal)
        return creationPolicy;
    return level == kThreadPriorityHigh ? SCHED_OTHER : SCHED_BATCH;
}

// Never above the creation value, which could not be undone.
int32_t NiceForLevel(int32_t level, int32_t creationNice)
{
    if (level != kThreadPriorityHigh)
        return creationNice;
    int32_t allowed = HighestAllowedNice();
    return allowed < creationNice ? allowed : creationNice;
}

void LogThreadError(const char* format, const char* text, int value)
{
    char message[256];
    if (text != nullptr)
        std::snprintf(message, sizeof(message), format, text);
    else
        std::snprintf(message, sizeof(message), format, value);
    LogMessage(message, 0, "", __LINE__, kLogError, 0);
}
}

Thread::Thread() = default;

Thread::~Thread()
{
    if (m_HasThread)
    {
        LogThreadError("Thread '%s' was destroyed without being joined; joining it now", m_Name ? m_Name : "", 0);
        WaitForExit(true);
    }
}

bool Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int32_t processor)
{
    if (m_HasThread)
    {
        LogThreadError("Thread '%s' is started again before it was joined", m_Name ? m_Name : "", 0);
        return false;
    }
    m_ShouldQuit.store(false);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Processor = processor;
    m_SystemThreadId.store(0);
    // A new thread starts with its creator's nice value and policy.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, 0);
    m_CreationPriority = errno == 0 ? nice : 0;
    int policy = sched_getscheduler(0);
    m_CreationPolicy = policy >= 0 ? policy : SCHED_OTHER;
    m_Running.store(true);
    // Set before the thread exists: its entry may already call WaitForExit
    // (a self-join) before pthread_create returns here.
    m_HasThread = true;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    int result = pthread_create(&m_Thread, &attributes, RunThreadWrapper, this);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        m_Running.store(false);
        m_HasThread = false;
        char message[256];
        std::snprintf(message, sizeof(message), "Could not create thread '%s' (error %d)", m_Name ? m_Name : "", result);
        LogMessage(message, 0, "", __LINE__, kLogError, 0);
        return false;
    }
    return true;
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().AttachThread(0);

    if (thread->m_Name != nullptr)
    {
        // Linux keeps 15 characters and the terminator.
        char systemName[16];
        std::strncpy(systemName, thread->m_Name, sizeof(systemName) - 1);
        systemName[sizeof(systemName) - 1] = '\0';
        pthread_setname_np(pthread_self(), systemName);
    }

    // Publish the id first, then read the level: a SetPriority racing with
    // start-up is applied by one side or the other.
    thread->m_SystemThreadId.store(gettid());
    int32_t priority = thread->m_Priority.load();
    if (priority != kThreadPriorityNormal)
        thread->ApplyPriority(priority);

    void* result = thread->m_EntryPoint(thread->m_UserData);

    thread->m_Running.store(false);
    GetMemoryManager().DetachThread();
    return result;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (!m_HasThread)
    {
        m_Running.store(false);
        return;
    }
    if (m_Running.load() && signalQuit)
        SignalQuit();
    if (pthread_equal(m_Thread, pthread_self()))
        LogThreadError("***Thread '%s' tried to join itself!***", m_Name ? m_Name : "", 0);
    int result = pthread_join(m_Thread, nullptr);
    if (result != 0)
        LogThreadError("Error joining threads: %d", nullptr, result);
    // A thread that tried to join itself can never be joined by anyone once
    // the handle is cleared: let the system reclaim it when it ends.
    if (result == EDEADLK)
        pthread_detach(m_Thread);
    m_HasThread = false;
    m_Thread = pthread_t();
    m_Running.store(false);
}

void Thread::SetPriority(int32_t priority)
{
    int32_t previous = m_Priority.exchange(priority);
    if (previous != priority && m_Running.load() && m_SystemThreadId.load() != 0)
        ApplyPriority(priority);
}

void Thread::ApplyPriority(int32_t priority)
{
    pid_t tid = m_SystemThreadId.load();
    if (tid == 0)
        return;
    const int policy = PolicyForLevel(priority, m_CreationPolicy);
    const int currentPolicy = sched_getscheduler(tid);
    if (currentPolicy >= 0 && currentPolicy != policy && IsTimeSharingPolicy(policy))
    {
        sched_param parameters = {};
        if (sched_setscheduler(tid, policy, &parameters) != 0)
            LogThreadError("Could not change the scheduling policy of a thread (error %d)", nullptr, errno);
    }
    const int32_t nice = NiceForLevel(priority, m_CreationPriority);
    errno = 0;
    const int currentNice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0 && currentNice != nice)
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

bool Thread::IsCurrentThread() const
{
    return m_HasThread && pthread_equal(m_Thread, pthread_self());
}

timespec ThreadSleepDuration(double seconds)
{
    timespec duration = { 0, 0 };
    // Negative, NaN and absurdly long requests do not sleep / are capped.
    if (!(seconds > 0.0))
        return duration;
    if (seconds > 1.0e9)
        seconds = 1.0e9;
    double whole = std::floor(static_cast<double>(static_cast<float>(seconds)));
    duration.tv_sec = static_cast<time_t>(whole);
    duration.tv_nsec = static_cast<long>((seconds - whole) * 1000000.0) * 1000;
    if (duration.tv_nsec < 0)
        duration.tv_nsec = 0;
    if (duration.tv_nsec > 999999999)
        duration.tv_nsec = 999999999;
    return duration;
}

void ThreadSleep(double seconds)
{
    timespec duration = ThreadSleepDuration(seconds);
    nanosleep(&duration, nullptr);
}
