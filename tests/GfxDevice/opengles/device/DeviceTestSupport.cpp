// The device of each test: created through the test shell at the process's
// GL level, destroyed afterwards (shared by every suite that draws on
// GfxDeviceGLES).
#include "tests/GfxDevice/opengles/device/DeviceTestSupport.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

int32_t GetDeviceTestLevel()
{
    const char* override = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    return override != nullptr && std::strncmp(override, "2.", 2) == 0 ? 1 : 2;
}

int32_t GetComputeTestLevel()
{
    const char* override = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    if (override != nullptr && std::strncmp(override, "2.", 2) == 0)
        return 1;
    return override != nullptr && std::strncmp(override, "3.0", 3) == 0 ? 2 : 3;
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
