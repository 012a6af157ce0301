// The unhandled-exception hook ends the process when the exception reached
// the main thread (a child process proves it); on a worker thread it returns
// (LoggingTests.cs).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/ScriptApi/ManagedTests.h"

TEST(UnhandledExceptionDeathTest, TheHookOnTheMainThreadLogsAndEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string failure;
            RunManagedTest("UnhandledOnMainThread.Raise", failure);
            std::fprintf(stderr, "returned: %s\n", failure.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(1), "");
}
