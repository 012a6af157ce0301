// Stand-in until the full log routine lands: prints the message.
#include "Runtime/Logging/LogAssert.h"

#include <cstdarg>
#include <cstdio>

void LogMessage(const char* message, int32_t, const char*, int32_t, uint32_t, int32_t, int64_t, void*)
{
    std::fprintf(stdout, "%s\n", message);
    std::fflush(stdout);
}

void PrintConsoleMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}
