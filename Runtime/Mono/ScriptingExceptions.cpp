/*
 * Carries errors across the border between native and managed code, in both directions. The raise
 * functions format a message, build a managed exception and leave it pending, so that it is thrown
 * once the native function returns to managed code. The other way, LogScriptingException has
 * managed helpers take an exception apart and writes the texts to the log. ExtractLogStackTrace
 * gets a managed stack trace for a log message, and both paths share PostprocessStackTrace, which
 * hands over the project folder on its first call.
 */
#include "Runtime/Mono/ScriptingExceptions.h"

#include <cstdio>
#include <string_view>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/StringUtilities.h"

const char* const kScriptingExceptionFile = "currently not available on corvan";

namespace
{
const uint32_t kScriptingExceptionLogMode = kLogScriptingException | kLogScriptingError | kLogLog; // 0x20104

// Set by the first call of PostprocessStackTrace, whether or not the managed method exists, and
// not cleared here.
bool s_ProjectFolderSet = false;

// The engine assembly: the first of the script manager's list.
ScriptingImage* FirstScriptImage()
{
    // Null while there is no script manager. RaiseTavixException then finds no class, and its
    // message ends up in the log.
    const MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetAssemblyImage(0) : nullptr;
}

void SetPending(ScriptingClass* klass, const char* message)
{
    ScriptingException* exception = CreateScriptingException(klass, message);
    if (exception == nullptr)
    {
        // No script can receive it: the report goes to the log instead.
        ErrorString(message);
        return;
    }
    // Nothing is thrown at this point: the native caller runs on and has to return by itself
    // before the script sees the exception. The true lets a later exception replace one that is
    // already pending.
    mono_runtime_set_pending_exception(exception, true);
}

void VRaise(ScriptingImage* image, const char* nameSpace, const char* className, const char* format, va_list args)
{
    // A longer message is cut to the buffer size less one, with the terminating zero kept. The
    // arguments are used up by the formatting, so a caller must not read them again.
    char message[kScriptingExceptionMessageSize];
    std::vsnprintf(message, sizeof(message), format, args);
    SetPending(ScriptingClassFromNameInImage(image, nameSpace, className), message);
}
}

// Gives null when the class is null, has no constructor with a single string parameter, or no
// object can be made; SetPending relies on that to fall back to the log.
ScriptingException* CreateScriptingException(ScriptingClass* klass, const char* message)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingMethod* constructor = nullptr;
    void* iterator = nullptr;
    while (ScriptingMethod* method = mono_class_get_methods(klass, &iterator))
    {
        // Only the class's own methods are listed, which suits constructors since they are not
        // inherited. Of ArgumentException's constructors, the one taking just a message matches,
        // while the one taking a message and a parameter name fails the count.
        if (std::string_view(ScriptingMethodGetName(method)) == ".ctor" && ScriptingMethodGetParamCount(method) == 1 &&
            ScriptingTypeGetKind(ScriptingMethodGetParamType(method, 0)) == kScriptingTypeString)
        {
            constructor = method;
            break;
        }
    }
    ScriptingObject* exception = constructor != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (exception == nullptr)
        return nullptr;
    ScriptingArguments arguments;
    arguments.AddObject(ScriptingStringNew(message));
    ScriptingException* thrown = nullptr;
    ScriptingInvokeMethod(constructor, exception, &arguments, &thrown);
    // If the constructor itself throws, its exception is returned in place of the half-built
    // object.
    return thrown != nullptr ? thrown : reinterpret_cast<ScriptingException*>(exception);
}

void RaiseScriptingException(const char* nameSpace, const char* className, const char* format, va_list args)
{
    VRaise(ScriptingGetCorlibImage(), nameSpace, className, format, args);
}

// The image expression sits inside the generated function and is evaluated at each call, so
// RaiseTavixException sees the script manager as it is at that moment.
#define TAVIX_DEFINE_RAISE(NAME, IMAGE, NAMESPACE, CLASS)  \
    void NAME(const char* format, ...)                     \
    {                                                      \
        va_list args;                                      \
        va_start(args, format);                            \
        VRaise((IMAGE), (NAMESPACE), (CLASS), format, args); \
        va_end(args);                                      \
    }

TAVIX_DEFINE_RAISE(RaiseNullException, ScriptingGetCorlibImage(), "System", "NullReferenceException")
TAVIX_DEFINE_RAISE(RaiseArgumentException, ScriptingGetCorlibImage(), "System", "ArgumentException")
TAVIX_DEFINE_RAISE(RaiseInvalidOperationException, ScriptingGetCorlibImage(), "System", "InvalidOperationException")
TAVIX_DEFINE_RAISE(RaiseSecurityException, ScriptingGetCorlibImage(), "System.Security", "SecurityException")
TAVIX_DEFINE_RAISE(RaiseTavixException, FirstScriptImage(), "TavixEngine", "TavixException")
#undef TAVIX_DEFINE_RAISE

void RaiseNullReferenceForObject(ScriptingObject*)
{
    // Goes straight to SetPending, as there is no format to expand; the exception gets an empty
    // message.
    SetPending(ScriptingClassFromNameInImage(ScriptingGetCorlibImage(), "System", "NullReferenceException"), "");
}

// Leaves the output untouched when the managed method is missing or throws, so callers keep
// whatever they passed in.
void PostprocessStackTrace(const char* stackTrace, std::string& output)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (!s_ProjectFolderSet)
    {
        // Set before the managed call, so that a nested call of this function during it does not
        // start the hand-over again.
        s_ProjectFolderSet = true;
        if (core.setProjectFolder != nullptr)
        {
            ScriptingInvocation setFolder(core.setProjectFolder);
            setFolder.Arguments().AddObject(ScriptingStringNew("CorvanTOBEIMPLEMENTED"));
            setFolder.Invoke();
        }
    }
    if (core.postprocessStacktrace == nullptr)
        return;
    ScriptingInvocation postprocess(core.postprocessStacktrace);
    // A failure is reported below as a plain console line. Logging it through
    // LogScriptingException would lead back into this function.
    postprocess.logException = false;
    postprocess.Arguments().AddObject(ScriptingStringNew(stackTrace));
    postprocess.Arguments().AddBoolean(true);
    ScriptingObject* result = postprocess.Invoke();
    if (postprocess.exception != nullptr)
    {
        PrintConsoleMessage("Failed to postprocess stacktrace\n");
        return;
    }
    output = ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(result));
}

void ExtractExceptionStrings(ScriptingException* exception, ScriptingExceptionText& text)
{
    // Clears what an earlier use left behind. If the extraction throws, the function returns early
    // and the text keeps these default values.
    text = ScriptingExceptionText();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    std::string stackTrace;
    if (core.extractStringFromExceptionInternal != nullptr)
    {
        ScriptingString* message = nullptr;
        ScriptingString* trace = nullptr;
        ScriptingInvocation extract(core.extractStringFromExceptionInternal);
        extract.logException = false;
        extract.Arguments().AddObject(exception);
        // The two out parameters: the addresses of the reference slots.
        extract.Arguments().AddStruct(&message);
        extract.Arguments().AddStruct(&trace);
        extract.Invoke();
        if (extract.exception != nullptr)
        {
            ErrorString(("Couldn't extract exception string from exception (another exception of class '" +
                         std::string(ScriptingClassGetName(ScriptingObjectGetClass(
                             reinterpret_cast<ScriptingObject*>(extract.exception)))) +
                         "' was thrown while processing the stack trace)")
                            .c_str());
            return;
        }
        // Either slot can still be null after the call, and the matching text then stays empty.
        if (message != nullptr)
            text.message = ScriptingStringToUTF8(message);
        if (trace != nullptr)
            stackTrace = ScriptingStringToUTF8(trace);
    }
    // Runs even for an empty trace. If the processing fails, the raw trace is still stored below,
    // so the log entry does not lose it.
    PostprocessStackTrace(stackTrace.c_str(), text.processedStackTrace);
    text.stackTrace = stackTrace;
    text.errorNumber = 0;
    text.file = kScriptingExceptionFile;
    text.line = -1;
}

void LogScriptingException(ScriptingException* exception, InstanceID instanceID, const char* prefix)
{
    ScriptingExceptionText text;
    ExtractExceptionStrings(exception, text);
    // The prefix is put in front as it stands, with no separator: "Load: " and "missing" give
    // "Load: missing". A null or empty prefix changes nothing.
    if (prefix != nullptr && prefix[0] != '\0')
        text.message = prefix + text.message;
    WriteLogEntry(text.message.c_str(), text.processedStackTrace.c_str(), text.stackTrace.c_str(), 0,
                  kScriptingExceptionFile, -1, kScriptingExceptionLogMode, instanceID);
}

void ExtractLogStackTrace(const std::string&, std::string& processedStackTrace, std::string& stackTrace, int32_t,
                          std::string& file, int32_t& line, uint32_t mode, int32_t)
{
    // Running managed code needs a thread attached to the runtime, and this path is limited to the
    // main thread as well. Messages from other threads, or with the mode bit that turns extraction
    // off, keep the traces they came with.
    if (!CurrentThread::IsMainThread() || ScriptingThreadCurrent() == nullptr || (mode & kLogDontExtractStacktrace))
        return;
    ScriptingClass* utility = FindScriptingClass("TavixEngine.dll", "TavixEngine", "StackTraceUtility");
    ScriptingMethod* extract = ScriptingFindMethod(utility, "ExtractStackTrace", 0);
    if (extract == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(extract);
    invocation.logException = false;
    ScriptingObject* result = invocation.Invoke();
    if (invocation.exception != nullptr)
    {
        PrintConsoleMessage("Failed to extract corvan stacktrace from Log message\n");
        return;
    }
    stackTrace = ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(result));
    // With no managed frames there is nothing to process, and the file and line are not added to
    // an empty trace.
    if (stackTrace.empty())
        return;
    if (!(mode & kLogMayIgnoreLineNumber))
        stackTrace = FormatString("%s\n[%s line %d]", stackTrace.c_str(), file.c_str(), line);
    PostprocessStackTrace(stackTrace.c_str(), processedStackTrace);
}
