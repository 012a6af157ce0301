// Cameras on the OpenGL ES device (Mesa through the test shell): the data
// builder's engine start-up (classes registered), then a fresh device per
// test.

#include <gtest/gtest.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CommandLine.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tools/DataBuilder/DataBuilderEngine.h"

namespace
{
int QuietConsole(int32_t, const char*, va_list) { return 0; }
}

int main(int argc, char** argv)
{
    InitializeDataBuilderEngine();
    ::testing::InitGoogleTest(&argc, argv);
    ParseCommandLine(argc, argv);
    // Detection prints the driver texts and the extension list.
    SetConsoleHook(&QuietConsole);
    InstallTestShellGLES();
    const int result = RUN_ALL_TESTS();
    RemoveTestShellGLES();
    SetConsoleHook(nullptr);
    CleanupDataBuilderEngine();
    return result;
}
