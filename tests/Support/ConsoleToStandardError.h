#pragma once

// A console hook (SetConsoleHook) that writes every console line to standard
// error, where death tests and the run's own log read them.

#include <cstdarg>
#include <cstdint>
#include <cstdio>

inline int ConsoleToStandardError(int32_t, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return 0;
}
