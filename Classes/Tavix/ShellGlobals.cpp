/*
 * Holds the shell's process-wide flags, handed out by reference, and sets them up at process
 * start. The version flags come from comparing the given version text with fixed thresholds, and
 * console output gains the system log when stdout has no file position.
 */
#include "Classes/Tavix/ShellGlobals.h"

#include <syslog.h>

#include <cstdio>
#include <cstdlib>

#include "Classes/Tavix/ObjCRuntime.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
ShellOSVersionFlags s_OSVersion;
ShellFrameFlags s_FrameFlags;
}

ShellOSVersionFlags& GetShellOSVersionFlags()
{
    return s_OSVersion;
}

ShellFrameFlags& GetShellFrameFlags()
{
    return s_FrameFlags;
}

int32_t CompareSystemVersions(const char* a, const char* b)
{
    // Runs until both texts are used up, so "7" equals "7.0": 7 meets 7, then the missing part
    // counts as 0. "9.10" beats "9.9" because 10 is compared with 9 as a number.
    while (*a != '\0' || *b != '\0')
    {
        char* endA = nullptr;
        char* endB = nullptr;
        const long partA = *a != '\0' ? std::strtol(a, &endA, 10) : 0;
        const long partB = *b != '\0' ? std::strtol(b, &endB, 10) : 0;
        if (partA != partB)
            return partA < partB ? -1 : 1;
        // Past the number and its dot; a text that is no number ends here.
        a = endA != nullptr && endA != a ? endA + (*endA == '.' ? 1 : 0) : "";
        b = endB != nullptr && endB != b ? endB + (*endB == '.' ? 1 : 0) : "";
    }
    return 0;
}

void ComputeOSVersionFlags(const char* systemVersion)
{
    // Null acts as an empty text, which compares as version 0 and leaves every flag false.
    const char* version = systemVersion != nullptr ? systemVersion : "";
    s_OSVersion.ios70orNewer = CompareSystemVersions(version, "7.0") >= 0;
    s_OSVersion.ios80orNewer = CompareSystemVersions(version, "8.0") >= 0;
    s_OSVersion.ios81orNewer = CompareSystemVersions(version, "8.1") >= 0;
    s_OSVersion.ios82orNewer = CompareSystemVersions(version, "8.2") >= 0;
    s_OSVersion.ios90orNewer = CompareSystemVersions(version, "9.0") >= 0;
    s_OSVersion.ios91orNewer = CompareSystemVersions(version, "9.1") >= 0;
}

int TavixLogToSystemLog(int32_t, const char* format, va_list args)
{
    va_list copy;
    // vsyslog uses up the list it is given; the copy leaves the caller's intact for the stdout
    // output that follows.
    va_copy(copy, args);
    vsyslog(LOG_NOTICE, format, copy);
    va_end(copy);
    return 1;
}

void TavixInitShellGlobals(const char* systemVersion)
{
    TavixInstallUncaughtExceptionHandler();
    ComputeOSVersionFlags(systemVersion);
    std::fputc('\n', stdout);
    // A pipe or terminal has no position, so ftell answers -1 there.
    if (std::ftell(stdout) < 0)
        SetConsoleHook(&TavixLogToSystemLog);
}

void ResetShellGlobals()
{
    s_OSVersion = ShellOSVersionFlags();
    // Atomics cannot be copied as a struct, so each flag is cleared by itself; a new flag needs
    // its own line here.
    s_FrameFlags.renderingInited = false;
    s_FrameFlags.engineReady = false;
    s_FrameFlags.skipPresent = false;
    s_FrameFlags.quitting = false;
}
