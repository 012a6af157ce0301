#pragma once
// Shared set-up of the archive fuzzers: a FileSystem with "mem:/" and a
// console that stays quiet (a damaged archive logs an error per input).

#include <cstdarg>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

inline int SilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// Once per process (libFuzzer and the plain replay both call it per input).
inline void InitializeArchiveFuzzing()
{
    static const bool initialized = [] {
        SetConsoleHook(SilentConsole);
        CreateFileSystem();
        GetFileSystem()->AcquireMemoryFileSystem();
        return true;
    }();
    (void)initialized;
}
