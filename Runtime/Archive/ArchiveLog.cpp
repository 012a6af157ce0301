#include "Runtime/Archive/ArchiveLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/Logging/LogAssert.h"

void LogArchiveError(const char* format, ...)
{
    char stackBuffer[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = vsnprintf(stackBuffer, sizeof(stackBuffer), format, args);
    va_end(args);
    if (needed >= 0 && static_cast<size_t>(needed) >= sizeof(stackBuffer))
    {
        std::string text(static_cast<size_t>(needed) + 1, '\0');
        vsnprintf(&text[0], text.size(), format, copy);
        va_end(copy);
        LogMessage(text.c_str(), 0, "", 0, kLogError, 0);
        return;
    }
    va_end(copy);
    LogMessage(stackBuffer, 0, "", 0, kLogError, 0);
}
