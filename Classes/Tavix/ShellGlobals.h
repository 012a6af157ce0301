#pragma once
// Process-wide state of the application shell, set up once at process start
// (TavixInitShellGlobals) and read by the controller, the surfaces and the
// engine's queries: the rendering API chosen at launch, the OS version
// flags of the device profile, and the frame loop's flags.
//
// The OS version comes from the host's device profile (HostOptions.h), never
// from the kernel: the flags say which system the game believes it runs on.
//
// Main thread only, but for the frame flags (below).

#include <atomic>
#include <cstdarg>
#include <cstdint>

enum TavixRenderingAPI : int32_t
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

struct ShellOSVersionFlags
{
    bool ios70orNewer = false;
    bool ios80orNewer = false;
    bool ios81orNewer = false;
    bool ios82orNewer = false;
    bool ios90orNewer = false;
    bool ios91orNewer = false;
};

// The frame loop's flags (TavixAppController sets them). Atomic: with the
// threaded device the render thread reads them when it presents.
struct ShellFrameFlags
{
    std::atomic<bool> renderingInited = false;  // the device exists and rendering is set up
    std::atomic<bool> engineReady = false;      // the first scene is loaded, the game shown
    std::atomic<bool> skipPresent = false;      // frames run outside the frame timer are not shown
    std::atomic<bool> quitting = false;         // no frame runs or presents
};

ShellOSVersionFlags& GetShellOSVersionFlags();
ShellFrameFlags& GetShellFrameFlags();

// Numeric comparison of dotted version texts ("9.10" is above "9.9"); a
// missing component counts as 0.
int32_t CompareSystemVersions(const char* a, const char* b);
void ComputeOSVersionFlags(const char* systemVersion);

// Process start, before the runtime: the crash hook, the OS version flags
// of the device profile's system version, and the console's way out (the
// system log when stdout is not a file).
void TavixInitShellGlobals(const char* systemVersion);
// Writes a console line to the system log; 1: stdout gets it too.
int TavixLogToSystemLog(int32_t logType, const char* format, va_list args);

// Back to the process-start state (tests that run the shell twice).
void ResetShellGlobals();
