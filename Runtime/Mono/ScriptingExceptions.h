#pragma once
// Managed exceptions: raised into the calling script, and reported when they
// escape managed code that native code called.
//
// Raising. An internal call that finds the script misusing the engine
// raises a managed exception by class name with a printf-style message
// (formatted into 5120 bytes; longer texts are cut to their first 5119
// bytes). The exception is set pending on the calling thread and the raise
// function returns; the caller must return at once, changing nothing more,
// and the runtime throws the exception into the script when the internal
// call returns. Nothing unwinds through native frames, so destructors of
// the caller's locals run as usual. When the exception cannot be made (its
// class is missing, or has no constructor taking a string) the message is
// logged as an error instead.
//
// Reporting. LogScriptingException writes one log entry (mode 0x20104, file
// "currently not available on corvan", line -1) carrying the exception's
// message and managed stack trace, as the engine assembly's
// StackTraceUtility formats them.
//
// Raising runs on the thread that called into the engine; it needs a
// managed caller (an internal call).

#include <cstdarg>
#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Mono/ScriptingTypes.h"

enum { kScriptingExceptionMessageSize = 5120 };

// Any exception class of the core library, looked up by namespace and name.
void RaiseScriptingException(const char* nameSpace, const char* className, const char* format, va_list args);
void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// TavixEngine.TavixException, from the first script assembly of the script
// manager's list.
void RaiseTavixException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.NullReferenceException with an empty message (a null or destroyed
// receiver). The object is not used.
void RaiseNullReferenceForObject(ScriptingObject* object);
// Raises NullReferenceException "(null)" for a null pointer; returns the
// pointer either way (callers return when it is null).
template<class T>
T* RaiseIfNull(T* pointer)
{
    if (pointer == nullptr)
        RaiseNullException("(null)");
    return pointer;
}

// A new exception object of the class made through its constructor taking
// one string. Null when the class has no such constructor; when the
// constructor throws, its exception.
ScriptingException* CreateScriptingException(ScriptingClass* klass, const char* message);

// What an exception's report carries.
struct ScriptingExceptionText
{
    std::string message;
    std::string processedStackTrace;
    std::string stackTrace;
    int32_t errorNumber = 0;
    std::string file;
    int32_t line = 0;
};

// The entry's fixed source position.
extern const char* const kScriptingExceptionFile;

// Fills the record through StackTraceUtility.ExtractStringFromExceptionInternal
// and PostprocessStacktrace. Without those methods the texts stay empty.
void ExtractExceptionStrings(ScriptingException* exception, ScriptingExceptionText& text);
// One entry through the log's output stage (WriteLogEntry): prefix +
// message, the processed and raw traces, mode 0x20104, the instance ID. The
// log's stack-trace hook does not run for it.
void LogScriptingException(ScriptingException* exception, InstanceID instanceID, const char* prefix);
// Rewrites a managed stack trace for the log through
// StackTraceUtility.PostprocessStacktrace; output is left as it was when the
// method is missing or throws.
void PostprocessStackTrace(const char* stackTrace, std::string& output);

// The log's stack-trace hook (installed while the script assemblies are
// loaded): attaches the managed stack trace of the current script call to
// messages logged on the main thread.
void ExtractLogStackTrace(const std::string& message, std::string& processedStackTrace, std::string& stackTrace,
                          int32_t errorNumber, std::string& file, int32_t& line, uint32_t mode, int32_t instanceID);
