// Textures on the OpenGL ES device (Mesa through the test shell): the data
// builder's engine start-up (classes registered, as the tool has them), then
// a fresh device per test at the process's GL level.

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CommandLine.h"
#include "tests/GfxDevice/opengles/device/DeviceTestSupport.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tools/DataBuilder/DataBuilderEngine.h"

namespace
{
int QuietConsole(int32_t, const char*, va_list) { return 0; }
}

int32_t GetDeviceTestLevel()
{
    const char* override = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    return override != nullptr && std::strncmp(override, "2.", 2) == 0 ? 1 : 2;
}

GfxDeviceGLES* CreateTestDeviceGLES(int32_t level)
{
    GfxDeviceGLES* device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
    if (!device->Init(level))
    {
        DestroyGfxDevice(device);
        return nullptr;
    }
    SetGfxDevice(device);
    return device;
}

void DestroyTestDeviceGLES(GfxDeviceGLES*& device)
{
    if (GetUncheckedGfxDevice() == device)
        SetGfxDevice(nullptr);
    DestroyGfxDevice(device);
    device = nullptr;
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
