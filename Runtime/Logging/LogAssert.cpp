/*
 * Turns a diagnostic into one call of the log callbacks followed by one console line. LogMessage
 * runs the entry hook, which may supply stack traces and change file and line, then applies the
 * stack-trace setting; WriteLogEntry starts from the traces it is given. Both take the same
 * per-thread guard and pass a LogEntry to OutputEntry, which publishes it for GetCurrentLogEntry
 * while callbacks and console hook run. The hooks and the setting are plain globals without a
 * lock, so they have to be in place before other threads log.
 */
#include "Runtime/Logging/LogAssert.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
LogEntryHook s_LogEntryHook = nullptr;
LogConsoleHook s_ConsoleHook = nullptr;
int32_t s_StackTraceLogType = kStackTraceLogScriptOnly;

// Set while the calling thread is inside LogMessage: a message logged from
// there (a callback that logs) is dropped instead of recursing.
thread_local bool t_InsideLogMessage = false;
// The entry being written on this thread (GetCurrentLogEntry).
thread_local const LogEntry* t_CurrentEntry = nullptr;

// Once-only messages: ordered by instance ID, then mode, then text.
typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemUtility>> UtilityString;

struct LogOnceEntry
{
    UtilityString text;
    int32_t mode;
    int32_t instanceID;

    // The integers are compared first, so texts are compared only between entries of equal ID and
    // mode. All three take part: the same text for objects 5 and 6 makes two entries and is logged
    // twice.
    bool operator<(const LogOnceEntry& other) const
    {
        if (instanceID != other.instanceID)
            return instanceID < other.instanceID;
        if (mode != other.mode)
            return mode < other.mode;
        return text < other.text;
    }
};

typedef std::set<LogOnceEntry, std::less<LogOnceEntry>, StlAllocator<LogOnceEntry, kMemUtility>> LogOnceSet;

// Get returns null until run-time initialisation has created the set, so its users test for that;
// LogMessageOnce then logs without remembering.
RuntimeStatic<LogOnceSet> s_LogMessages(kMemUtility, 16, "LogMessages", "", kRuntimeStaticCreateAtInitialize);

void VPrintConsole(int32_t consoleType, const char* format, va_list args)
{
    if (s_ConsoleHook != nullptr)
    {
        // The hook gets its own copy because reading a va_list uses it up, and args is still
        // needed by vfprintf when the hook returns non-zero.
        va_list copy;
        va_copy(copy, args);
        int handled = s_ConsoleHook(consoleType, format, copy);
        va_end(copy);
        if (handled == 0)
            return;
    }
    std::vfprintf(stdout, format, args);
    std::fflush(stdout);
}

void PrintConsole(int32_t consoleType, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintConsole(int32_t consoleType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VPrintConsole(consoleType, format, args);
    va_end(args);
}
}

// The first matching group wins: 0x201 (kLogScriptingWarning with kLogError) gives kLogTypeError.
// A mode with none of the tested bits, 0 included, gives kLogTypeLog.
LogType LogModeToLogType(uint32_t mode)
{
    if (mode & kLogScriptingException)
        return kLogTypeException;
    if (mode & (kLogGraphicsError | kLogStickyError | kLogScriptCompileError | kLogScriptingError |
                kLogAssetImportError | kLogFatal | kLogError))
        return kLogTypeError;
    if (mode & (kLogScriptingAssertion | kLogAssert))
        return kLogTypeAssert;
    if (mode & (kLogScriptCompileWarning | kLogScriptingWarning | kLogAssetImportWarning))
        return kLogTypeWarning;
    return kLogTypeLog;
}

// Tests the log bits first, unlike LogModeToLogType, so the two can differ for one mode: 0x5
// (kLogError with kLogLog) is kLogConsoleLog here but kLogTypeError there. A mode that passes no
// test falls to kLogConsoleError.
LogConsoleType LogModeToConsoleType(uint32_t mode)
{
    if (mode & (kLogScriptingLog | kLogLog))
        return kLogConsoleLog;
    if (mode & (kLogScriptingWarning | kLogAssetImportWarning))
        return kLogConsoleWarning;
    if (mode & (kLogScriptingAssertion | kLogAssert))
        return kLogConsoleAssert;
    return kLogConsoleError;
}

namespace
{
// The output stage: callbacks, then one console line. The caller holds the
// re-entrancy guard.
void OutputEntry(const LogEntry& entry)
{
    // The entry is a temporary of the caller, so this pointer is reset before returning; left set,
    // GetCurrentLogEntry would hand out a dangling pointer.
    t_CurrentEntry = &entry;
    const char* const message = entry.message;
    const char* const consoleStackTrace = entry.consoleStackTrace;
    const char* const file = entry.file;
    const int32_t errorNum = entry.errorNum;
    const int32_t line = entry.line;
    const uint32_t mode = entry.mode;
    GlobalCallbacks::Get().log.Invoke(message, entry.callbackStackTrace, static_cast<int32_t>(LogModeToLogType(mode)),
                                      CurrentThread::IsMainThread());

    std::string consoleText = message;
    if (consoleStackTrace[0] != '\0')
    {
        consoleText += '\n';
        consoleText += consoleStackTrace;
    }
    // Tested after the stack trace was joined on, so a one-line message with a trace also gets its
    // location on a separate line.
    const bool multiline = consoleText.find('\n') != std::string::npos;
    const int32_t consoleType = LogModeToConsoleType(mode);

    // A non-zero error number prints file and line whatever the setting. With errorNum 0 and
    // kStackTraceLogNone, mode 0x4 prints the bare message, while 0x200 still shows file and line.
    if (errorNum != 0)
    {
        if (multiline)
            PrintConsole(consoleType, "%s \n(Error: %i Filename: %s Line: %i)\n\n", consoleText.c_str(), errorNum, file, line);
        else
            PrintConsole(consoleType, "%s (Error: %i Filename: %s Line: %i)\n", consoleText.c_str(), errorNum, file, line);
    }
    else if (s_StackTraceLogType != kStackTraceLogNone || (mode & (kLogScriptingError | kLogScriptingWarning)) != 0)
    {
        if (multiline)
            PrintConsole(consoleType, "%s \n(Filename: %s Line: %i)\n\n", consoleText.c_str(), file, line);
        else
            PrintConsole(consoleType, "%s (Filename: %s Line: %i)\n", consoleText.c_str(), file, line);
    }
    else
    {
        PrintConsole(consoleType, "%s\n", message);
    }
    t_CurrentEntry = nullptr;
}
}

const LogEntry* GetCurrentLogEntry() { return t_CurrentEntry; }

void LogMessage(const char* message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
                int32_t instanceID, int64_t identifier, void*)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    // A message logged from inside logging on this thread (a log callback, or
    // the stack-trace hook itself) is dropped. The guard is taken before the
    // hook runs so that a hook which logs cannot recurse without end.
    if (t_InsideLogMessage)
        return;
    t_InsideLogMessage = true;

    std::string callbackStackTrace;
    std::string consoleStackTrace;
    std::string hookFile;
    if (s_LogEntryHook != nullptr)
    {
        // The hook may rewrite the file name; file then points into hookFile, which has to stay
        // alive until OutputEntry is done.
        hookFile = file;
        s_LogEntryHook(std::string(message), callbackStackTrace, consoleStackTrace, errorNum, hookFile, line, mode,
                       instanceID);
        file = hookFile.c_str();
    }
    // Has to follow the hook, which may have filled both traces.
    if (s_StackTraceLogType == kStackTraceLogNone)
    {
        callbackStackTrace.clear();
        consoleStackTrace.clear();
    }

    OutputEntry({message, callbackStackTrace.c_str(), consoleStackTrace.c_str(), errorNum, file, line, mode, instanceID,
                 identifier});
    t_InsideLogMessage = false;
}

void WriteLogEntry(const char* message, const char* callbackStackTrace, const char* consoleStackTrace,
                   int32_t errorNum, const char* file, int32_t line, uint32_t mode, int32_t instanceID,
                   int64_t identifier, void*)
{
    if (t_InsideLogMessage)
        return;
    t_InsideLogMessage = true;
    OutputEntry({message != nullptr ? message : "", callbackStackTrace != nullptr ? callbackStackTrace : "",
                 consoleStackTrace != nullptr ? consoleStackTrace : "", errorNum, file != nullptr ? file : "", line,
                 mode, instanceID, identifier});
    t_InsideLogMessage = false;
}

void PrintConsoleMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VPrintConsole(kLogConsolePlain, format, args);
    va_end(args);
}

// Cuts by length without looking for word ends. With maxLineLength 4, "abcdefghij", two line
// breaks and "k" print as "abcd", "efgh", "ij" and "k".
void PrintMultilineToConsole(const char* text, int32_t maxLineLength)
{
    if (text == nullptr)
        return;
    if (maxLineLength < 0)
        maxLineLength = 1023;
    if (maxLineLength == 0)
        maxLineLength = 1; // a zero width would never advance

    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    const char* p = text;
    while (isBreak(*p))
        ++p;
    while (*p != '\0')
    {
        const char* end = p;
        while (*end != '\0' && !isBreak(*end))
            ++end;
        size_t length = static_cast<size_t>(end - p);
        if (length > static_cast<size_t>(maxLineLength))
        {
            // The rest of the line is printed as the next piece.
            length = static_cast<size_t>(maxLineLength);
            end = p + length;
        }
        std::string piece(p, length);
        // The text is passed as an argument, not as the format, so a percent sign in it is printed
        // as it stands.
        PrintConsoleMessage("%s\n", piece.c_str());
        p = end;
        while (isBreak(*p))
            ++p;
    }
}

void LogMessageOnce(const std::string& message, uint32_t mode, int32_t instanceID)
{
    if (LogOnceSet* set = s_LogMessages.Get())
    {
        LogOnceEntry entry{UtilityString(message.c_str(), message.size()), static_cast<int32_t>(mode), instanceID};
        if (!set->insert(std::move(entry)).second)
            return;
    }
    LogMessage(message.c_str(), 0, "", 0, mode, instanceID);
}

void ClearLogMessagesOnce()
{
    if (LogOnceSet* set = s_LogMessages.Get())
        set->clear();
}

void SetLogEntryHook(LogEntryHook hook) { s_LogEntryHook = hook; }
LogEntryHook GetLogEntryHook() { return s_LogEntryHook; }
void SetConsoleHook(LogConsoleHook hook) { s_ConsoleHook = hook; }
LogConsoleHook GetConsoleHook() { return s_ConsoleHook; }

void SetStackTraceLogType(int32_t type)
{
    if (type >= kStackTraceLogNone && type <= kStackTraceLogFull)
        s_StackTraceLogType = type;
}

int32_t GetStackTraceLogType() { return s_StackTraceLogType; }
