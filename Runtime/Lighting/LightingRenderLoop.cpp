#include "Runtime/Lighting/LightingRenderLoop.h"

#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"

namespace
{
const float kLightingNoAmbientSH[SphericalHarmonicsL2::kFloatCount] = {};

// The render settings' computed probe; zeros without render settings.
const float* GetRenderSettingsAmbientSH()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetComputedAmbientProbe().sh : kLightingNoAmbientSH;
}

void SetupRenderSettingsAmbient(float* out4)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
    {
        out4[0] = out4[1] = out4[2] = out4[3] = 0.0f;
        return;
    }
    settings->SetAmbientShaderValues();
    const ColorRGBAf ambient = settings->GetFixedFunctionAmbient();
    out4[0] = ambient.r;
    out4[1] = ambient.g;
    out4[2] = ambient.b;
    out4[3] = ambient.a;
}

template<class Entry>
void RestoreLightingEntry(Entry& entry, Entry ours, Entry fallback)
{
    if (entry == ours)
        entry = fallback;
}
}

void InstallLightingRenderLoop()
{
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    lighting.getAmbientSH = &GetRenderSettingsAmbientSH;
    lighting.setupAmbient = &SetupRenderSettingsAmbient;
}

void UninstallLightingRenderLoop()
{
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    RenderLoopLighting defaults = lighting;
    ResetRenderLoopLighting();
    std::swap(defaults, lighting);
    RestoreLightingEntry(lighting.getAmbientSH, &GetRenderSettingsAmbientSH, defaults.getAmbientSH);
    RestoreLightingEntry(lighting.setupAmbient, &SetupRenderSettingsAmbient, defaults.setupAmbient);
}
