/*
 * Checks the thread, mutex, semaphore, sleep and processor count wrappers, mostly by comparing
 * their answers with what the system reports for the same thread or process. Thread entries take a
 * pointer to a struct on the test's stack, so that struct must outlive the thread and is joined on
 * before it goes. ParkedThread serves two priority tests, one in this process and one in a forked
 * child that first gives up its privileges.
 */
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace
{
struct NameProbe
{
    // Linux keeps at most 15 characters and a terminator, so 32 bytes cannot be what cuts a name
    // short.
    char systemName[32] = {};
    // Starts as true so that the expected false can only come from the entry having run.
    bool isMainThread = true;
};

void* ReadOwnName(void* data)
{
    NameProbe* probe = static_cast<NameProbe*>(data);
    pthread_getname_np(pthread_self(), probe->systemName, sizeof(probe->systemName));
    probe->isMainThread = CurrentThread::IsMainThread();
    return nullptr;
}

// A new thread inherits its creator's system name on Linux, so the calling thread's name is the
// expected one for the case with a null name.
std::string NameOfCurrentThread()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}
}

TEST(Thread, SystemSeesTheNameCutTo15CharactersAndUnnamedThreadsKeepTheInheritedName)
{
    struct Case { const char* name; std::string expected; };
    const Case cases[] = {
        { "Worker Thread", "Worker Thread" },
        { "TavixGfxDeviceWorker", "TavixGfxDeviceW" },
        { nullptr, NameOfCurrentThread() },
    };
    for (const Case& c : cases)
    {
        NameProbe probe;
        Thread thread;
        thread.SetName(c.name);
        ASSERT_TRUE(thread.Run(ReadOwnName, &probe));
        // The probe holds plain fields, so it may be read only after the join.
        thread.WaitForExit();
        EXPECT_EQ(std::string(probe.systemName), c.expected);
        EXPECT_EQ(thread.GetName(), c.name) << "the engine keeps the whole name";
        EXPECT_FALSE(probe.isMainThread);
    }
}

TEST(Thread, WaitForExitWithSignalQuitStopsALoopingEntryAndClearsRunning)
{
    struct Loop
    {
        Thread* thread;
        std::atomic<int> iterations{0};
    };
    Thread thread;
    Loop loop{ &thread };
    ASSERT_TRUE(thread.Run(
        [](void* data) -> void* {
            Loop* loop = static_cast<Loop*>(data);
            while (!loop->thread->IsQuitSignaled())
            {
                loop->iterations++;
                ThreadSleep(0.0005);
            }
            return nullptr;
        },
        &loop));
    EXPECT_TRUE(thread.IsRunning());
    // Waiting for three iterations makes sure the quit signal meets an entry that is already
    // looping.
    while (loop.iterations.load() < 3)
        ThreadSleep(0.0005);
    // The entry ends only on the quit flag, so a join without the true argument would block
    // forever.
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());

    // A joined thread may run again; the quit flag starts cleared.
    loop.iterations = 0;
    ASSERT_TRUE(thread.Run(
        [](void* data) -> void* {
            Loop* loop = static_cast<Loop*>(data);
            // Stores 1 for a cleared flag and -1 for one left over from the first run; the 0 set
            // beforehand would mean the entry never ran.
            loop->iterations = loop->thread->IsQuitSignaled() ? -1 : 1;
            return nullptr;
        },
        &loop));
    thread.WaitForExit();
    EXPECT_EQ(loop.iterations.load(), 1);
}

TEST(Thread, JoiningANeverStartedThreadDoesNothing)
{
    Thread thread;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, SelfJoinIsLoggedAndTheThreadIsReclaimed)
{
    struct Self
    {
        Thread* thread;
    };
    Thread thread;
    thread.SetName("Self");
    Self self{ &thread };
    // Capture starts before the thread does, because the messages come from the thread itself.
    LogCapture log;
    ASSERT_TRUE(thread.Run(
        [](void* data) -> void* {
            static_cast<Self*>(data)->thread->WaitForExit();
            return nullptr;
        },
        &self));
    // Nobody joins from outside yet, so the loop ends only when the entry returns after its
    // refused self-join. The WaitForExit that follows is the one that reclaims the thread.
    while (thread.IsRunning())
        ThreadSleep(0.001);
    thread.WaitForExit();
    std::string text = log.Text();
    EXPECT_NE(text.find("***Thread 'Self' tried to join itself!***"), std::string::npos) << text;
    EXPECT_NE(text.find("Error joining threads: " + std::to_string(EDEADLK)), std::string::npos) << text;
}

namespace
{
// A thread parked until released, whose scheduling is looked at from outside.
struct ParkedThread
{
    Semaphore started;
    Semaphore release;
    std::atomic<int> policyAtStart{-1};
    // Nice values run from -20 to 19, so -100 cannot be mistaken for a recorded one.
    std::atomic<int> niceAtStart{-100};
    Thread thread;

    // Returns once the new thread has recorded its own scheduling and is about to park, so both
    // AtStart fields are ready to read. After true the caller must call Finish, since the thread
    // keeps using this object. On false no thread exists and waiting for started would hang.
    bool Start(int32_t level)
    {
        thread.SetPriority(level);
        if (!thread.Run(
                [](void* data) -> void* {
                    ParkedThread* parked = static_cast<ParkedThread*>(data);
                    // On Linux an id of 0 means the calling thread in both calls, so these must
                    // run inside the entry.
                    parked->policyAtStart = sched_getscheduler(0);
                    parked->niceAtStart = getpriority(PRIO_PROCESS, 0);
                    parked->started.Signal();
                    parked->release.WaitForSignal();
                    return nullptr;
                },
                this))
            return false;
        started.WaitForSignal();
        return true;
    }
    int Policy() const { return sched_getscheduler(thread.GetSystemThreadId()); }
    // Linux keeps a nice value per thread and accepts a thread id here. The id is good only while
    // the thread is parked, so ask before Finish.
    int Nice() const { return getpriority(PRIO_PROCESS, static_cast<id_t>(thread.GetSystemThreadId())); }
    void Finish()
    {
        // The release has to come before the join, or the thread would stay parked and the join
        // would never return.
        release.Signal();
        thread.WaitForExit();
    }
};

// The preload thread's road without privilege: at rest below normal, boosted
// to high while the main thread waits, back to rest, boosted again. Each
// step must take effect; the exit code names the first that did not.
int BoostSteps(ParkedThread& parked)
{
    const int creation = parked.thread.GetCreationPriority();
    if (parked.policyAtStart != SCHED_BATCH || parked.niceAtStart != creation)
        return 1;
    // Round 0 fails with 2 or 3 and round 1 with 4 or 5. The second round matters because an
    // unprivileged thread that raised its nice value at rest could not lower it again for the next
    // boost.
    for (int round = 0; round < 2; ++round)
    {
        parked.thread.SetPriority(kThreadPriorityHigh);
        if (parked.Policy() != SCHED_OTHER || parked.Nice() != creation)
            return 2 + round * 2;
        parked.thread.SetPriority(kThreadPriorityBelowNormal);
        if (parked.Policy() != SCHED_BATCH || parked.Nice() != creation)
            return 3 + round * 2;
    }
    return 0;
}

int BoostWithoutPrivilege()
{
    // The group goes first, because setgid would be refused once setuid has given up root. Codes
    // 10 to 12 mark failed preparation, apart from the 1 to 5 of BoostSteps.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        return 10;
    const rlimit noRaise = {0, 0}; // nice values may only go up
    // The lowest nice value a process may ask for is 20 minus this limit, so 0 gives 20, which
    // lies above the whole range.
    if (setrlimit(RLIMIT_NICE, &noRaise) != 0)
        return 11;
    ParkedThread parked;
    if (!parked.Start(kThreadPriorityBelowNormal))
        return 12;
    const int result = BoostSteps(parked);
    parked.Finish();
    return result;
}
}

TEST(Thread, PriorityLevelsMapOntoTheSchedulingPolicy)
{
    ParkedThread parked;
    ASSERT_TRUE(parked.Start(kThreadPriorityBelowNormal));
    const int creation = parked.thread.GetCreationPriority();
    EXPECT_EQ(SCHED_OTHER, parked.thread.GetCreationPolicy());
    // A level set before Run applies when the thread starts.
    EXPECT_EQ(SCHED_BATCH, parked.policyAtStart.load());
    EXPECT_EQ(creation, parked.niceAtStart.load());

    struct Step
    {
        int32_t level;
        int policy;
    };
    // The steps cross between the batch and the normal policy in both directions. Below normal
    // comes straight after high, which shows that a nice value lowered by the boost returns to the
    // creation value. The list ends on normal, which the GetPriority check after the loop relies
    // on.
    for (const Step& step : {Step{kThreadPriorityLow, SCHED_BATCH}, Step{kThreadPriorityNormal, SCHED_OTHER},
                             Step{kThreadPriorityHigh, SCHED_OTHER}, Step{kThreadPriorityBelowNormal, SCHED_BATCH},
                             Step{7, SCHED_BATCH}, Step{kThreadPriorityNormal, SCHED_OTHER}})
    {
        parked.thread.SetPriority(step.level);
        EXPECT_EQ(step.policy, parked.Policy()) << step.level;
        // The nice value never rises above the creation value (it could not
        // come down again); high may lower it only where the limit allows.
        EXPECT_LE(parked.Nice(), creation) << step.level;
        if (step.level != kThreadPriorityHigh)
        {
            EXPECT_EQ(creation, parked.Nice()) << step.level;
        }
    }
    EXPECT_EQ(kThreadPriorityNormal, parked.thread.GetPriority());
    parked.Finish();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), creation) << "the owner's own priority is untouched";
    EXPECT_EQ(SCHED_OTHER, sched_getscheduler(0));
}

TEST(Thread, TheBoostTakesEffectWithoutPrivilege)
{
    // The child is needed because dropping the user id cannot be undone in the test process. A
    // failure shows the step's code, or -1 if the child hung or crashed.
    EXPECT_EQ(0, RunInChildWithin(20.0, &BoostWithoutPrivilege));
}

TEST(ThreadSleep, DurationIsWholeSecondsAndWholeMicroseconds)
{
    struct Case { double seconds; time_t sec; long nsec; };
    // 0.0015 seconds is 1500 whole microseconds, hence 1500000 nanoseconds. The 0.4 microseconds
    // in 1.0000004 are dropped, and a negative time becomes zero.
    const Case cases[] = {
        { 0.0015, 0, 1500000 },
        { 2.5, 2, 500000000 },
        { 1.0000004, 1, 0 },
        { 0.0, 0, 0 },
        { -3.0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        timespec duration = ThreadSleepDuration(c.seconds);
        EXPECT_EQ(duration.tv_sec, c.sec) << c.seconds;
        EXPECT_EQ(duration.tv_nsec, c.nsec) << c.seconds;
    }
}

TEST(CurrentThread, MainThreadIsRecordedAndCanBeMovedToAnotherThread)
{
    EXPECT_TRUE(CurrentThread::IsMainThread());
    EXPECT_TRUE(pthread_equal(GetMainThreadID(), GetCurrentThreadID()));

    ThreadId recorded{};
    RunOnThreads(1, [&](int) { recorded = SetCurrentThreadAsMain(); });
    EXPECT_FALSE(CurrentThread::IsMainThread());
    EXPECT_TRUE(pthread_equal(GetMainThreadID(), recorded));
    // Gives the role back, so later tests in this process again find their own thread to be the
    // main one.
    SetCurrentThreadAsMain();
    EXPECT_TRUE(CurrentThread::IsMainThread());
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // This is the third hold by the same thread, so three unlocks are needed before another thread
    // can get in.
    EXPECT_TRUE(mutex.TryLock());
    bool otherGotIt = true;
    RunOnThreads(1, [&](int) { otherGotIt = mutex.TryLock(); });
    EXPECT_FALSE(otherGotIt);
    mutex.Unlock();
    mutex.Unlock();
    mutex.Unlock();
    RunOnThreads(1, [&](int) {
        otherGotIt = mutex.TryLock();
        // The thread that took the mutex must release it itself, before it exits.
        if (otherGotIt)
            mutex.Unlock();
    });
    EXPECT_TRUE(otherGotIt);
}

TEST(Mutex, AutoLockSerialisesAdditions)
{
    Mutex mutex;
    int64_t total = 0;
    RunOnThreads(4, [&](int) {
        for (int i = 0; i < 20000; ++i)
        {
            Mutex::AutoLock lock(mutex);
            // The total is not atomic, so 4 times 20000 reaches 80000 only if the lock keeps every
            // addition whole.
            ++total;
        }
    });
    EXPECT_EQ(total, 80000);
}

TEST(Semaphore, CountsSignalsAndResetDropsThem)
{
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.TryWait());
    semaphore.Signal();
    semaphore.Signal();
    // Two signals are pending: this wait takes one, the next TryWait takes the other, and the
    // third attempt finds none.
    semaphore.WaitForSignal();
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.TryWait());

    semaphore.Signal();
    semaphore.Reset();
    EXPECT_FALSE(semaphore.TryWait());

    semaphore.Destroy();
    EXPECT_FALSE(semaphore.IsValid());
    semaphore.Signal();
    semaphore.WaitForSignal(); // destroyed: returns at once
    semaphore.Create();
    EXPECT_TRUE(semaphore.IsValid());
}

TEST(Semaphore, WakesAWaitingThread)
{
    Semaphore ping;
    Semaphore pong;
    std::atomic<int> rounds{0};
    Thread thread;
    // Each round hands over twice: ping lets the thread add one, and pong lets the test read it.
    // Neither side can run ahead, so the count is exactly i + 1 at each check.
    struct Pair { Semaphore* ping; Semaphore* pong; std::atomic<int>* rounds; } pair{ &ping, &pong, &rounds };
    ASSERT_TRUE(thread.Run(
        [](void* data) -> void* {
            Pair* pair = static_cast<Pair*>(data);
            for (int i = 0; i < 100; ++i)
            {
                pair->ping->WaitForSignal();
                (*pair->rounds)++;
                pair->pong->Signal();
            }
            return nullptr;
        },
        &pair));
    for (int i = 0; i < 100; ++i)
    {
        ping.Signal();
        pong.WaitForSignal();
        EXPECT_EQ(rounds.load(), i + 1);
    }
    thread.WaitForExit();
}

// The test runs are pinned to some of the machine's cores: the count is
// those, not the machine's.
TEST(ProcessorCount, CountsTheProcessorsTheProcessMayRunOn)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(allowed), &allowed));
    EXPECT_GE(GetProcessorCount(), 1);
    // The affinity mask can be smaller than the set of online processors, which is therefore only
    // an upper bound.
    EXPECT_EQ(GetProcessorCount(), CPU_COUNT(&allowed));
    EXPECT_LE(GetProcessorCount(), static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN)));
}
