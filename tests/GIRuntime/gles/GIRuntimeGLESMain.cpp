// Real-time GI on the OpenGL ES device (Mesa through the test shell): the
// data builder's engine start-up (classes registered, the mesh renderer
// too), then a fresh device per test.

#include <gtest/gtest.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Utilities/CommandLine.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tools/DataBuilder/DataBuilderEngine.h"

namespace
{
int QuietGIConsole(int32_t, const char*, va_list)
{
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    InitializeDataBuilderEngine();
    // The class list does not register the mesh renderer; the meta pass draws them.
    MeshRenderer::RegisterClass();
    ::testing::InitGoogleTest(&argc, argv);
    ParseCommandLine(argc, argv);
    SetConsoleHook(&QuietGIConsole);
    InstallTestShellGLES();
    const int result = RUN_ALL_TESTS();
    RemoveTestShellGLES();
    SetConsoleHook(nullptr);
    CleanupDataBuilderEngine();
    return result;
}
