// The engine's classes and the test shell's GL context around the suite; a
// device per test (MesaMaterialTests.cpp).
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tests/Support/TestEngine.h"

namespace
{
// Detection prints the driver texts and the extension list.
int QuietConsole(int32_t, const char*, va_list) { return 0; }

void BeforeTests()
{
    SetConsoleHook(&QuietConsole);
    InstallTestShellGLES();
    InstallGfxDeviceGLES();
    SetConsoleHook(nullptr);
}

void AfterTests()
{
    RemoveTestShellGLES();
}
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.beforeTests = &BeforeTests;
    setup.afterTests = &AfterTests;
    return RunTestsInEngine(argc, argv, setup);
}
