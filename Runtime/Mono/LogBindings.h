#pragma once
// The native side of the engine assembly's logging members (their prototypes
// are the generated internal-call prototypes):
// - DebugLogHandler_Internal_Log: the log type (0 error, 1 assert, 2 warning,
//   3 log, 4 exception; anything else is an assert) becomes the log mode
//   0x4100, 0x204000, 0x4200, 0x4400 or 0x24000; the context wrapper's
//   instance ID (0 for null) names the object.
// - DebugLogHandler_Internal_LogException: the exception's message and stack
//   trace, under the context's instance ID.
// - Debug_get_isDebugBuild: the build settings' development-build flag
//   (false before the settings are loaded).
// - UnhandledExceptionHandler_NativeUnhandledExceptionHandler: an exception
//   nothing caught ends the process when it reached the main thread (the
//   shell's forced crash, else exit status 1); on any other thread it
//   returns.

#include <cstdint>

#include "Runtime/Utilities/Seam.h"

TAVIX_SEAMS(UnhandledExceptionSeams,
    // Ends the process at once as an abnormal termination, no clean-up (the
    // application shell fills it).
    void (*forceCrash)();
)

uint32_t LogTypeToLogMode(int32_t logType);
