/*
 * Connects the render loops to the lighting code by filling the function table that
 * GetRenderLoopLighting returns. The small functions here adapt its untyped signatures to the
 * typed lighting functions and choose what happens when settings or managers are absent. During a
 * render, culling fills a CullingOutput, ScheduleRendererLightLists starts the light list work,
 * and SyncLightingJobs waits for the jobs and frees the shadow cull data. Uninstalling takes back
 * the entries that still point to these functions.
 */
#include "Runtime/Lighting/LightingRenderLoop.h"

#include <utility>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/ForwardLightLists.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/ForwardShadows.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightShaderParameters.h"
#include "Runtime/Lighting/LightmapBinding.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/RendererProbeLighting.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Static storage, so the pointer handed out in place of a probe stays valid after the call.
const float kLightingNoAmbientSH[SphericalHarmonicsL2::kFloatCount] = {};

// The render settings' computed probe; zeros without render settings.
const float* GetRenderSettingsAmbientSH()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetComputedAmbientProbe().sh : kLightingNoAmbientSH;
}

// out4 must have room for four floats. Without render settings it gets zeros and the ambient
// shader values are not touched.
void SetupRenderSettingsAmbient(float* out4)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
    {
        out4[0] = out4[1] = out4[2] = out4[3] = 0.0f;
        return;
    }
    // The call has two results: the ambient values for shaders are set here, and the
    // fixed-function colour is returned through out4.
    settings->SetAmbientShaderValues();
    const ColorRGBAf ambient = settings->GetFixedFunctionAmbient();
    out4[0] = ambient.r;
    out4[1] = ambient.g;
    out4[2] = ambient.b;
    out4[3] = ambient.a;
}

// Culling's last step: the visible renderers' light lists.
void ScheduleRendererLightLists(CullingOutput& output)
{
    // Without lights nothing is scheduled and the fence stays as it was; SyncLightingJobs syncs it
    // either way.
    if (output.activeLights == nullptr)
        return;
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    // Asked through the table rather than by calling GetSceneLightProbeFlags, so a replaced entry
    // is respected; an empty entry counts as no probes.
    const uint8_t probeFlags = lighting.getLightProbeFlags != nullptr ? lighting.getLightProbeFlags() : 0;
    // The entries and offsets are results of the scheduled work: read them after the fence has
    // been synced.
    ScheduleForwardLightLists(output.forwardLightListsFence, output.renderingPath, output.visibleRenderers,
                              *output.activeLights, probeFlags, output.forwardLightEntries,
                              output.forwardLightOffsets);
}

// The camera's cull data, for the light and shadow culling and the
// shadow maps of its render.
void* PrepareShadowCullingData(Camera& camera, const Vector3f& position, Shader* replacementShader,
                               int32_t replacementTag, const SceneCullingParameters& parameters)
{
    // Raw memory with a placement new, so a plain delete would not fit. The caller receives
    // ownership; SyncLightingJobs runs the destructor by hand and frees the block under the same
    // memory label.
    void* memory = TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ShadowCullData), 16);
    ShadowCullData* data = new (memory) ShadowCullData();
    SetupShadowCullData(camera, position, replacementShader, replacementTag, parameters, *data);
    return data;
}

// The light lists' and every shadowed light's jobs; then the cull data goes.
void SyncLightingJobs(CullingOutput& output)
{
    // The waits must come before the release below, since jobs still running could be reading the
    // cull data.
    SyncJobFence(output.forwardLightListsFence);
    if (output.activeLights != nullptr)
        for (ShadowedLight& shadowed : output.activeLights->shadowedLights)
            SyncJobFence(shadowed.fence);
    if (output.shadowCullingData != nullptr)
    {
        ShadowCullData* data = static_cast<ShadowCullData*>(output.shadowCullingData);
        // Cleared before the release, so a second call finds null and does not free the block
        // twice.
        output.shadowCullingData = nullptr;
        data->~ShadowCullData();
        TAVIX_FREE(kMemTempAlloc, data);
    }
}

// lightCullingData must be the ActiveLights of the same culling, as the cast cannot tell.
void BuildLightSet(dynamic_array<uint8_t>& buffer, const ForwardLightEntry* lights, int32_t count,
                   const void* lightCullingData, const VisibleRenderer& visible, const ForwardLightSetup& setup)
{
    BuildForwardLightsBlock(buffer, lights, count, static_cast<const ActiveLights*>(lightCullingData), visible,
                            setup);
}

void SetupPixelLight(const void* light, ShaderKeywordSet& keywords, float fade)
{
    SetupAdditivePixelLight(*static_cast<const ActiveLight*>(light)->light, keywords, fade);
}

// Directional lights return early for both values of enable. Switch the scissor off with the same
// light that switched it on: a directional light passed with enable = false would leave the
// earlier rectangle active.
void ApplyPixelLightScissor(const void* light, const Rectf& viewport, bool enable)
{
    const ActiveLight& active = *static_cast<const ActiveLight*>(light);
    if (active.type != kLightSpot && active.type != kLightPoint)
        return;
    // Flags 0 leaves bit 0 clear, so the viewport's origin is added to the rectangle.
    if (enable)
        SetLightScissorRect(active.screenRect, viewport, 0, GetGfxDevice());
    else
        ApplyScissor(false, RectInt(), GetGfxDevice());
}

// The lightmap settings' light probes: tetrahedra (bit 3), baked SH (bit 4).
uint8_t GetSceneLightProbeFlags()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return 0;
    // The two bits are tested independently, so either can be set without the other.
    uint8_t flags = 0;
    if (settings->HasLightProbeTetrahedra())
        flags |= kLightSetupProbeTetrahedra;
    if (settings->HasLightProbes())
        flags |= kLightSetupLightProbes;
    return flags;
}

void SetSceneLightmapKeywords(uint32_t lightmapIndices, ShaderKeywordSet& keywords)
{
    SetupRendererLightmaps(GetLightmapSettingsPtr(), lightmapIndices, keywords);
}

// The keyword set is there for the table's signature and is not used; the decode values go into
// the default pass context's property sheet.
void SetSceneLightmapDecodeValues(ShaderKeywordSet&)
{
    SetLightmapDecodeValues(GetLightmapSettingsPtr(), GetDefaultPassContext().properties);
}

void GetSceneReflectionProbeRecord(const BaseRenderer& renderer, const AABB& worldBounds,
                                   ReflectionProbeRecord& record)
{
    const ReflectionProbeManager* manager = GetReflectionProbeManager();
    // Without a manager the record is still written, so the caller does not read leftovers from
    // another renderer.
    if (manager == nullptr)
    {
        ClearBlendRecord(record);
        return;
    }
    GetRendererReflectionData(renderer, worldBounds, manager->GetDefaultBlendRecord(), record);
}

void UpdateSceneReflectionProbes()
{
    if (ReflectionProbeManager* manager = GetReflectionProbeManager())
        manager->Update();
}

// Puts the default back just where the entry is still ours; a function someone else installed
// later stays. The three arguments must deduce the same type, so pairing an entry with a handler
// of another signature does not compile.
template<class Entry>
void RestoreLightingEntry(Entry& entry, Entry ours, Entry fallback)
{
    if (entry == ours)
        entry = fallback;
}
}

// Earlier entries are overwritten without being saved, so uninstalling brings back the table's
// defaults, not what was there before. An entry added here needs its counterpart in
// UninstallLightingRenderLoop, or the table keeps pointing to the function after the uninstall.
void InstallLightingRenderLoop()
{
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    lighting.getAmbientSH = &GetRenderSettingsAmbientSH;
    lighting.setupAmbient = &SetupRenderSettingsAmbient;
    lighting.cullLightsAndShadowCasters = &CullLightsForCamera;
    lighting.scheduleRendererLighting = &ScheduleRendererLightLists;
    lighting.syncLightingJobs = &SyncLightingJobs;
    lighting.prepareShadowCullingData = &PrepareShadowCullingData;
    lighting.releaseLightingResults = &ReleaseLightCullingResults;
    lighting.buildForwardLightSet = &BuildLightSet;
    lighting.setupBaseLights = &SetupForwardBaseLights;
    lighting.setupPixelLight = &SetupPixelLight;
    lighting.setupVertexLitLights = &SetupVertexLitLights;
    lighting.applyPixelLightScissor = &ApplyPixelLightScissor;
    lighting.getLightProbeFlags = &GetSceneLightProbeFlags;
    lighting.setLightmapKeywords = &SetSceneLightmapKeywords;
    lighting.setLightmapDecodeValues = &SetSceneLightmapDecodeValues;
    lighting.getSkyboxMaterial = &GetCameraSkyboxMaterial;
    lighting.renderSkybox = &RenderSkybox;
    lighting.getReflectionProbeRecord = &GetSceneReflectionProbeRecord;
    lighting.updateReflectionProbes = &UpdateSceneReflectionProbes;
    // The shadow entries are filled in by their own installer, which receives the same table.
    InstallForwardShadows(lighting);
}

void UninstallLightingRenderLoop()
{
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    // Despite its name this first holds a copy of the current table. The reset then puts the
    // defaults into the shared table, and the swap exchanges the two: the table has its current
    // entries again and this copy has the defaults. If renderSkybox had been replaced by X, the
    // table goes copy = X, table = default, and after the swap table = X, copy = default.
    RenderLoopLighting defaults = lighting;
    ResetRenderLoopLighting();
    std::swap(defaults, lighting);
    // From here each entry is compared on its own, so a partly replaced table loses our functions
    // and keeps the foreign ones.
    RestoreLightingEntry(lighting.getAmbientSH, &GetRenderSettingsAmbientSH, defaults.getAmbientSH);
    RestoreLightingEntry(lighting.setupAmbient, &SetupRenderSettingsAmbient, defaults.setupAmbient);
    RestoreLightingEntry(lighting.cullLightsAndShadowCasters, &CullLightsForCamera,
                         defaults.cullLightsAndShadowCasters);
    RestoreLightingEntry(lighting.scheduleRendererLighting, &ScheduleRendererLightLists,
                         defaults.scheduleRendererLighting);
    RestoreLightingEntry(lighting.syncLightingJobs, &SyncLightingJobs, defaults.syncLightingJobs);
    RestoreLightingEntry(lighting.prepareShadowCullingData, &PrepareShadowCullingData,
                         defaults.prepareShadowCullingData);
    RestoreLightingEntry(lighting.releaseLightingResults, &ReleaseLightCullingResults, defaults.releaseLightingResults);
    RestoreLightingEntry(lighting.buildForwardLightSet, &BuildLightSet, defaults.buildForwardLightSet);
    RestoreLightingEntry(lighting.setupBaseLights, &SetupForwardBaseLights, defaults.setupBaseLights);
    RestoreLightingEntry(lighting.setupPixelLight, &SetupPixelLight, defaults.setupPixelLight);
    RestoreLightingEntry(lighting.setupVertexLitLights, &SetupVertexLitLights, defaults.setupVertexLitLights);
    RestoreLightingEntry(lighting.applyPixelLightScissor, &ApplyPixelLightScissor, defaults.applyPixelLightScissor);
    RestoreLightingEntry(lighting.getLightProbeFlags, &GetSceneLightProbeFlags, defaults.getLightProbeFlags);
    RestoreLightingEntry(lighting.setLightmapKeywords, &SetSceneLightmapKeywords, defaults.setLightmapKeywords);
    RestoreLightingEntry(lighting.setLightmapDecodeValues, &SetSceneLightmapDecodeValues,
                         defaults.setLightmapDecodeValues);
    RestoreLightingEntry(lighting.getSkyboxMaterial, &GetCameraSkyboxMaterial, defaults.getSkyboxMaterial);
    RestoreLightingEntry(lighting.renderSkybox, &RenderSkybox, defaults.renderSkybox);
    RestoreLightingEntry(lighting.getReflectionProbeRecord, &GetSceneReflectionProbeRecord,
                         defaults.getReflectionProbeRecord);
    RestoreLightingEntry(lighting.updateReflectionProbes, &UpdateSceneReflectionProbes,
                         defaults.updateReflectionProbes);
    // The shadow code gets both tables, the live one and the defaults, to treat its own entries.
    UninstallForwardShadows(lighting, defaults);
}
