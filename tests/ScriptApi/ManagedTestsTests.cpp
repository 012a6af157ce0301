// The host's C# runner reports what happened: a pass as a pass, an assertion
// with its message and source line, an exception with its type, an unknown
// name as a failure; and it disposes the test's instance.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "tests/ScriptApi/ManagedTests.h"

TEST(ManagedTestRunner, ReportsEachOutcome)
{
    struct Case
    {
        const char* name;
        bool passes;
        const char* reportContains;
    };
    const Case cases[] = {
        {"RunnerProbe.Passes", true, ""},
        {"RunnerProbe.FailsAnAssertion", false, "one and one: expected <3 (System.Int32)>, was <2 (System.Int32)>"},
        {"RunnerProbe.FailsAnAssertion", false, "RunnerProbe.cs:23"},
        {"RunnerProbe.Throws", false, "System.InvalidOperationException: thrown on purpose"},
        {"RunnerProbe.Missing", false, "No test RunnerProbe.Missing"},
        {"NoSuchClass.Passes", false, "No test NoSuchClass.Passes"},
        {"NoDot", false, "Class.Method"},
    };
    for (const Case& c : cases)
    {
        std::string failure;
        EXPECT_EQ(RunManagedTest(c.name, failure), c.passes) << c.name << ": " << failure;
        EXPECT_NE(failure.find(c.reportContains), std::string::npos) << c.name << ": " << failure;
    }
}

TEST(ManagedTestRunner, DisposesTheInstanceAfterPassAndFailure)
{
    ScriptingInvocation count(ManagedTestClass("RunnerProbe"), "CountDisposed");
    ScriptingException* exception = nullptr;
    const int32_t before = count.InvokeReturningInt(&exception);
    std::string failure;
    RunManagedTest("RunnerProbe.Passes", failure);
    RunManagedTest("RunnerProbe.Throws", failure);
    EXPECT_EQ(count.InvokeReturningInt(&exception), before + 2);
}
