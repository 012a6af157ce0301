/*
 * Collects console log lines in one shared string: the constructor saves the current console hook
 * and installs its own, and Stop puts the saved one back. Text and saved hook are file-wide, so
 * captures must not overlap.
 */
#include "TestSupport.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Logging/LogAssert.h"

namespace
{
std::string s_Captured;
LogConsoleHook s_PreviousHook;

int CaptureConsoleLine(int32_t, const char* format, va_list args)
{
    char buffer[8192];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    s_Captured += buffer;
    s_Captured += '\n';
    return 0;
}
}

LogCapture::LogCapture()
{
    s_Captured.clear();
    s_PreviousHook = GetConsoleHook();
    SetConsoleHook(CaptureConsoleLine);
}

LogCapture::~LogCapture()
{
    Stop();
}

std::string LogCapture::Stop()
{
    if (!m_Stopped)
    {
        SetConsoleHook(s_PreviousHook);
        m_Stopped = true;
    }
    return s_Captured;
}
