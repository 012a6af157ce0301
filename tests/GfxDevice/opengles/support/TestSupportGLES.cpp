#include "tests/GfxDevice/opengles/support/TestSupportGLES.h"

#include <cstdio>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
std::string s_Console;
std::vector<std::string> s_Errors;
LogConsoleHook s_PreviousHook = nullptr;

int CaptureConsole(int32_t consoleType, const char* format, va_list args)
{
    char buffer[4096];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (consoleType == kLogConsolePlain)
        s_Console += buffer;
    return 0;
}

void CaptureLog(const char* message, const char*, int32_t type, bool)
{
    if (type == kLogTypeError)
        s_Errors.push_back(message);
}
}

ConsoleCaptureGLES::ConsoleCaptureGLES()
{
    s_Console.clear();
    s_Errors.clear();
    s_PreviousHook = GetConsoleHook();
    SetConsoleHook(&CaptureConsole);
    GlobalCallbacks::Get().log.Register(&CaptureLog);
}

ConsoleCaptureGLES::~ConsoleCaptureGLES()
{
    GlobalCallbacks::Get().log.Unregister(&CaptureLog);
    SetConsoleHook(s_PreviousHook);
}

const std::string& ConsoleCaptureGLES::Console() const { return s_Console; }
const std::vector<std::string>& ConsoleCaptureGLES::Errors() const { return s_Errors; }

ScopedCommandLineGLES::ScopedCommandLineGLES(std::initializer_list<const char*> options)
{
    m_Arguments.push_back("tests");
    m_Arguments.insert(m_Arguments.end(), options.begin(), options.end());
    ParseCommandLine(int32_t(m_Arguments.size()), m_Arguments.data());
}

ScopedCommandLineGLES::~ScopedCommandLineGLES() { ParseCommandLine(0, nullptr); }
