/*
 * Routes managed log calls, the debug-build query and the unhandled-exception hook into the
 * engine's log and process control. Both log entry points reduce the optional context wrapper to
 * an instance ID before logging. Plain messages also have their log type mapped to mode bits,
 * while exceptions go to the shared exception logger.
 */
#include "Runtime/Mono/LogBindings.h"

#include <cstdio>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Threads/CurrentThread.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

uint32_t LogTypeToLogMode(int32_t logType)
{
    static const uint32_t kModes[] = {
        kLogScriptingError | kLogMayIgnoreLineNumber,        // 0x4100 error
        kLogScriptingAssertion | kLogMayIgnoreLineNumber,    // 0x204000 assert
        kLogScriptingWarning | kLogMayIgnoreLineNumber,      // 0x4200 warning
        kLogScriptingLog | kLogMayIgnoreLineNumber,          // 0x4400 log
        kLogScriptingException | kLogMayIgnoreLineNumber,    // 0x24000 exception
    };
    // The cast folds both range checks into one: -1 becomes 4294967295, fails the test below and
    // takes entry 1, the assert mode.
    const uint32_t index = uint32_t(logType);
    return index < 5 ? kModes[index] : kModes[1];
}

// Where script log entries say they come from (the mode lets the console
// leave the line out).
static const char kScriptLogFile[] = "artifacts/generated/common/runtime/TavixEngineDebugBindings.gen";
static const int32_t kScriptLogLine = 37;

void DebugLogHandler_Internal_Log(int32_t logType, ScriptingString* message, ScriptingObject* context)
{
    const std::string text = ScriptingStringToUTF8(message);
    LogMessage(text.c_str(), 0, kScriptLogFile, kScriptLogLine, LogTypeToLogMode(logType),
               ScriptingObjectGetInstanceID(context));
}

void DebugLogHandler_Internal_LogException(ScriptingException* exception, ScriptingObject* context)
{
    if (exception == nullptr)
        return;
    LogScriptingException(exception, ScriptingObjectGetInstanceID(context), "");
}

ScriptingBool Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    if (!CurrentThread::IsMainThread())
        return;
    PrintConsoleMessage("An exception no script caught reached the main thread; the player ends.\n");
    // _exit does not flush stdio buffers, so without this the message above could be lost.
    std::fflush(stdout);
    if (Seam<UnhandledExceptionSeams>().forceCrash != nullptr)
        Seam<UnhandledExceptionSeams>().forceCrash();
    // Reached when no crash hook is set, or when the hook returns. Exit handlers and static
    // destructors do not run.
    _exit(1);
}
