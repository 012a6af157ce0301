/*
 * Fills entries of the RenderLoopLighting table with functions that read the light manager, the
 * render settings, the renderer probe lighting and the shadow cull data, so the deferred loop can
 * reach them through function pointers. Those that need the light manager or the render settings
 * return zero or false when that object is missing. Uninstalling swaps an entry for its default
 * only while it still points at the function from here, so an entry replaced by other code in the
 * meantime survives.
 */
#include "Runtime/Lighting/DeferredLightingHooks.h"

#include <cstring>

#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/RendererProbeLighting.h"
#include "Runtime/Lighting/ShadowCullData.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"

namespace
{
uint32_t SceneLightExcludedLayers()
{
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return 0;
    // Starts from all ones so that a scene without lights returns 0, meaning that no layer is left
    // out.
    uint32_t combined = ~0u;
    for (const LightListNode* node = manager->begin(); node != manager->end(); node = node->next)
        combined = FoldLightCullingMask(combined, int32_t(node->light->GetLightData().cullingMask));
    return ~combined;
}

void SceneAmbientSkyColor(float* out4)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf color = settings != nullptr ? settings->GetAmbientSkyColorWithIntensity() : ColorRGBAf(0, 0, 0, 0);
    out4[0] = color.r;
    out4[1] = color.g;
    out4[2] = color.b;
    out4[3] = color.a;
}

void SceneRendererProbeSH(BaseRenderer& renderer, const AABB& worldBounds, bool useProbes, float* out27)
{
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    SphericalHarmonicsL2 ambient;
    // getAmbientSH is called without a test, so that table entry must be set before a probe is
    // asked for.
    std::memcpy(ambient.sh, lighting.getAmbientSH(), sizeof(ambient.sh));
    SphericalHarmonicsL2 sh;
    GetRendererProbeSH(renderer, worldBounds, ambient, useProbes, sh);
    // Copies the whole coefficient array, so the caller's buffer must have room for all of it.
    std::memcpy(out27, sh.sh, sizeof(sh.sh));
}

float CullDataShadowDistance(const void* shadowCullingData)
{
    // The pointer comes in untyped and must be null or point to a ShadowCullData.
    return shadowCullingData != nullptr ? static_cast<const ShadowCullData*>(shadowCullingData)->shadowDistance
                                        : 0.0f;
}

// Returns the previous state so that the caller can restore it with a second call. The setter is
// skipped when nothing changes.
bool SwapSceneFog(bool enabled)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return false;
    const bool previous = settings->GetFogEnabled();
    if (previous != enabled)
        settings->SetFogEnabled(enabled);
    return previous;
}

template<class Entry>
void PutBack(Entry& entry, Entry ours, Entry fallback)
{
    // An entry that no longer equals ours was replaced by someone else and is left alone.
    if (entry == ours)
        entry = fallback;
}
}

void InstallDeferredLightingHooks()
{
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    lighting.getLightExcludedLayers = &SceneLightExcludedLayers;
    lighting.getAmbientSkyColor = &SceneAmbientSkyColor;
    lighting.getRendererProbeSH = &SceneRendererProbeSH;
    lighting.getShadowDistance = &CullDataShadowDistance;
    lighting.swapFogEnabled = &SwapSceneFog;
}

void UninstallDeferredLightingHooks()
{
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    // The reset works on the global table only, so the defaults are fetched by a detour: copy the
    // live table, reset the global one, then swap. After the swap `lighting` holds the live
    // entries again and `defaults` the reset ones. In between, the global table lacks its
    // installed entries, so nobody may use it during this call.
    RenderLoopLighting defaults = lighting;
    ResetRenderLoopLighting();
    std::swap(defaults, lighting);
    PutBack(lighting.getLightExcludedLayers, &SceneLightExcludedLayers, defaults.getLightExcludedLayers);
    PutBack(lighting.getAmbientSkyColor, &SceneAmbientSkyColor, defaults.getAmbientSkyColor);
    PutBack(lighting.getRendererProbeSH, &SceneRendererProbeSH, defaults.getRendererProbeSH);
    PutBack(lighting.getShadowDistance, &CullDataShadowDistance, defaults.getShadowDistance);
    PutBack(lighting.swapFogEnabled, &SwapSceneFog, defaults.swapFogEnabled);
}
