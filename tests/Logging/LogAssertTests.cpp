/*
 * Checks what happens to a log entry between the call that writes it and its outputs: the entry
 * hook may rewrite traces, file and line, and the registered callbacks and the console line get
 * the result. Callbacks and hooks are plain functions, so they leave what they saw in file-level
 * lists and a counter for the tests to read. Console output is read through LogCapture. The last
 * tests cover direct console printing and messages logged once.
 */
#include "Runtime/Logging/LogAssert.h"

#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/Support/LogCapture.h"

namespace
{
struct CallbackRecord
{
    std::string message;
    std::string stackTrace;
    int32_t logType;
    bool mainThread;
};
std::vector<CallbackRecord> g_Records;

void RecordLog(const char* message, const char* stackTrace, int32_t logType, bool mainThread)
{
    g_Records.push_back({message, stackTrace, logType, mainThread});
}

// What the callbacks see of the whole entry.
struct EntryRecord
{
    std::string message;
    std::string file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;
    int64_t identifier;
};
std::vector<EntryRecord> g_Entries;

// The arguments carry no file, mode or object, so this reads the current entry, which is there
// only while the outputs run. The record keeps its own copies because the entry is gone once
// logging returns.
void RecordEntry(const char*, const char*, int32_t, bool)
{
    const LogEntry* entry = GetCurrentLogEntry();
    if (entry != nullptr)
        g_Entries.push_back(
            {entry->message, entry->file, entry->line, entry->mode, entry->instanceID, entry->identifier});
}

// Logs from inside a callback. If the nested message got through, its prefix would show in the
// captured text.
void LogAgain(const char* message, const char*, int32_t, bool)
{
    LogMessage(std::string("nested: ") + message, 0, "", 1, kLogError, 0);
}

// Stands in for the script runtime's hook: a two-line trace, file and line
// rewritten.
void TraceHook(const std::string& message, std::string& callbackTrace, std::string& consoleTrace, int32_t,
               std::string& file, int32_t& line, uint32_t, int32_t)
{
    // The two traces differ so that a test can tell which output got which: the console line shows
    // this one, the callbacks get the next.
    consoleTrace = "at Script.Update()";
    callbackTrace = "trace of " + message;
    file = "Script.cs";
    line = 42;
}

int g_HookCalls = 0;
void LoggingHook(const std::string&, std::string&, std::string&, int32_t, std::string&, int32_t&, uint32_t, int32_t)
{
    ++g_HookCalls;
    LogMessage("from the hook", 0, "", 1, kLogError, 0);
}

class LogMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Records.clear();
        g_Entries.clear();
        m_SavedType = GetStackTraceLogType();
    }
    void TearDown() override
    {
        // Taken off whether or not the test put them on, so a test that stops at a failed ASSERT
        // leaves no callback or hook behind for the next one.
        GlobalCallbacks::Get().log.Unregister(RecordLog);
        GlobalCallbacks::Get().log.Unregister(LogAgain);
        GlobalCallbacks::Get().log.Unregister(RecordEntry);
        SetLogEntryHook(nullptr);
        SetStackTraceLogType(m_SavedType);
    }
    int32_t m_SavedType = 0;
};
}

// The suffix follows a one-line message directly, but goes on a line of its own with a blank line
// after it when the text has a line break. With stack trace type none, a plain error without an
// error number loses the suffix, while an error number or a scripting mode keeps it: compare "Bad
// thing" with 7 and "Plain" with 0.
TEST_F(LogMessageTest, ConsoleLineFormats)
{
    struct Case
    {
        const char* message;
        int32_t errorNum;
        uint32_t mode;
        int32_t stackTraceType;
        const char* expected;
    } cases[] = {
        {"Bad thing", 7, kLogError, kStackTraceLogScriptOnly, "Bad thing (Error: 7 Filename: a.cpp Line: 12)\n"},
        {"Two\nlines", 7, kLogError, kStackTraceLogScriptOnly, "Two\nlines \n(Error: 7 Filename: a.cpp Line: 12)\n\n"},
        {"Bad thing", 7, kLogError, kStackTraceLogNone, "Bad thing (Error: 7 Filename: a.cpp Line: 12)\n"},
        {"Plain", 0, kLogError, kStackTraceLogScriptOnly, "Plain (Filename: a.cpp Line: 12)\n"},
        {"Two\nlines", 0, kLogLog, kStackTraceLogFull, "Two\nlines \n(Filename: a.cpp Line: 12)\n\n"},
        {"Plain", 0, kLogError, kStackTraceLogNone, "Plain\n"},
        {"Warned", 0, kLogScriptingWarning, kStackTraceLogNone, "Warned (Filename: a.cpp Line: 12)\n"},
        {"Scripted", 0, kLogScriptingError, kStackTraceLogNone, "Scripted (Filename: a.cpp Line: 12)\n"},
    };
    for (const Case& c : cases)
    {
        SetStackTraceLogType(c.stackTraceType);
        LogCapture capture;
        LogMessage(c.message, c.errorNum, "a.cpp", 12, c.mode, 0);
        ASSERT_EQ(capture.Lines().size(), 1u) << c.message;
        EXPECT_EQ(capture.Lines()[0].text, c.expected) << "mode " << c.mode << " type " << c.stackTraceType;
    }
}

// Callbacks and the console sort a mode separately: a script compile warning is a warning to the
// callbacks but an error to the console, and an exception has its own log type but prints as an
// error.
TEST_F(LogMessageTest, ModeDecidesLogTypeAndConsoleType)
{
    struct Case
    {
        uint32_t mode;
        int32_t logType;
        int32_t consoleType;
    } cases[] = {
        {kLogError, kLogTypeError, kLogConsoleError},
        {kLogFatal | kLogError, kLogTypeError, kLogConsoleError},
        {kLogAssert, kLogTypeAssert, kLogConsoleAssert},
        {kLogLog, kLogTypeLog, kLogConsoleLog},
        {kLogAssetImportWarning, kLogTypeWarning, kLogConsoleWarning},
        {kLogScriptCompileWarning, kLogTypeWarning, kLogConsoleError},
        {kLogScriptingException, kLogTypeException, kLogConsoleError},
        {kLogReportBug | kLogFatal | kLogError, kLogTypeError, kLogConsoleError},
        {kLogGraphicsError, kLogTypeError, kLogConsoleError},
        // The managed log entry's modes: error, assert, warning, log, exception.
        {0x4100, kLogTypeError, kLogConsoleError},
        {0x204000, kLogTypeAssert, kLogConsoleAssert},
        {0x4200, kLogTypeWarning, kLogConsoleWarning},
        {0x4400, kLogTypeLog, kLogConsoleLog},
        {0x24000, kLogTypeException, kLogConsoleError},
    };
    GlobalCallbacks::Get().log.Register(RecordLog);
    for (const Case& c : cases)
    {
        // The callback stays registered for the whole loop, so the record of the case before must
        // go.
        g_Records.clear();
        LogCapture capture;
        LogMessage("m", 0, "", 0, c.mode, 0);
        ASSERT_EQ(g_Records.size(), 1u);
        EXPECT_EQ(g_Records[0].logType, c.logType) << std::hex << c.mode;
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].type, c.consoleType) << std::hex << c.mode;
    }
}

TEST_F(LogMessageTest, CallbacksSeeMessageTraceAndThread)
{
    GlobalCallbacks::Get().log.Register(RecordLog);
    SetLogEntryHook(TraceHook);
    LogCapture capture;

    LogMessage("Hello", 0, "", 3, kLogLog, 0);
    // Joined at once, so the worker's record is second and complete before the checks read the
    // unlocked list.
    std::thread([] { LogMessage("From worker", 0, "", 4, kLogLog, 0); }).join();

    ASSERT_EQ(g_Records.size(), 2u);
    EXPECT_EQ(g_Records[0].message, "Hello");
    EXPECT_EQ(g_Records[0].stackTrace, "trace of Hello");
    EXPECT_TRUE(g_Records[0].mainThread);
    EXPECT_FALSE(g_Records[1].mainThread);
    // The hook's console trace makes a two-line text, with its file and line.
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].text, "Hello\nat Script.Update() \n(Filename: Script.cs Line: 42)\n\n");
}

// Of the two traces handed in, the callbacks get the first and the console the second. LoggingHook
// is set just to prove that this way in does not call it.
TEST_F(LogMessageTest, WriteLogEntryGivesItsOwnTracesWithoutTheHook)
{
    GlobalCallbacks::Get().log.Register(RecordLog);
    GlobalCallbacks::Get().log.Register(LogAgain);
    SetLogEntryHook(LoggingHook);
    g_HookCalls = 0;
    LogCapture capture;

    // Exception, error and log bits are set together, and the exception decides the log type. The
    // line -1 is printed as given.
    WriteLogEntry("Boom", "processed", "raw", 0, "Script.cs", -1, kLogScriptingException | kLogScriptingError | kLogLog, 7);
    EXPECT_EQ(g_HookCalls, 0);
    ASSERT_EQ(g_Records.size(), 1u);  // what the callback logged in turn was dropped
    EXPECT_EQ(g_Records[0].stackTrace, "processed");
    EXPECT_EQ(g_Records[0].logType, kLogTypeException);
    EXPECT_EQ(capture.Text(), "Boom\nraw \n(Filename: Script.cs Line: -1)\n\n");
}

// The object an entry is about reaches the outputs, by both ways in, with
// the file and line the hook left.
TEST_F(LogMessageTest, OutputsSeeTheWholeEntryWithItsObject)
{
    GlobalCallbacks::Get().log.Register(RecordEntry);
    SetLogEntryHook(TraceHook);
    LogCapture capture;

    LogMessage("about 12", 0, "a.cpp", 3, kLogError, 12, 99);
    WriteLogEntry("Boom", "processed", "raw", 0, "Script.cs", -1, kLogScriptingException | kLogScriptingError | kLogLog,
                  7);
    LogMessage("about nothing", 0, "", 1, kLogLog, 0);

    ASSERT_EQ(g_Entries.size(), 3u);
    EXPECT_EQ(g_Entries[0].message, "about 12");
    EXPECT_EQ(g_Entries[0].instanceID, 12);
    EXPECT_EQ(g_Entries[0].mode, uint32_t(kLogError));
    EXPECT_EQ(g_Entries[0].identifier, 99);
    EXPECT_EQ(g_Entries[0].file, "Script.cs");
    EXPECT_EQ(g_Entries[0].line, 42);
    EXPECT_EQ(g_Entries[1].instanceID, 7);
    EXPECT_EQ(g_Entries[1].mode, uint32_t(kLogScriptingException | kLogScriptingError | kLogLog));
    // WriteLogEntry does not go through the hook, so its own line stays instead of 42.
    EXPECT_EQ(g_Entries[1].line, -1);
    EXPECT_EQ(g_Entries[2].instanceID, 0);
    // Only while the outputs run.
    EXPECT_EQ(GetCurrentLogEntry(), nullptr);
}

// TraceHook offers traces, a file and a line, but with type none the callback gets an empty trace.
// The console shows the bare message, since a plain error without a number has no file part here.
TEST_F(LogMessageTest, StackTraceTypeNoneDropsTheHooksTraces)
{
    GlobalCallbacks::Get().log.Register(RecordLog);
    SetLogEntryHook(TraceHook);
    SetStackTraceLogType(kStackTraceLogNone);
    LogCapture capture;

    LogMessage("Hello", 0, "", 3, kLogError, 0);
    ASSERT_EQ(g_Records.size(), 1u);
    EXPECT_EQ(g_Records[0].stackTrace, "");
    EXPECT_EQ(capture.Text(), "Hello\n");
}

TEST_F(LogMessageTest, MessageLoggedFromACallbackIsDropped)
{
    GlobalCallbacks::Get().log.Register(LogAgain);
    GlobalCallbacks::Get().log.Register(RecordLog);
    LogCapture capture;

    LogMessage("outer", 0, "", 1, kLogError, 0);
    ASSERT_EQ(g_Records.size(), 1u);
    EXPECT_EQ(g_Records[0].message, "outer");
    EXPECT_EQ(capture.Text(), "outer (Filename:  Line: 1)\n");

    // The guard is released afterwards: the next message goes through.
    LogMessage("second", 0, "", 1, kLogError, 0);
    // LogAgain is still registered and its second nested message is dropped as well, so the count
    // goes from 1 to 2 and not to 3.
    EXPECT_EQ(g_Records.size(), 2u);
}

TEST_F(LogMessageTest, HookThatLogsDoesNotRecurse)
{
    SetLogEntryHook(LoggingHook);
    // SetUp does not reset this counter, so each test that checks it starts it at zero. A hook
    // entered again by its own message would bring it above one.
    g_HookCalls = 0;
    LogCapture capture;
    LogMessage("outer", 0, "", 1, kLogError, 0);
    EXPECT_EQ(g_HookCalls, 1);
    EXPECT_EQ(capture.Text(), "outer (Filename:  Line: 1)\n");
}

TEST(ConsoleHookTest, PlainMessagesAndUnhandledLinesReachStandardOutput)
{
    {
        LogCapture capture;
        PrintConsoleMessage("%d apples\n", 3);
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].type, kLogConsolePlain);
        EXPECT_EQ(capture.Lines()[0].text, "3 apples\n");
    }
    // A hook that answers non-zero sees the line and the engine prints it too.
    LogCapture capture(1);
    testing::internal::CaptureStdout();
    PrintConsoleMessage("%s\n", "twice");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "twice\n");
    EXPECT_EQ(capture.Text(), "twice\n");
}

TEST(PrintMultilineToConsoleTest, SkipsEmptyLinesAndCutsLongOnes)
{
    // Leading line breaks, carriage returns and a blank line in the middle: none of them may come
    // out as a line or as part of one.
    const char* text = "\n\nab\r\n\r\ncd";
    struct Case
    {
        // The limit does not count the added newline: 1 cuts "ab" into "a" and "b", 3 leaves it
        // whole, and -1 sets no limit that this short text reaches.
        int32_t max;
        std::vector<std::string> lines;
    } cases[] = {
        {-1, {"ab\n", "cd\n"}},
        {1, {"a\n", "b\n", "c\n", "d\n"}},
        {3, {"ab\n", "cd\n"}},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        PrintMultilineToConsole(text, c.max);
        std::vector<std::string> lines;
        for (const ConsoleLine& line : capture.Lines())
            lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines) << "max " << c.max;
    }

    LogCapture capture;
    // Without a given limit a piece holds at most 1023 characters: 2500 gives 1023, 1023 and 454,
    // so with the newline the first line is 1024 long and the last 455.
    PrintMultilineToConsole(std::string(2500, 'x').c_str());
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0].text.size(), 1024u);
    EXPECT_EQ(capture.Lines()[2].text.size(), 2500u - 2046u + 1u);
}

TEST(LogMessageOnceTest, LogsEachMessageModeAndObjectOnceUntilCleared)
{
    // The once-only set is created at run-time initialisation.
    int32_t start = GetRuntimeInitializeAndCleanupCount();
    ExecuteRuntimeInitializations();
    // Forgets messages logged once before this test, which would otherwise keep the same ones
    // below from being printed.
    ClearLogMessagesOnce();

    LogCapture capture;
    LogMessageOnce("Missing texture", kLogError, 10);
    LogMessageOnce("Missing texture", kLogError, 10);
    EXPECT_EQ(capture.Lines().size(), 1u);

    LogMessageOnce("Missing texture", kLogError, 11);   // another object
    LogMessageOnce("Missing texture", kLogLog, 10);     // another mode
    LogMessageOnce("Missing texture!", kLogError, 10);  // another text
    EXPECT_EQ(capture.Lines().size(), 4u);

    // Text, mode and object together tell messages apart, so four are remembered by now; clearing
    // lets the first one through again as line five.
    ClearLogMessagesOnce();
    LogMessageOnce("Missing texture", kLogError, 10);
    EXPECT_EQ(capture.Lines().size(), 5u);
    EXPECT_EQ(capture.Lines()[0].text, "Missing texture (Filename:  Line: 0)\n");
    EXPECT_EQ(GetRuntimeInitializeAndCleanupCount(), start);
}
