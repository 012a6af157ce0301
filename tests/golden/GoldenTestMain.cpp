// The golden suites: the engine's classes and the OpenGL ES test shell (a
// headless Mesa context) around them; each in-process scene makes its own
// device. The animation module exists before the classes initialise, as in
// the player and the data builder: the renderers register their animation
// bindings with it, which data sets built here key clips through.

#include <cstdarg>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tests/Support/TestEngine.h"

namespace
{
int QuietConsole(int32_t, const char*, va_list) { return 0; }
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.registerClassList = [] {
        RegisterClassList();
        CreateAnimationModule();
    };
    // Detection prints the driver texts and the extension list.
    setup.beforeTests = [] {
        SetConsoleHook(&QuietConsole);
        InstallTestShellGLES();
        InstallGfxDeviceGLES();  // its GLSL program factory among others
    };
    setup.afterTests = [] {
        RemoveTestShellGLES();
        SetConsoleHook(nullptr);
        DestroyAnimationModule();
    };
    return RunTestsInEngine(argc, argv, setup);
}
