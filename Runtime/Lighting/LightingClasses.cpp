/*
 * Registers the lighting classes and ties the installation of the lighting render hooks to the
 * RenderSettings class. Its initialisation sets up the class and then installs the hooks; its
 * clean-up undoes this.
 */
#include "Runtime/Lighting/LightingClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Lighting/DeferredLightingHooks.h"
#include "Runtime/Lighting/DeferredLights.h"
#include "Runtime/Lighting/DeferredReflections.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"

namespace
{
void InitializeRenderSettingsClass()
{
    RenderSettings::InitializeClass();
    InstallLightingRenderLoop();
    InstallDeferredLightingHooks();
    InstallDeferredLights();
    InstallDeferredReflections();
}

// Runs in the reverse order of the set-up, so the hooks are gone before RenderSettings is cleaned
// up. The deferred shading materials are released once the hooks are uninstalled.
void CleanupRenderSettingsClass()
{
    UninstallDeferredReflections();
    UninstallDeferredLights();
    UninstallDeferredLightingHooks();
    UninstallLightingRenderLoop();
    ReleaseDeferredShadingMaterials();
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
