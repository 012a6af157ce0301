/*
 * Owns the recording device of a test; dropping it first unsets the current device and then frees
 * it, so no dangling pointer stays behind.
 */
#include "tests/Lighting/LightingTestSupport.h"

#include <memory>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
std::unique_ptr<RecordingGfxDevice> s_LightingTestDevice;
}

void UseLightingTestDevice()
{
    s_LightingTestDevice = std::make_unique<RecordingGfxDevice>();
    SetGfxDevice(s_LightingTestDevice.get());
}

void DropLightingTestDevice()
{
    SetGfxDevice(nullptr);
    s_LightingTestDevice.reset();
}
