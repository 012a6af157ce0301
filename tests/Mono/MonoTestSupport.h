#pragma once
// The script runtime tests run in one process with the runtime started once
// (MonoTestMain.cpp): the Managed folder holds TavixEngine.dll, TavixTests.dll
// and TavixTestsB.dll, and the context's script manager lists those three.

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

// A class of the fixture assembly (namespace TavixTests) or any other.
inline ScriptingClass* TestClass(const char* className, const char* nameSpace = "TavixTests")
{
    ScriptingClass* klass = FindScriptingClass("TavixTests.dll", nameSpace, className);
    EXPECT_NE(klass, nullptr) << nameSpace << "." << className;
    return klass;
}

// Every log entry (through the callbacks) and console line while alive.
class CapturedLog
{
public:
    struct Entry
    {
        std::string message;
        std::string stackTrace;
        int32_t logType;
        bool mainThread;
    };

    CapturedLog()
    {
        s_Current = this;
        GlobalCallbacks::Get().log.Register(&Collect);
        m_PreviousConsole = GetConsoleHook();
        SetConsoleHook(&CollectConsole);
    }
    ~CapturedLog()
    {
        SetConsoleHook(m_PreviousConsole);
        GlobalCallbacks::Get().log.Unregister(&Collect);
        s_Current = nullptr;
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<Entry> entries;
    std::string console;

private:
    static void Collect(const char* message, const char* stackTrace, int32_t logType, bool mainThread)
    {
        if (s_Current != nullptr)
            s_Current->entries.push_back(Entry{message, stackTrace, logType, mainThread});
    }
    static int CollectConsole(int32_t, const char* format, va_list args)
    {
        char line[16384];
        std::vsnprintf(line, sizeof(line), format, args);
        if (s_Current != nullptr)
            s_Current->console += line;
        return 0;
    }
    static inline CapturedLog* s_Current = nullptr;
    LogConsoleHook m_PreviousConsole = nullptr;
};

// The test internal calls (ScriptingExceptionsTests.cpp), registered by the
// test main once the runtime runs.
void RegisterTestInternalCalls();
