/*
 * Supplies the shadow functions that forward rendering calls through the RenderLoopLighting table,
 * and puts them in and takes them out. Lights and shadow maps cross the table as untyped pointers,
 * which are cast back here to ActiveLight and ShadowMapJobHeader. A shadow map is prepared,
 * rendered and released through its header; rendering copies the header's values into a
 * ForwardShadowSampling, which then feeds the shader parameters, the screen-space collection and
 * the per-light cache. ComputeShadowFadeCenterAndType is the common source of the fade values.
 */
#include "Runtime/Lighting/ForwardShadows.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightShaderParameters.h"
#include "Runtime/Lighting/ScreenSpaceShadows.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowKeywords.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
const ShaderPropertyName& ShadowMapTextureName()
{
    static const ShaderPropertyName s_Name("_ShadowMapTexture");
    return s_Name;
}

bool ForwardLightCastsShadows(const void* light)
{
    // Both pointers are tested before the settings are read. The sampling, collection and cache
    // functions below read the light's shared data without a test, so they need a light for which
    // that pointer is set.
    const ActiveLight& active = *static_cast<const ActiveLight*>(light);
    return active.shadowedLight != nullptr && active.light != nullptr && active.light->shadows.m_Type != 0;
}

// Stable fit: the bounds meet the shadow sphere; else they lie inside the
// shadow distance's planes.
bool ForwardIsShadowReceiver(const CullingOutput& output, const AABB& bounds)
{
    const ShadowCullData* data = static_cast<const ShadowCullData*>(output.shadowCullingData);
    if (data == nullptr)
        return false;
    if (data->useStableFit)
    {
        const Vector3f centre(data->shadowCullSphere.x, data->shadowCullSphere.y, data->shadowCullSphere.z);
        const Vector3f lo = bounds.GetMin();
        const Vector3f hi = bounds.GetMax();
        // Clamping the centre to the box gives the box's nearest point, or the centre itself when
        // it lies inside, for a distance of 0. With a box from -1 to 1 on each axis, a centre at
        // (3, 0, 0) and a squared radius of 4, the nearest point is (1, 0, 0) and the squared
        // distance 4, so the box just counts as a receiver.
        const Vector3f nearest(std::clamp(centre.x, lo.x, hi.x), std::clamp(centre.y, lo.y, hi.y),
                               std::clamp(centre.z, lo.z, hi.z));
        return SqrMagnitude(nearest - centre) <= data->shadowCullSquareRadius;
    }
    return IntersectAABBPlanesMasked(bounds, data->shadowPlanes, 63);
}

void* PrepareForwardShadowMap(CullingOutput& output, const void* light, const MinMaxAABB& receiverBounds)
{
    // The table passes lights as const while PrepareShadowMap takes a mutable one, hence the cast.
    // The result is what RenderForwardShadowMap and ReleaseForwardShadowMap later cast to a
    // ShadowMapJobHeader.
    return PrepareShadowMap(output, *const_cast<ActiveLight*>(static_cast<const ActiveLight*>(light)),
                            &receiverBounds);
}

RenderTexture* RenderForwardShadowMap(void* shadowMap, ShaderPassContext& context, ForwardShadowSampling& sampling)
{
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(shadowMap);
    RenderTexture* texture = RenderShadowMap(header, context);
    const SharedLightData& light = *header.light->light;
    sampling.texture = texture;
    sampling.lightType = header.lightType;
    sampling.shadowType = header.shadowType;
    // All four slots are copied whatever cascadeCount says. Being copies, these values no longer
    // depend on the header once it is released.
    for (int32_t c = 0; c < 4; ++c)
    {
        sampling.worldToShadow[c] = header.worldToShadow[c];
        sampling.splitSpheres[c] = header.splitSpheres[c];
    }
    std::copy(header.splitDistances, header.splitDistances + 5, sampling.splitDistances);
    sampling.cascadeCount = header.cascadeCount;
    // Soft filtering needs both shadow type 2 and SoftShadowsEnabled; shadowType itself still
    // carries the light's own choice.
    sampling.soft = header.shadowType == 2 && SoftShadowsEnabled();
    const Camera* camera = header.cullData.camera;
    // Without a camera, lightShadowData stays as the caller passed it in.
    if (camera != nullptr)
    {
        Vector4f centre;
        float distance = 0.0f;
        float fade = 0.0f;
        ComputeShadowFadeCenterAndType(*camera, centre, distance, fade);
        sampling.lightShadowData = ComputeLightShadowData(*camera, light.shadows.m_Strength, distance, fade);
    }
    return texture;
}

void ReleaseForwardShadowMap(void* shadowMap)
{
    static_cast<ShadowMapJobHeader*>(shadowMap)->Release();
}

void SetForwardShadowSamplingParams(const void* light, const ForwardShadowSampling& sampling,
                                    ShaderPassContext& context)
{
    BuiltinParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetMatrixParam(kShaderMatWorldToShadow, sampling.worldToShadow[0]);
    // With no texture, neither this property nor the texel offsets further down are set, so
    // earlier values stay in place.
    if (sampling.texture != nullptr)
        context.properties.SetTextureByID(ShadowMapTextureName().GetID(), sampling.texture->GetTextureID(),
                                          sampling.texture->GetDimension());
    const SharedLightData& data = *static_cast<const ActiveLight*>(light)->light;
    if (data.type == kLightPoint)
    {
        const Vector3f p = data.GetPosition();
        // The w component is the reciprocal of the range, 0.1 for a range of 10, so a distance can
        // be scaled by multiplying.
        values.SetVectorParam(kShaderVecLightPositionRange, Vector4f(p.x, p.y, p.z, 1.0f / data.range));
    }
    if (data.type == kLightDirectional)
        SetCascadeShaderParams(sampling.worldToShadow, sampling.cascadeCount, sampling.splitDistances,
                               sampling.splitSpheres, context.keywords);
    values.SetVectorParam(kShaderVecLightShadowData, sampling.lightShadowData);
    if (sampling.texture != nullptr)
    {
        // Half a texel in texture coordinates: a map 1024 wide gives 0.5 / 1024, about 0.00049.
        // The max with 1 avoids dividing by zero. The offsets below are the four diagonal corners
        // around a sample point.
        const float w = 0.5f / float(std::max(sampling.texture->GetWidth(), 1));
        const float h = 0.5f / float(std::max(sampling.texture->GetHeight(), 1));
        const Vector4f offsets[4] = {Vector4f(-w, -h, 0, 0), Vector4f(w, -h, 0, 0), Vector4f(-w, h, 0, 0),
                                     Vector4f(w, h, 0, 0)};
        for (int32_t i = 0; i < 4; ++i)
            values.SetVectorParam(BuiltinShaderVectorParam(kShaderVecShadowOffsets0 + i), offsets[i]);
    }
}

RenderTexture* CollectForwardScreenSpaceShadows(Camera& camera, const void* light, ForwardShadowSampling& sampling,
                                               ShaderPassContext& context)
{
    const SharedLightData& data = *static_cast<const ActiveLight*>(light)->light;
    // The builtin values belong to the device and hold one light at a time, so this light's must
    // be in place before its shadows are collected.
    SetForwardShadowSamplingParams(light, sampling, context);
    SetupLightColorAndCookie(data, 1.0f);
    return CollectScreenSpaceShadows(camera, data, sampling.texture, sampling.shadowType, context);
}

int32_t ForwardShadowLightID(const void* light)
{
    // The owner's instance ID is the cache key; finding and storing both go through here so that
    // their keys match.
    return int32_t(static_cast<const ActiveLight*>(light)->light->ownerInstanceID);
}

bool FindForwardCachedShadowMap(ShadowCache* cache, const void* light, ForwardShadowSampling& sampling)
{
    // The cache is dereferenced without a test, so the caller must have one. On a miss sampling
    // keeps its contents; on a hit all of it is overwritten.
    const CachedShadowMap* found = FindCachedShadowMap(*cache, ForwardShadowLightID(light));
    if (found == nullptr)
        return false;
    sampling = *found;
    return true;
}

void StoreForwardCachedShadowMap(ShadowCache* cache, const void* light, const ForwardShadowSampling& sampling)
{
    AddCachedShadowMap(*cache, sampling, ForwardShadowLightID(light));
}

void ClearCameraShadowCache(Camera& camera)
{
    if (ShadowCache* cache = camera.GetShadowCache())
        ClearShadowMapCache(*cache);
}

bool ForwardShadowsArePossible()
{
    return ShadowsEnabled(true);
}

void SetForwardCameraShadowFade(Camera& camera)
{
    Vector4f centre;
    float distance = 0.0f;
    float fade = 0.0f;
    // The call also returns the distance and fade length, which are dropped here; only the centre,
    // with the fit type in w, goes to the shader.
    ComputeShadowFadeCenterAndType(camera, centre, distance, fade);
    GetGfxDevice().GetBuiltinParamValues().SetVectorParam(kShaderVecShadowFadeCenterAndType, centre);
}

void GetShadowFadeCenterAndType(Camera& camera, float* out4)
{
    Vector4f centre;
    float distance = 0.0f;
    float fade = 0.0f;
    ComputeShadowFadeCenterAndType(camera, centre, distance, fade);
    out4[0] = centre.x;
    out4[1] = centre.y;
    out4[2] = centre.z;
    out4[3] = centre.w;
}

bool HasShadowCastingMainLight(const CullingOutput& output)
{
    const ActiveLights* lights = output.activeLights;
    return lights != nullptr && lights->hasMainLight && !lights->lights.empty() &&
           ForwardLightCastsShadows(&lights->lights[0]);
}

bool GetForwardShadowCullingMatrices(const CullingOutput& output, Matrix4x4f& worldToCamera, Matrix4x4f& projection)
{
    const ShadowCullData* data = static_cast<const ShadowCullData*>(output.shadowCullingData);
    // On false neither matrix is written, so the caller must not rely on them.
    if (data == nullptr)
        return false;
    worldToCamera = data->worldToCameraMatrix;
    projection = data->projectionMatrix;
    return true;
}

// Puts a slot back only if it still holds the function installed from here, so a replacement made
// later by other code survives. All three arguments must deduce the same type, so a function whose
// signature differs from its slot does not compile.
template<class Entry>
void RestoreForwardShadowEntry(Entry& entry, Entry ours, Entry fallback)
{
    if (entry == ours)
        entry = fallback;
}
}

void ComputeShadowFadeCenterAndType(const Camera& camera, Vector4f& centreAndType, float& shadowDistance,
                                    float& fadeDistance)
{
    Vector4f sphere;
    bool stableFit = false;
    float distance = 0.0f;
    float radius = 0.0f;
    GetCameraShadowSphere(camera, sphere, stableFit, distance, radius);
    centreAndType = Vector4f(sphere.x, sphere.y, sphere.z, stableFit ? 1.0f : 0.0f);
    shadowDistance = distance;
    // A stable fit fades by the sphere's radius, the other fit by the shadow distance. With a
    // distance of 100 and a radius of 40, stable fit returns 100 and 40; otherwise both are 100.
    fadeDistance = stableFit ? radius : distance;
}

// Overwrites the entries without saving them, so the caller must keep the earlier values to pass
// to UninstallForwardShadows as defaults. An entry added here needs its matching line there, or
// its slot goes on pointing at this code after uninstalling.
void InstallForwardShadows(RenderLoopLighting& lighting)
{
    lighting.shadowsArePossible = &ForwardShadowsArePossible;
    lighting.setCameraShadowFade = &SetForwardCameraShadowFade;
    lighting.setShadowKeywords = &SetShadowKeywords;
    lighting.hasShadowCastingMainLight = &HasShadowCastingMainLight;
    lighting.lightCastsShadows = &ForwardLightCastsShadows;
    lighting.isShadowReceiver = &ForwardIsShadowReceiver;
    lighting.prepareShadowMap = &PrepareForwardShadowMap;
    lighting.renderShadowMap = &RenderForwardShadowMap;
    lighting.releaseShadowMap = &ReleaseForwardShadowMap;
    lighting.setShadowSamplingParams = &SetForwardShadowSamplingParams;
    lighting.getShadowFadeCenterAndType = &GetShadowFadeCenterAndType;
    lighting.collectScreenSpaceShadows = &CollectForwardScreenSpaceShadows;
    lighting.findCachedShadowMap = &FindForwardCachedShadowMap;
    lighting.storeCachedShadowMap = &StoreForwardCachedShadowMap;
    lighting.clearShadowCache = &ClearCameraShadowCache;
    lighting.getShadowCullingMatrices = &GetForwardShadowCullingMatrices;
}

void UninstallForwardShadows(RenderLoopLighting& lighting, const RenderLoopLighting& defaults)
{
    RestoreForwardShadowEntry(lighting.shadowsArePossible, &ForwardShadowsArePossible, defaults.shadowsArePossible);
    RestoreForwardShadowEntry(lighting.setCameraShadowFade, &SetForwardCameraShadowFade, defaults.setCameraShadowFade);
    RestoreForwardShadowEntry(lighting.setShadowKeywords, &SetShadowKeywords, defaults.setShadowKeywords);
    RestoreForwardShadowEntry(lighting.hasShadowCastingMainLight, &HasShadowCastingMainLight,
                              defaults.hasShadowCastingMainLight);
    RestoreForwardShadowEntry(lighting.lightCastsShadows, &ForwardLightCastsShadows, defaults.lightCastsShadows);
    RestoreForwardShadowEntry(lighting.isShadowReceiver, &ForwardIsShadowReceiver, defaults.isShadowReceiver);
    RestoreForwardShadowEntry(lighting.prepareShadowMap, &PrepareForwardShadowMap, defaults.prepareShadowMap);
    RestoreForwardShadowEntry(lighting.renderShadowMap, &RenderForwardShadowMap, defaults.renderShadowMap);
    RestoreForwardShadowEntry(lighting.releaseShadowMap, &ReleaseForwardShadowMap, defaults.releaseShadowMap);
    RestoreForwardShadowEntry(lighting.setShadowSamplingParams, &SetForwardShadowSamplingParams,
                              defaults.setShadowSamplingParams);
    RestoreForwardShadowEntry(lighting.getShadowFadeCenterAndType, &GetShadowFadeCenterAndType,
                              defaults.getShadowFadeCenterAndType);
    RestoreForwardShadowEntry(lighting.collectScreenSpaceShadows, &CollectForwardScreenSpaceShadows,
                              defaults.collectScreenSpaceShadows);
    RestoreForwardShadowEntry(lighting.findCachedShadowMap, &FindForwardCachedShadowMap, defaults.findCachedShadowMap);
    RestoreForwardShadowEntry(lighting.storeCachedShadowMap, &StoreForwardCachedShadowMap,
                              defaults.storeCachedShadowMap);
    RestoreForwardShadowEntry(lighting.clearShadowCache, &ClearCameraShadowCache, defaults.clearShadowCache);
    RestoreForwardShadowEntry(lighting.getShadowCullingMatrices, &GetForwardShadowCullingMatrices,
                              defaults.getShadowCullingMatrices);
    // Runs whichever slots were restored, and after them, so this table no longer leads to
    // CollectForwardScreenSpaceShadows when the material is released.
    ReleaseScreenSpaceShadowMaterial();
}
