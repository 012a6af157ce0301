// A recording device that reports a rendering API (the meta pass and the
// environment capture refuse the null renderer). Kept out of the test
// program's one file: the device's headers and the transform's cannot meet.
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
std::unique_ptr<RecordingGfxDevice> s_GIRuntimeDevice;
}

void UseGIRuntimeRenderingDevice()
{
    s_GIRuntimeDevice = std::make_unique<RecordingGfxDevice>(kGfxRendererOpenGLES3x);
    SetGfxDevice(s_GIRuntimeDevice.get());
}

void DropGIRuntimeRenderingDevice()
{
    SetGfxDevice(nullptr);
    s_GIRuntimeDevice.reset();
}

void RestoreGIRuntimeRenderingDevice()
{
    SetGfxDevice(s_GIRuntimeDevice.get());
}

std::vector<std::string> GIRuntimeRenderingDeviceLog()
{
    return s_GIRuntimeDevice != nullptr ? s_GIRuntimeDevice->GetLog() : std::vector<std::string>();
}
