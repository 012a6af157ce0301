/*
 * Drives the main thread one turn at a time: HostRunLoopRunTurn gathers the calls posted since the
 * last turn, runs them, then decides whether the frame timer ticks. Main-thread calls wait in
 * s_Scheduled, calls from other threads in s_Inbox under s_InboxMutex, and both lists meet in
 * s_Running. Time comes either from a counter of sixtieths, which a tick moves on, or from
 * GetTimeSinceStartup, against which the turn waits. A window event met while waiting is parked in
 * s_PendingWindowEvent until HostTakePendingWindowEvent collects it.
 */
#include "Classes/Tavix/HostRunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "Classes/Tavix/HostWindow.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct ScheduledCall
{
    void (*call)(void*);
    void* argument;
};

struct DisplayLink
{
    bool exists = false;
    bool paused = false;
    // Counted in sixtieths of a second, so 2 gives 30 ticks a second. Both setters keep it at 1 or
    // more, since 0 would stop the fake clock from advancing.
    int32_t frameInterval = 1;
    void (*tick)(void*) = nullptr;
    void* target = nullptr;
    double nextTick = 0.0;
    int64_t ticks = 0;
};

std::vector<ScheduledCall> s_Scheduled;
// Calls posted from other threads, taken into the next turn.
std::mutex s_InboxMutex;
std::condition_variable s_InboxPosted;
std::vector<ScheduledCall> s_Inbox;
std::vector<ScheduledCall> s_Running;
DisplayLink s_DisplayLink;
bool s_FakeClock = false;
// In sixtieths of a second, so that tick times are exact (tick 24 at two
// sixtieths is 0.8 s, not a sum of 24 rounded thirtieths).
// Advanced by the main thread; read by every thread that asks the time
// (the render thread times its frames too).
std::atomic<int64_t> s_FakeSixtieths{0};
int32_t s_PendingWindowEvent = kHostWindowNoEvent;

double FakeClock()
{
    return double(s_FakeSixtieths.load(std::memory_order_relaxed)) / 60.0;
}

double TickLength()
{
    return double(s_DisplayLink.frameInterval) / 60.0;
}

void NotePendingWindowEvent(HostWindowEvent event)
{
    if (event != kHostWindowNoEvent && s_PendingWindowEvent == kHostWindowNoEvent)
        s_PendingWindowEvent = event;
}
}

void HostPerformOnNextTurn(void (*call)(void*), void* argument)
{
    if (call != nullptr)
        s_Scheduled.push_back(ScheduledCall{call, argument});
}

void HostPerformOnMainThread(void (*call)(void*), void* argument)
{
    if (call == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(s_InboxMutex);
        s_Inbox.push_back(ScheduledCall{call, argument});
    }
    s_InboxPosted.notify_one();
}

bool HostWaitForMainThreadCall(double seconds)
{
    std::unique_lock<std::mutex> lock(s_InboxMutex);
    if (!s_Inbox.empty())
        return true;
    if (!(seconds > 0.0))
        return false;
    // The predicate ignores spurious wake-ups; the call itself stays in the inbox for
    // HostRunLoopRunTurn to take.
    return s_InboxPosted.wait_for(lock, std::chrono::duration<double>(seconds), [] { return !s_Inbox.empty(); });
}

void HostCreateDisplayLink(int32_t frameInterval, void (*tick)(void*), void* target)
{
    s_DisplayLink.exists = true;
    s_DisplayLink.paused = false;
    s_DisplayLink.frameInterval = std::max(1, frameInterval);
    s_DisplayLink.tick = tick;
    s_DisplayLink.target = target;
    s_DisplayLink.nextTick = HostGetClockTime() + (s_FakeClock ? 0.0 : TickLength());
}

bool HostHasDisplayLink()
{
    return s_DisplayLink.exists;
}

void HostSetDisplayLinkFrameInterval(int32_t frameInterval)
{
    s_DisplayLink.frameInterval = std::max(1, frameInterval);
}

int32_t HostGetDisplayLinkFrameInterval()
{
    return s_DisplayLink.frameInterval;
}

void HostSetDisplayLinkPaused(bool paused)
{
    s_DisplayLink.paused = paused;
}

bool HostIsDisplayLinkPaused()
{
    return s_DisplayLink.paused;
}

void HostUseFakeClock(bool fake)
{
    s_FakeClock = fake;
    SetTimeSinceStartupSource(fake ? &FakeClock : nullptr);
}

bool HostUsesFakeClock()
{
    return s_FakeClock;
}

double HostGetClockTime()
{
    return s_FakeClock ? FakeClock() : GetTimeSinceStartup();
}

void HostAdvanceFakeClock(int32_t sixtieths)
{
    if (sixtieths > 0)
        s_FakeSixtieths.fetch_add(sixtieths, std::memory_order_relaxed);
}

double HostGetNextTickTime()
{
    // A fake tick adds the interval before it calls out, so at 48 sixtieths with an interval of 2
    // the next tick reads 50 / 60 s.
    if (s_FakeClock)
        return double(s_FakeSixtieths.load(std::memory_order_relaxed) + s_DisplayLink.frameInterval) / 60.0;
    return std::max(s_DisplayLink.nextTick, GetTimeSinceStartup());
}

bool HostRunLoopRunTurn(bool waitForTick)
{
    // A timer created during this turn first fires on the next.
    const bool timerRunning = s_DisplayLink.exists;
    // Calls scheduled from here on belong to the next turn.
    {
        std::lock_guard<std::mutex> lock(s_InboxMutex);
        // Posted calls go behind the main thread's own, each list keeping its order.
        s_Scheduled.insert(s_Scheduled.end(), s_Inbox.begin(), s_Inbox.end());
        s_Inbox.clear();
    }
    // After the swap s_Scheduled is empty, so a call may schedule another without disturbing the
    // loop over s_Running.
    s_Running.swap(s_Scheduled);
    for (const ScheduledCall& scheduled : s_Running)
        scheduled.call(scheduled.argument);
    s_Running.clear();

    // The pause flag is read after the calls have run, so a call that pauses the timer stops this
    // turn's tick.
    if (!timerRunning || s_DisplayLink.paused)
        return false;
    if (s_FakeClock)
        s_FakeSixtieths.fetch_add(s_DisplayLink.frameInterval, std::memory_order_relaxed);
    else
    {
        double now = GetTimeSinceStartup();
        // With nextTick at 1.000 and an interval of 2, a tick taken at 1.010 sets the next for
        // 1.033, keeping the rhythm; one taken at 1.500 sets it to 1.500, so a single tick follows
        // at once instead of a burst.
        if (now < s_DisplayLink.nextTick)
        {
            if (!waitForTick)
                return false;
            while (now < s_DisplayLink.nextTick && s_PendingWindowEvent == kHostWindowNoEvent)
            {
                // Less than a millisecond left would truncate to 0 and turn the wait into a busy
                // poll; 0.4 ms waits 1 ms instead.
                const int32_t waitMs = std::max(1, int32_t((s_DisplayLink.nextTick - now) * 1000.0));
                if (IsHostWindowOpen())
                    NotePendingWindowEvent(HostWindowPumpEvents(waitMs));
                else
                    ThreadSleep(s_DisplayLink.nextTick - now);
                now = GetTimeSinceStartup();
            }
            // nextTick is left alone here, so the tick is still owed once the event has been
            // handled.
            if (s_PendingWindowEvent != kHostWindowNoEvent)
                return false;
        }
        // A late frame is not caught up: the next tick is one interval on.
        s_DisplayLink.nextTick = std::max(s_DisplayLink.nextTick + TickLength(), now);
    }
    // Counted before the callback, which therefore sees its own tick included.
    ++s_DisplayLink.ticks;
    s_DisplayLink.tick(s_DisplayLink.target);
    return true;
}

int64_t HostGetDisplayLinkTickCount()
{
    return s_DisplayLink.ticks;
}

int32_t HostTakePendingWindowEvent()
{
    NotePendingWindowEvent(HostWindowPumpEvents(0));
    const int32_t event = s_PendingWindowEvent;
    s_PendingWindowEvent = kHostWindowNoEvent;
    return event;
}

void HostRunLoopAcceptInput()
{
    NotePendingWindowEvent(HostWindowPumpEvents(0));
}

void ResetHostRunLoop()
{
    {
        std::lock_guard<std::mutex> lock(s_InboxMutex);
        s_Inbox.clear();
    }
    s_Scheduled.clear();
    s_Running.clear();
    s_DisplayLink = DisplayLink();
    s_FakeSixtieths = 0;
    s_PendingWindowEvent = kHostWindowNoEvent;
}
