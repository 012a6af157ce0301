#pragma once
// The one log routine every diagnostic of the engine goes through.
//
// LogMessage lets the script runtime attach a managed stack trace (the log
// entry hook), hands the message to the log callbacks of the global callback
// table (GlobalCallbacks::Get().log) and prints one decorated line to the
// console through the console hook, which the application shell may take
// over. Messages are complete sentences, formatted beforehand with
// FormatString (Runtime/Utilities/StringUtilities.h).
//
// Threads: any thread may log. A message logged from inside logging on the
// same thread (a log callback that logs) is dropped. LogMessageOnce and
// ClearLogMessagesOnce are main-thread operations. Hooks and the stack-trace
// log type are set during start-up, before other threads log.

#include <cstdarg>
#include <cstdint>
#include <string>

// Mode flags given with every message (any combination).
enum LogMessageFlags : uint32_t
{
    kLogError = 0x1,
    kLogAssert = 0x2,
    kLogLog = 0x4,
    kLogFatal = 0x10,            // internal error with a fixed text, given as 0x11
    kLogAssetImportError = 0x40,
    kLogAssetImportWarning = 0x80,
    kLogScriptingError = 0x100,
    kLogScriptingWarning = 0x200,
    kLogScriptingLog = 0x400,
    kLogScriptCompileError = 0x800,
    kLogScriptCompileWarning = 0x1000,
    kLogStickyError = 0x2000,
    kLogMayIgnoreLineNumber = 0x4000,
    kLogReportBug = 0x8000,      // fatal report, given as 0x8011
    kLogScriptingException = 0x20000,
    kLogDontExtractStacktrace = 0x40000,
    kLogGraphicsError = 0x100000,
    kLogScriptingAssertion = 0x200000,
};

// What log callbacks receive.
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// What the console hook receives: 0 error, 1 assert, 2 warning, 3 log, and
// 5 for plain text from PrintConsoleMessage.
enum LogConsoleType : int32_t
{
    kLogConsoleError = 0,
    kLogConsoleAssert = 1,
    kLogConsoleWarning = 2,
    kLogConsoleLog = 3,
    kLogConsolePlain = 5,
};

// Stack-trace log type: which messages carry file, line and stack trace.
enum StackTraceLogType : int32_t
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1, // the value at start
    kStackTraceLogFull = 2,
};

void LogMessage(const char* message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
                int32_t instanceID, int64_t identifier = 0, void* unused = nullptr);

// LogMessage's output stage alone: the entry, with the stack traces the
// caller already has (for the callbacks and for the console), goes to the
// log callbacks and the console without running the log entry hook. The
// script runtime reports managed exceptions through it. Same threads and
// re-entrancy rule as LogMessage.
void WriteLogEntry(const char* message, const char* callbackStackTrace, const char* consoleStackTrace,
                   int32_t errorNum, const char* file, int32_t line, uint32_t mode, int32_t instanceID,
                   int64_t identifier = 0, void* unused = nullptr);

// The entry the log is writing on the calling thread, whole: what LogMessage
// or WriteLogEntry was given (file and line as the hook left them, the stack
// traces after the stack-trace setting), above all the object it is about
// (instanceID, 0 for none). The log callbacks and the console hook read it
// for what their own arguments do not carry. Null outside them.
struct LogEntry
{
    const char* message;
    const char* callbackStackTrace;
    const char* consoleStackTrace;
    int32_t errorNum;
    const char* file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;
    int64_t identifier;
};
const LogEntry* GetCurrentLogEntry();

// Plain console text (printf format), console type 5.
void PrintConsoleMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text line by line through PrintConsoleMessage: leading and
// empty lines are skipped, a line longer than maxLineLength is cut into
// pieces of that length. -1 means 1023.
void PrintMultilineToConsole(const char* text, int32_t maxLineLength = -1);

// Logs {message, mode, instanceID} once: a repetition is dropped until
// ClearLogMessagesOnce (the player calls it after a level change). Messages
// logged before run-time initialisation are not remembered. Main thread only.
void LogMessageOnce(const std::string& message, uint32_t mode, int32_t instanceID);
void ClearLogMessagesOnce();

// The log type (callbacks) and console type (console hook) of a mode.
LogType LogModeToLogType(uint32_t mode);
LogConsoleType LogModeToConsoleType(uint32_t mode);

// Installed by the script runtime while it runs: may fill the stack trace for
// the callbacks and the one printed on the console, and change file and line.
typedef void (*LogEntryHook)(const std::string& message, std::string& callbackStackTrace,
                             std::string& consoleStackTrace, int32_t errorNum, std::string& file,
                             int32_t& line, uint32_t mode, int32_t instanceID);
void SetLogEntryHook(LogEntryHook hook);
LogEntryHook GetLogEntryHook();

// Installed by the application shell (and by tests): receives every console
// line as (console type, printf format, arguments). Returning 0 means the
// line was handled and nothing is printed; any other value lets the engine
// write it to standard output as well. Null restores plain printing.
typedef int (*LogConsoleHook)(int32_t consoleType, const char* format, va_list args);
void SetConsoleHook(LogConsoleHook hook);
LogConsoleHook GetConsoleHook();

// Set once while the command line is parsed (0, 1 or 2; other values are
// ignored).
void SetStackTraceLogType(int32_t type);
int32_t GetStackTraceLogType();

#define ErrorString(message) LogMessage((message), 0, "", __LINE__, kLogError, 0)
#define ErrorStringObject(message, instanceID) LogMessage((message), 0, "", __LINE__, kLogError, (instanceID))
#define WarningString(message) LogMessage((message), 0, "", __LINE__, kLogScriptingWarning, 0)
#define LogString(message) LogMessage((message), 0, "", __LINE__, kLogLog, 0)

// Convenience for messages built with FormatString.
inline void LogMessage(const std::string& message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
                       int32_t instanceID)
{
    LogMessage(message.c_str(), errorNum, file, line, mode, instanceID);
}
