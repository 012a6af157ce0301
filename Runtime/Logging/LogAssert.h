#pragma once
// The one log routine every diagnostic of the engine goes through.

#include <cstdint>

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

void LogMessage(const char* message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
                int32_t instanceID, int64_t identifier = 0, void* unused = nullptr);

// Plain console text (printf format).
void PrintConsoleMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define ErrorString(message) LogMessage((message), 0, "", __LINE__, kLogError, 0)
#define ErrorStringObject(message, instanceID) LogMessage((message), 0, "", __LINE__, kLogError, (instanceID))
#define WarningString(message) LogMessage((message), 0, "", __LINE__, kLogScriptingWarning, 0)
#define LogString(message) LogMessage((message), 0, "", __LINE__, kLogLog, 0)
