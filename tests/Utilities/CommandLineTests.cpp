/*
 * Tests how the player's command line is split into options and values, and the settings that
 * follow from it. Each test passes its arguments through Parse, which replaces the process-wide
 * result, and then asks the query functions. The stack trace log type is global as well, so the
 * fixture saves it first and puts it back at the end.
 */
#include "Runtime/Utilities/CommandLine.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogAssert.h"

namespace
{
class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedType = GetStackTraceLogType();
        SetStackTraceLogType(kStackTraceLogScriptOnly);
    }
    void TearDown() override
    {
        // An empty command line keeps this test's options from reaching the next one.
        ParseCommandLine(0, nullptr);
        SetStackTraceLogType(m_SavedType);
    }
    void Parse(std::vector<const char*> args)
    {
        // Held in the fixture so that the pointer array stays valid after the call, until the next
        // Parse or the end of the test.
        m_Args = std::move(args);
        ParseCommandLine(static_cast<int32_t>(m_Args.size()), m_Args.data());
    }
    std::vector<const char*> m_Args;
    int32_t m_SavedType = 0;
};
}

TEST_F(CommandLineTest, OnlyTheProgramPathMeansNothingIsSet)
{
    Parse({"/app/player"});
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(GetValuesForCommandLineArgument("a").empty());
    EXPECT_EQ(GetFirstValueForCommandLineArgument("a"), "");
    EXPECT_TRUE(IsInteractiveSession());
    EXPECT_FALSE(IsRunningNativeTests());
}

TEST_F(CommandLineTest, OptionsCompareCaseInsensitively)
{
    Parse({"/app/player", "-BATCHMODE"});
    EXPECT_TRUE(HasCommandLineArgument("batchmode"));
    EXPECT_FALSE(IsInteractiveSession());

    Parse({"/app/player", "-automated", "-runnativetests"});
    EXPECT_FALSE(IsInteractiveSession());
    EXPECT_TRUE(IsRunningNativeTests());
    // A name without its dash is a value, not the option.
    Parse({"/app/player", "batchmode"});
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTest, ValuesRunUntilTheNextOption)
{
    Parse({"/app/player", "-a", "x", "y", "-b", "z", "-a", "w"});
    // When an option is repeated, the first one counts: "w" after the second "-a" is not among the
    // values.
    EXPECT_EQ(GetValuesForCommandLineArgument("a"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(GetValuesForCommandLineArgument("B"), (std::vector<std::string>{"z"}));
    EXPECT_TRUE(GetValuesForCommandLineArgument("c").empty());
    EXPECT_EQ(GetFirstValueForCommandLineArgument("a"), "x");
}

TEST_F(CommandLineTest, StackTraceLogType)
{
    struct Case
    {
        std::vector<const char*> args;
        // The option's name ignores case but its value does not, so "full" changes nothing. In the
        // last case "-batchmode" ends the value list at once, and "Full" belongs to that option.
        int32_t type;
    } cases[] = {
        {{"p", "-stackTraceLogType", "Full"}, kStackTraceLogFull},
        {{"p", "-stackTraceLogType", "None"}, kStackTraceLogNone},
        {{"p", "-stacktraceLOGtype", "ScriptOnly"}, kStackTraceLogScriptOnly},
        {{"p", "-stackTraceLogType", "full"}, kStackTraceLogScriptOnly},
        {{"p", "-stackTraceLogType"}, kStackTraceLogScriptOnly},
        {{"p", "-stackTraceLogType", "-batchmode", "Full"}, kStackTraceLogScriptOnly},
    };
    for (Case& c : cases)
    {
        // Starts each case from a known type, so a rejected or missing value shows up as
        // ScriptOnly and not as the previous case's result.
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        Parse(c.args);
        EXPECT_EQ(GetStackTraceLogType(), c.type) << c.args.size();
    }
}
