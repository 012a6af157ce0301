/*
 * Keeps the process-wide shader level-of-detail limit and asks the graphics caps whether the
 * current device's renderer is supported.
 */
#include "Runtime/Shaders/ShaderStartup.h"

#include <climits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Starts at the largest int, so it excludes no subshader until a lower limit is set.
int32_t s_GlobalMaximumShaderLOD = INT_MAX;
}

int32_t GetGlobalMaximumShaderLOD() { return s_GlobalMaximumShaderLOD; }
void SetGlobalMaximumShaderLOD(int32_t lod) { s_GlobalMaximumShaderLOD = lod; }

std::string GetGpuUnsupportedReason()
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return std::string();
    return GetGraphicsCaps().GetRequirementsMessage(device->GetRenderer());
}
