#pragma once
// The engine entries the application shell calls, in this order:
// TavixInitRuntime at process start, TavixInitApplication when launching
// finishes, TavixInitGraphics once a rendering API was chosen,
// TavixLoadFirstScene on the next turn, TavixPlayerLoop once per refresh,
// TavixSetFocus on focus changes and TavixCleanup at quit. A false answer of
// an initialisation entry means start-up failed (its message is printed):
// the shell ends the process.
//
// Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Player/ShellEvents.h"
#include "Runtime/Utilities/Seam.h"

// What a frame hands the shell's present: the player loop's phase times of
// the frame, two of the device's timings (nanoseconds) and its counters. The
// shell never reads it; a frame-pacing layer may.
struct TavixFrameStats
{
    uint64_t playerLoopTimes[7];
    uint64_t dynamicBatchingTime;
    uint64_t renderTime;
    int32_t fixedStepCount;
    GfxDrawStats drawStats;
};

// Shell functions the entries call up the layers. The host fills them when
// it starts; a null entry is skipped.
TAVIX_SEAMS(ShellEntrySeams,
    // The device exists: the shell sets up rendering for it (the step
    // between device creation and the engine's graphics start-up).
    void (*notifyGfxInited)();
    // A finished frame: the shell presents its displays (or not, while it
    // skips presents or quits).
    void (*notifyPresent)(const TavixFrameStats& stats);
    // The engine was cleaned up after a quit request: the shell ends.
    void (*requestQuit)();
    // The motion sensors: started once the engine's graphics run; polled
    // each frame before the touch table is updated.
    void (*startMotionSensors)();
    void (*updateMotionSensors)();
)

void TavixInitRuntime(int32_t argc, const char* const* argv);
// The launch form: the data set is the bundle's "Data" folder, the script
// assemblies its "Managed" folder. The script runtime starts first, then the
// engine. False with "   Corvan intialization failed" or "   engine
// intialization failed" printed.
bool TavixInitApplication(const char* bundlePath);
// The engine alone, the runtime started by it (tests, tools, fuzzing).
bool TavixInitApplication(const char* dataFolder, const char* applicationFolder);
// The device, the shell's rendering set-up (notifyGfxInited), the engine's
// graphics, the motion sensors and the input tables; false with its "   %s"
// line printed.
bool TavixInitGraphics();
void TavixLoadFirstScene();
// One frame. True when the frame asked to quit: the engine has been cleaned
// up (TavixCleanup ran) and the shell should end.
bool TavixPlayerLoop();
void TavixSetFocus(bool focus);
void TavixCleanup();

// --- The frame (the shell's repaint) ------------------------------------------------------

// The player's target frame rate for the frame timer: 30 when none is set
// (0 or below), never above 60.
int32_t TavixGetTargetFrameRate();
// Input sources of the frame (motion sensors, then the touch table);
// nothing while the player is paused.
void TavixUpdateInput();
// The shell requests that wait for the next frame: the on-screen keyboard
// a script asked for is shown.
void TavixPreFrameUpdate();
// The device's present: builds the frame's record and hands it to the shell.
void TavixPresentWithFrameStats(const GfxDrawStats& drawStats);

// --- Life cycle -------------------------------------------------------------------------

// Pause state 2 (true) or 0, the pause listeners told; then the preferences
// are written to storage.
void TavixSetPaused(bool paused);
bool TavixIsPaused();
// Pending "OnApplicationPause" true / false for the next frame:
// TavixWillResignActive and TavixDidBecomeActive (ShellEvents.h).
// The player setting "iosAppInBackgroundBehavior" (0 without settings).
int32_t TavixGetAppInBackgroundBehavior();

// The graphics device's start hook, run after the first scene load.
void SetGfxDeviceStartHook(void (*hook)());
