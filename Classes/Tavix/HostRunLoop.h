#pragma once
// The host's main run loop, standing in for the platform's: calls scheduled
// for the next turn, the frame timer in place of the display link, and the
// clock the engine reads.
//
// One turn runs the calls scheduled before it began (a call scheduled during
// the turn waits for the next one), then fires the frame timer once when it
// exists and is not paused. The timer fires every interval / 60 seconds.
// Headless, the clock is a fake one that stands still within a frame and
// advances interval / 60 seconds as each tick begins, so a run's game time
// does not depend on the machine; with a window the monotonic clock paces
// the ticks.
//
// Main thread only, but for HostPerformOnMainThread.

#include <cstdint>

// Calls the function with the argument on the next turn (a delay of 0).
void HostPerformOnNextTurn(void (*call)(void* argument), void* argument);
// The same from any thread (the main queue of other threads' completions):
// the call runs at the start of the main thread's next turn.
void HostPerformOnMainThread(void (*call)(void* argument), void* argument);

// Blocks until a call posted with HostPerformOnMainThread waits for the
// next turn, or seconds have passed; true when one waits. What a main
// thread with nothing to do until another thread's completion arrives
// does, in place of polling turns.
bool HostWaitForMainThreadCall(double seconds);

// The frame timer: one per process, created once.
void HostCreateDisplayLink(int32_t frameInterval, void (*tick)(void* target), void* target);
bool HostHasDisplayLink();
void HostSetDisplayLinkFrameInterval(int32_t frameInterval);
int32_t HostGetDisplayLinkFrameInterval();
void HostSetDisplayLinkPaused(bool paused);
bool HostIsDisplayLinkPaused();

// The fake clock (headless) or the monotonic one.
void HostUseFakeClock(bool fake);
bool HostUsesFakeClock();
double HostGetClockTime();
// Moves the fake clock on by sixtieths of a second without a tick (a
// benchmark's baseline frames run on the same clock).
void HostAdvanceFakeClock(int32_t sixtieths);
// When the next tick is due (now when the timer is late).
double HostGetNextTickTime();

// Runs one turn. waitForTick: with the monotonic clock, waits (handling
// window events) until the tick is due. True when the timer ticked.
bool HostRunLoopRunTurn(bool waitForTick);
// Ticks of the frame timer so far.
int64_t HostGetDisplayLinkTickCount();

// Window events met by a run-loop slice or a wait, for the application to
// handle at the start of its next turn (0 when none).
int32_t HostTakePendingWindowEvent();
// A slice of the run loop between frames: pending window input, no wait.
void HostRunLoopAcceptInput();

// Back to the process-start state: no timer, nothing scheduled, the fake
// clock at 0 (tests).
void ResetHostRunLoop();
