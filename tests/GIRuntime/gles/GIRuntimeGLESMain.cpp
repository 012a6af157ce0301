// Real-time GI on the OpenGL ES device (Mesa through the test shell): the
// engine's classes (the mesh renderer too, which the class list leaves
// out) and a file system for the GI data; each test makes its own device.

#include <cstdarg>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tests/Support/TestEngine.h"

namespace
{
int QuietGIConsole(int32_t, const char*, va_list)
{
    return 0;
}

void RegisterGIGLESTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(23), &MeshRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.fileSystem = true;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterGIGLESTestClasses;
    // Detection prints the driver texts and the extension list.
    setup.beforeTests = [] {
        SetConsoleHook(&QuietGIConsole);
        InstallTestShellGLES();
        InstallGfxDeviceGLES();
    };
    setup.afterTests = [] {
        RemoveTestShellGLES();
        SetConsoleHook(nullptr);
    };
    return RunTestsInEngine(argc, argv, setup);
}
