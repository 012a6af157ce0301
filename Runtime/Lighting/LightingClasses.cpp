#include "Runtime/Lighting/LightingClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/RenderSettings.h"

namespace
{
void InitializeRenderSettingsClass()
{
    RenderSettings::InitializeClass();
    InstallLightingRenderLoop();
}

void CleanupRenderSettingsClass()
{
    UninstallLightingRenderLoop();
    RenderSettings::CleanupClass();
}
}

void RegisterLightingClasses()
{
    AddClassRegistration<RenderSettings>(&InitializeRenderSettingsClass, &RenderSettings::PostInitializeClass,
                                         &CleanupRenderSettingsClass);
    AddClassRegistration<Light>(&Light::InitializeClass, nullptr, &Light::CleanupClass);
    AddClassRegistration<ReflectionProbe>(nullptr, nullptr, nullptr);
}
