#pragma once
// The host's application run, standing in for the platform's application
// main: launches the controller, activates it, then runs the run loop turn
// by turn until the frame timer has ticked the asked number of times, the
// application terminated, or the engine asked to quit.
//
// Life-cycle events reach the controller from the window (quit, focus) and
// from the scripted input file: an event applies before the first repaint
// at or after its time.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Classes/Tavix/HostOptions.h"

class TavixAppController;

enum HostRunEnd : int32_t
{
    kHostRunFramesDone = 0,  // the ticks asked for ran; the engine is still up
    kHostRunTerminated,      // applicationWillTerminate ran (engine cleaned up)
    kHostRunQuit,            // the engine asked to quit (and cleaned up)
};

// Hands a life-cycle event to the controller's life-cycle method (other
// kinds go to ApplyHostPlayerInput).
void ApplyHostInputEvent(TavixAppController& controller, HostInputEventKind kind);

// Launch (bundlePath: the application folder), activation, then turns until
// `ticks` timer ticks ran or the run ended otherwise. beforeLastTick (when
// given) runs once, before the turn whose tick is the last one asked for.
HostRunEnd RunHostApplication(TavixAppController& controller, const char* bundlePath, int32_t ticks,
                              const std::vector<HostInputEvent>& events, void (*beforeLastTick)() = nullptr);
// Called from the controller's quit handler: the run ends after this turn.
void EndHostApplicationRun();
