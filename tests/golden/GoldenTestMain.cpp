// The golden suites: the engine's classes and the OpenGL ES test shell (a
// headless Mesa context) around them; each in-process scene makes its own
// device.

#include <cstdarg>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tests/Support/TestEngine.h"

namespace
{
int QuietConsole(int32_t, const char*, va_list) { return 0; }
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    // Detection prints the driver texts and the extension list.
    setup.beforeTests = [] {
        SetConsoleHook(&QuietConsole);
        InstallTestShellGLES();
        InstallGfxDeviceGLES();  // its GLSL program factory among others
    };
    setup.afterTests = [] {
        RemoveTestShellGLES();
        SetConsoleHook(nullptr);
    };
    return RunTestsInEngine(argc, argv, setup);
}
