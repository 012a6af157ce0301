/*
 * Checks the way from script to native code and back: native functions that raise managed
 * exceptions or write log entries are bound to managed methods, and the tests call the managed
 * side that uses them. A raise is judged by the string the managed caller returns after catching
 * it, a log entry by what CapturedLog collected. RegisterTestInternalCalls must have run on a
 * started runtime before the tests, which the test main sees to.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Mono/MonoTestSupport.h"

namespace
{
// Counts across the whole process, so a test sets it to zero before it relies on the number.
int s_GuardsDestroyed = 0;
struct Guard
{
    ~Guard() { ++s_GuardsDestroyed; }
};

// Repeats the unit count times, so "x" and 6000 give a message of 6000 bytes without a long string
// crossing from the script. A count of zero or less gives an empty message. The text goes through
// "%s" so that a percent sign in it is not read as a format.
void RaiseArgument(ScriptingString* repeated, int32_t count)
{
    const std::string unit = ScriptingStringToUTF8(repeated);
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += unit;
    RaiseArgumentException("%s", text.c_str());
}

// The guard is alive when the exception is raised. Its destructor counts only if control leaves
// this function in the normal C++ way, which a jump straight out to the script would skip.
void RaiseNullWithGuard()
{
    Guard guard;
    RaiseNullException("%s", "guarded");
}

void RaiseTavix(ScriptingString* message) { RaiseTavixException("%s", ScriptingStringToUTF8(message).c_str()); }
void RaiseForObject(ScriptingObject* receiver) { RaiseNullReferenceForObject(receiver); }

// Turns the outcome of RaiseIfNull into a number: 7 for an object, 0 for null. For null the script
// is expected to show "(null)" and not the 0, so the raised exception wins over the return value.
int32_t RaiseIfNullOf(ScriptingObject* value)
{
    if (RaiseIfNull(value) == nullptr)
        return 0;
    return 7;
}

void LogNative(ScriptingString* text, int32_t mode)
{
    LogMessage(ScriptingStringToUTF8(text).c_str(), 0, "Native.cpp", 12, uint32_t(mode), 0);
}

// The managed method must return a string, as the result is cast without a check. It must also
// catch whatever its internal call raises: an exception that gets out to the invocation fails the
// test here.
std::string CallString(const char* className, const char* method, ScriptingArguments arguments)
{
    ScriptingInvocation invocation(TestClass(className), method);
    invocation.Arguments() = arguments;
    ScriptingObject* result = invocation.Invoke();
    EXPECT_EQ(invocation.exception, nullptr);
    return ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(result));
}

ScriptingArguments Strings(const char* text)
{
    ScriptingArguments arguments;
    arguments.AddString(text);
    return arguments;
}
}

// Each name has the form Namespace.Class::Method and has to match the managed declaration. The
// casts drop the C++ signature, so the compiler cannot notice when a native parameter list and its
// managed counterpart drift apart; change both together.
void RegisterTestInternalCalls()
{
    ScriptingAddInternalCall("TavixTests.Raising::RaiseArgument", reinterpret_cast<const void*>(&RaiseArgument));
    ScriptingAddInternalCall("TavixTests.Raising::RaiseNullWithGuard",
                             reinterpret_cast<const void*>(&RaiseNullWithGuard));
    ScriptingAddInternalCall("TavixTests.Raising::RaiseTavix", reinterpret_cast<const void*>(&RaiseTavix));
    ScriptingAddInternalCall("TavixTests.Raising::RaiseForObject", reinterpret_cast<const void*>(&RaiseForObject));
    ScriptingAddInternalCall("TavixTests.Raising::RaiseIfNullOf", reinterpret_cast<const void*>(&RaiseIfNullOf));
    ScriptingAddInternalCall("TavixTests.Logging::LogNative", reinterpret_cast<const void*>(&LogNative));
}

TEST(ScriptingRaise, LongMessagesAreCutTo5119Bytes)
{
    struct Case
    {
        const char* unit;
        int32_t count;
        std::string expected;
    };
    // The first case is over the limit, the second well below it and must arrive unchanged.
    const Case cases[] = {
        {"x", 6000, std::string(5119, 'x')},
        {"x", 12, std::string(12, 'x')},
        // 3000 two-byte characters: the cut leaves half of one, which
        // arrives as U+FFFD instead of losing the message.
        {"\xC3\xA9", 3000, [] {
             // 5119 bytes hold 2559 whole characters of two bytes (5118) and one lead byte. That
             // single byte becomes U+FFFD, which is three bytes in UTF-8, so the expected text is
             // longer than the cut one.
             std::string text;
             for (int i = 0; i < 2559; ++i)
                 text += "\xC3\xA9";
             return text + "\xEF\xBF\xBD";
         }()},
    };
    for (const Case& c : cases)
    {
        ScriptingArguments arguments;
        arguments.AddString(c.unit);
        arguments.AddInt(c.count);
        EXPECT_EQ(CallString("Raising", "ArgumentMessage", arguments), c.expected) << c.unit << " x " << c.count;
    }
}

TEST(ScriptingRaise, AnInternalCallReturnsAndTheScriptCatches)
{
    s_GuardsDestroyed = 0;
    EXPECT_EQ(CallString("Raising", "Guarded", ScriptingArguments()), "caught guarded");
    // Exactly one: the guard was destroyed, and not a second time on the way back to the script.
    EXPECT_EQ(s_GuardsDestroyed, 1);

    EXPECT_EQ(CallString("Raising", "Tavix", Strings("engine state")), "engine state|80004003");
    EXPECT_EQ(CallString("Raising", "ForObject", ScriptingArguments()), "[]");

    // The null is added as an argument of its own. Leaving the list empty would call the method
    // with too few arguments instead of with a null object.
    ScriptingArguments none;
    none.AddObject(nullptr);
    EXPECT_EQ(CallString("Raising", "IfNull", none), "(null)");
    ScriptingArguments some;
    some.AddObject(ScriptingObjectNew(TestClass("Wrapped")));
    EXPECT_EQ(CallString("Raising", "IfNull", some), "7");
}

TEST(ScriptingLogHook, ScriptLogsCarryTheManagedStackTrace)
{
    // The capture has to exist before the script logs, since it only sees entries made while it is
    // registered.
    CapturedLog log;
    ScriptingInvocation logged(TestClass("Logging"), "Log");
    logged.Arguments().AddString("from a script");
    logged.Invoke();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "from a script");
    EXPECT_EQ(log.entries[0].logType, kLogTypeLog);
    EXPECT_NE(log.entries[0].stackTrace.find("TavixTests.Logging:Log(String)"), std::string::npos)
        << log.entries[0].stackTrace;
    // The log's own frames are not shown.
    EXPECT_EQ(log.entries[0].stackTrace.find("DebugLogHandler"), std::string::npos) << log.entries[0].stackTrace;
}

TEST(ScriptingLogHook, TheDefaultLoggerMapsKindsAndFilters)
{
    CapturedLog log;
    ScriptingInvocation(TestClass("Logging"), "LogNull").Invoke();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Null");
    EXPECT_EQ(log.entries[0].logType, kLogTypeLog);

    struct Case
    {
        int32_t level;
        std::vector<int32_t> logTypes;
    };
    // A level lets through its own kind and the more severe ones: 3 keeps all four entries, 2
    // drops the plain log, 0 drops the warning as well. The exception passes at every level listed
    // here.
    const Case cases[] = {
        {3, {kLogTypeLog, kLogTypeWarning, kLogTypeError, kLogTypeException}},
        {2, {kLogTypeWarning, kLogTypeError, kLogTypeException}},
        {0, {kLogTypeError, kLogTypeException}},
    };
    for (const Case& c : cases)
    {
        // One capture serves all the cases, so the entries of the previous one, and of LogNull
        // before the first, have to go.
        log.entries.clear();
        ScriptingInvocation filtered(TestClass("Logging"), "Filtered");
        filtered.Arguments().AddInt(c.level);
        filtered.Invoke();
        std::vector<int32_t> logTypes;
        for (const CapturedLog::Entry& entry : log.entries)
            logTypes.push_back(entry.logType);
        EXPECT_EQ(logTypes, c.logTypes) << "filter " << c.level;
    }
    // Still holds the entries of the last case, level 0, where the exception comes after the
    // error.
    EXPECT_EQ(log.entries.back().message, "InvalidOperationException: boom");
}

TEST(ScriptingLogHook, ModeBitsChooseTheTrace)
{
    struct Case
    {
        uint32_t mode;
        bool hasTrace;
        bool hasPosition;
    };
    // Leaving out the line number keeps the trace, while switching off the trace also removes the
    // position from the console line.
    const Case cases[] = {
        {kLogLog, true, true},
        {kLogLog | kLogMayIgnoreLineNumber, true, false},
        {kLogLog | kLogDontExtractStacktrace, false, false},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case starts with no entries and an empty console text, so a
        // position printed by an earlier case cannot satisfy a later one.
        CapturedLog log;
        ScriptingInvocation native(TestClass("Logging"), "Native");
        native.Arguments().AddString("native");
        native.Arguments().AddInt(int32_t(c.mode));
        native.Invoke();
        ASSERT_EQ(log.entries.size(), 1u) << c.mode;
        const std::string& trace = log.entries[0].stackTrace;
        // Comparing two booleans checks presence and absence alike: a trace that should not be
        // there fails as well as a missing one.
        EXPECT_EQ(trace.find("TavixTests.Logging:Native(String, Int32)") != std::string::npos, c.hasTrace)
            << c.mode << "\n" << trace;
        EXPECT_EQ(log.console.find("[Native.cpp line 12]") != std::string::npos, c.hasPosition)
            << c.mode << "\n" << log.console;
    }
}

TEST(ScriptingLogHook, OtherThreadsGetNoTrace)
{
    CapturedLog log;
    // The worker's entry reaches this capture because the current capture is one static pointer
    // shared by all threads. The entries have no lock, so the join must come before they are read.
    std::thread worker([] { LogMessage("from a worker", 0, "", 0, kLogLog, 0); });
    worker.join();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].stackTrace, "");
    EXPECT_FALSE(log.entries[0].mainThread);
}
