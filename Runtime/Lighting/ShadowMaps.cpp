/*
 * Turns the casters of one light into a drawn shadow map, in two main-thread steps around a worker
 * job. PrepareShadowMap picks cascades, size and format, collects the casters' render nodes in a
 * header and starts ComputeShadowProjections on it. RenderShadowMap takes a pooled texture, waits
 * for the job's fence and runs RenderShadowMapOnDevice, which draws the cube faces, cascade tiles
 * or spot view. The header carries the state from step to step, so the order in PrepareShadowMap
 * matters: the cascade count is fixed before the format is chosen, and the format before the
 * memory budget is applied.
 */
#include "Runtime/Lighting/ShadowMaps.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/ShadowCasterDrawList.h"
#include "Runtime/Lighting/ShadowKeywords.h"
#include "Runtime/Lighting/ShadowProjections.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/BillboardParameters.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
constexpr int32_t kShadowMapDepthFormat = 1;  // 16-bit depth buffer
constexpr int32_t kShadowMapFormatRGBA8 = 0;
constexpr int32_t kShadowMapFormatDepth = 1;
constexpr int32_t kShadowMapFormatNative = 3;
constexpr int32_t kShadowMapFormatRFloat = 14;
constexpr int32_t kShadowMapFormatRGFloat = 12;
constexpr int32_t kShadowMapFormatRHalf = 15;
constexpr size_t kShadowNodeDataPerCaster = 128;

// The smallest power of two at or above x (0 and 1 give themselves).
int32_t ShadowNextPowerOfTwo(int32_t x)
{
    // Subtracting one first keeps an exact power as it is; the shifts then copy the top bit into
    // all lower bits. 600 gives 599, which fills to 1023, and adding one yields 1024. Zero wraps
    // to all ones and back to zero, which is why the arithmetic is unsigned.
    uint32_t v = uint32_t(x) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return int32_t(v + 1u);
}

// The range test comes first, so a format number outside the caps table counts as unsupported
// instead of being used as an index.
bool ShadowFormatSupported(const GraphicsCaps& caps, int32_t format)
{
    return format >= 0 && format < kGraphicsCapsRenderTextureFormatCount && caps.supportsRenderTextureFormat[format];
}

// A box that nothing was added to still has a starting corner, its minimum at plus infinity or its
// maximum at minus infinity; either one is enough to call it empty. A null pointer counts as empty
// too.
bool ShadowBoundsEmpty(const MinMaxAABB* bounds)
{
    if (bounds == nullptr)
        return true;
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3f& lo = bounds->GetMin();
    const Vector3f& hi = bounds->GetMax();
    return (lo.x == inf && lo.y == inf && lo.z == inf) || (hi.x == -inf && hi.y == -inf && hi.z == -inf);
}

// A seam with no function installed reads as false, which leaves PrepareShadowMap with one cascade
// and the device pass with the plain normal bias.
bool ShadowUseScreenSpace()
{
    const CameraSeams& seams = Seam<CameraSeams>();
    return seams.getUseScreenSpaceShadows != nullptr && seams.getUseScreenSpaceShadows();
}

// Null when there are no quality settings; PrepareShadowMap then uses resolution level 0 and keeps
// one cascade.
const QualitySetting* ShadowMapQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

// The bias the device wants (doubled where clip depth runs from -1 to 1).
float ShadowDeviceBias(float bias)
{
    return GetGraphicsCaps().usesMinusOneToOneClipDepth ? 2.0f * bias : bias;
}

// Colour and depth get the value 1, the far end of their range, so a texel no caster covers keeps
// the greatest distance.
void ClearShadowTarget()
{
    ClearRenderTarget(7, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0, nullptr);
}

// The clip planes are set from the device alone, so both matrices have to be on it first;
// otherwise the planes would belong to the previous face or cascade.
void SetShadowView(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    SetCameraWorldClipPlanes(device);
}

// Each caster's mask: 1 when its bounds meet the view's side planes.
void MaskShadowCastersByView(ShadowMapJobHeader& header, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    // The mask 15 selects planes 0 to 3, so a caster beyond the near or far plane still passes.
    // Each call overwrites the masks of the call before, which is why the point-light loop repeats
    // it for each face, just before drawing that face with bit 0.
    Plane planes[6];
    ExtractProjectionPlanes(projection * view, planes);
    for (ShadowCasterEntry& entry : header.casterEntries)
        entry.mask = IntersectAABBPlanesMasked(*entry.bounds, planes, 15) ? 1 : 0;
}

// Dereferences passContext, which RenderShadowMap sets only for the length of the device pass, so
// it cannot be called outside that pass.
void RunLightCommandBuffers(const ShadowMapJobHeader& header, int32_t event)
{
    ExecuteCommandBuffersForEvent(header.light->light->commandBuffers, event, *header.passContext);
}

// Drops the creator's reference. It serves the ways out of PrepareShadowMap where no job has been
// scheduled yet, so no worker holds the header.
void DestroyShadowMapHeader(ShadowMapJobHeader* header)
{
    if (header != nullptr)
        header->Release();
}
}

// The pixels the light may cover are rounded up to a power of two and shifted right by s, so each
// step of s halves the side. A result under the floor (32 for directional, 16 for spot and point)
// returns the floor at once; others are capped by the memory class and the device limit.
int32_t ComputeShadowMapSize(int32_t lightType, int32_t s, const Vector2f& viewportSize, const Rectf& screenRect,
                             const GraphicsCaps& caps)
{
    const bool big = caps.videoMemoryMB >= 480.0f;
    const float w = viewportSize.x;
    const float h = viewportSize.y;
    int32_t v;
    switch (lightType)
    {
    case kLightSpot:
        // With a 1920 by 1080 view and a rectangle of 0.25 by 0.5, the larger side is 540 pixels;
        // doubled to 1080 it rounds up to 2048, and a shift of 1 gives 1024. Point lights are not
        // doubled and get 512 from the same numbers.
        v = ShadowNextPowerOfTwo(int32_t(2.0f * std::max(w * screenRect.width, h * screenRect.height))) >> s;
        return v < 16 ? 16 : std::min({v, big ? 2048 : 1024, caps.maxRenderTextureSize});
    case kLightDirectional:
        // The screen rectangle plays no part here. For a 1920 by 1080 view, 1920 x 3.8 is about
        // 7296, which rounds up to 8192; a shift of 1 gives 4096 and a shift of 3 gives 1024.
        v = ShadowNextPowerOfTwo(int32_t(float(int32_t(std::max(w, h))) * 3.8f)) >> s;
        return v < 32 ? 32 : std::min({v, big ? 4096 : 2048, caps.maxRenderTextureSize});
    case kLightPoint:
        v = ShadowNextPowerOfTwo(int32_t(std::max(w * screenRect.width, h * screenRect.height))) >> s;
        return v < 16 ? 16 : std::min({v, big ? 1024 : 512, caps.maxCubeMapSize});
    default: return 128;
    }
}

// Needs lightType, width and cascadeCount already in the header. Nothing is written on the paths
// that return false, so a refusal leaves the header as it was.
bool ChooseShadowMapFormat(ShadowMapJobHeader& header, const GraphicsCaps& caps)
{
    if (header.lightType == kLightPoint)
    {
        if (!caps.hasRenderToCubemap)
            return false;
        // A device with this flag gets the 8-bit colour cube or nothing. On other devices the
        // first supported float format wins, in the order RFloat, RGFloat, RHalf.
        if (caps.needsColor8PointLightShadows)
        {
            if (!ShadowFormatSupported(caps, kShadowMapFormatRGBA8))
                return false;
            header.format = kShadowMapFormatRGBA8;
        }
        else if (ShadowFormatSupported(caps, kShadowMapFormatRFloat))
            header.format = kShadowMapFormatRFloat;
        else if (ShadowFormatSupported(caps, kShadowMapFormatRGFloat))
            header.format = kShadowMapFormatRGFloat;
        else if (ShadowFormatSupported(caps, kShadowMapFormatRHalf))
            header.format = kShadowMapFormatRHalf;
        else
            return false;
        header.isCube = true;
        return true;
    }
    // Two cascades lie side by side, so half the height keeps each tile square: 2048 by 1024 holds
    // two tiles of 1024. This must come before the memory estimate, which reads the height.
    if (header.cascadeCount == 2)
        header.height = header.width / 2;
    header.format = caps.hasNativeShadowMap ? kShadowMapFormatNative : kShadowMapFormatDepth;
    header.isCube = false;
    return true;
}

bool FitShadowMapToBudget(ShadowMapJobHeader& header, float videoMemoryMB, int64_t bytesInUse)
{
    // The limit is in KB. With 1024 MB of video memory and 200 MB held by render textures,
    // (1048576 - 204800) x 0.3 gives 253132. If more is held than the device reports, the limit is
    // negative, no size passes and the loop runs down to a refusal.
    const int64_t limit = int64_t(double(int64_t(videoMemoryMB * 1024.0f) - bytesInUse / 1024) * 0.3);
    for (;;)
    {
        const int64_t size = ComputeRenderTextureMemorySize(header.width, header.height, header.format,
                                                            kShadowMapDepthFormat,
                                                            header.isCube ? kTextureDimensionCube : kTextureDimension2D,
                                                            1, false, 1);
        if (size / 1024 < limit)
            break;
        // Taken before the halving, so a side already below 10 is halved one last time and the
        // loop ends without a new estimate. A 16-pixel map that never fits goes to 8, then to 4,
        // and is refused; 8 is accepted when its estimate fits.
        const bool last = header.width < 10 || header.height < 10;
        header.width /= 2;
        header.height /= 2;
        if (last)
            break;
    }
    return header.width >= 5 && header.height >= 5;
}

// The projection job cuts the frustum by the fractions; the distances express the same splits as
// view depths. The count is clamped first, since it is used as an index into both arrays.
void ComputeShadowCascadeSplits(ShadowMapJobHeader& header, int32_t n, float nearClip, float dist,
                                const QualitySetting* quality)
{
    n = std::clamp(n, 1, int32_t(kMaxShadowCascades));
    for (float& f : header.splitFractions)
        f = 0.0f;
    header.splitDistances[0] = nearClip;
    header.splitDistances[n] = dist;
    header.splitFractions[n] = 1.0f;
    if (n == 4 && quality != nullptr)
    {
        header.splitFractions[1] = quality->shadowCascade4Split.x;
        header.splitFractions[2] = quality->shadowCascade4Split.y;
        header.splitFractions[3] = quality->shadowCascade4Split.z;
    }
    else if (n == 2 && quality != nullptr)
        header.splitFractions[1] = quality->shadowCascade2Split;
    // For a near clip of 0.3, a shadow distance of 150 and a first fraction of 0.2, the first
    // split lies at 0.3 + 149.7 x 0.2 = 30.24.
    for (int32_t k = 1; k < n; ++k)
        header.splitDistances[k] = nearClip + (dist - nearClip) * header.splitFractions[k];
    // The spare slots go on from the last real split, so the array keeps ascending for a positive
    // distance: after 150 come 151.5 and about 153.0.
    for (int32_t k = n + 1; k <= kMaxShadowCascades; ++k)
    {
        header.splitDistances[k] = header.splitDistances[k - 1] * 1.01f;
        header.splitFractions[k] = header.splitFractions[k - 1] * 1.01f;
    }
    header.cascadeCount = n;
    for (int32_t k = n; k < kMaxShadowCascades; ++k)
        header.worldToShadow[k].SetZero();
}

// Sorts the casters into one list per renderer kind, then hands each filled list to that kind's
// callbacks in a single call. Kinds without a callback are not collected.
void DispatchShadowCasterCallbacks(const CullingIndexList* casters, const SceneNodeList* nodeLists,
                                   uint32_t casterKinds)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    bool any = false;
    for (int32_t k = 0; k < GlobalCallbacks::kRendererKindCount; ++k)
        any |= callbacks.rendererBecameVisible[k].GetCount() != 0 && (casterKinds & (1u << k)) != 0;
    if (!any)
        return;
    // The eleven initialisers give the lists the temporary allocator and must keep step with
    // kRendererKindCount: a smaller count does not compile, and a larger one leaves the extra
    // lists default constructed.
    dynamic_array<BaseRenderer*> lists[GlobalCallbacks::kRendererKindCount] = {
        dynamic_array<BaseRenderer*>(kMemTempAlloc), dynamic_array<BaseRenderer*>(kMemTempAlloc),
        dynamic_array<BaseRenderer*>(kMemTempAlloc), dynamic_array<BaseRenderer*>(kMemTempAlloc),
        dynamic_array<BaseRenderer*>(kMemTempAlloc), dynamic_array<BaseRenderer*>(kMemTempAlloc),
        dynamic_array<BaseRenderer*>(kMemTempAlloc), dynamic_array<BaseRenderer*>(kMemTempAlloc),
        dynamic_array<BaseRenderer*>(kMemTempAlloc), dynamic_array<BaseRenderer*>(kMemTempAlloc),
        dynamic_array<BaseRenderer*>(kMemTempAlloc)};
    for (int32_t l = 0; l < kCullingNodeListCount; ++l)
        for (int32_t i = 0; i < casters[l].size; ++i)
        {
            // The indices of caster list l refer to node list l, so both are read with the same l.
            // A node without a renderer gets kind -1 and is passed over.
            BaseRenderer* renderer = nodeLists[l].nodes[casters[l].indices[i]].renderer;
            const int32_t kind = renderer != nullptr ? renderer->GetRendererKind() : -1;
            if (kind >= 0 && kind < GlobalCallbacks::kRendererKindCount &&
                callbacks.rendererBecameVisible[kind].GetCount() != 0)
                lists[kind].push_back(renderer);
        }
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // The callbacks take the camera by reference, so without a current camera none of them is
    // called.
    if (camera == nullptr)
        return;
    // The callbacks are given the list's own storage, which ends with this function, so the
    // pointer is good only during the call.
    for (int32_t k = 0; k < GlobalCallbacks::kRendererKindCount; ++k)
        if (!lists[k].empty())
            callbacks.rendererBecameVisible[k].Invoke(static_cast<const void*>(lists[k].data()),
                                                      int32_t(lists[k].size()), *camera);
}

// Each refusal after Create releases the header first; on success the caller holds its reference.
// The visibility callbacks go out before size and format are settled, so they are sent even when
// one of those steps then refuses the map.
ShadowMapJobHeader* PrepareShadowMap(CullingOutput& output, ActiveLight& light, const MinMaxAABB* casterBounds)
{
    // 1-2.
    if (ShadowBoundsEmpty(casterBounds) || output.shadowCullingData == nullptr || light.shadowedLight == nullptr)
        return nullptr;
    ShadowedLight& shadowed = *static_cast<ShadowedLight*>(light.shadowedLight);
    const ShadowCullData& cullData = *static_cast<const ShadowCullData*>(output.shadowCullingData);
    ShadowMapJobHeader* header = ShadowMapJobHeader::Create();
    // The header keeps addresses, not copies, of the light and the caster box. The job reads both
    // on a worker and the device pass reads the light's command buffers, so the light has to stay
    // in place until the map is drawn.
    header->cullingResults = &output;
    header->light = &light;
    header->cullData = cullData;
    header->casterBounds = casterBounds;
    const SharedLightData& data = *light.light;
    header->lightType = data.type;

    // 3.
    const QualitySetting* quality = ShadowMapQuality();
    // The light's own resolution wins unless it is -1, which defers to the quality level. Level 3
    // gives a shift of 0 and the full size, level 0 a shift of 3 and an eighth of it.
    const int32_t level = data.shadows.m_Resolution != -1 ? data.shadows.m_Resolution
                                                          : (quality != nullptr ? quality->shadowResolution : 0);
    header->resolutionShift = 3 - level;

    // 4-5.
    const Camera* camera = cullData.camera;
    // A missing camera is treated as orthographic. More than one cascade takes a directional
    // light, a perspective camera, screen-space shadows and quality settings together.
    const bool orthographic = camera == nullptr || camera->GetOrthographic();
    int32_t n = 1;
    if (data.type == kLightDirectional && !orthographic && ShadowUseScreenSpace() && quality != nullptr)
        n = quality->shadowCascades;
    ComputeShadowCascadeSplits(*header, n, cullData.cameraNear, cullData.shadowDistance, quality);
    if (camera != nullptr)
    {
        header->cameraFieldOfView = camera->GetFov();
        header->cameraAspect = camera->GetAspect();
    }

    // 6. The casters are final once the light's job is done; they count as
    // seen by the camera.
    SyncJobFence(shadowed.fence);
    const SceneNodeList* nodeLists = shadowed.cullingParameters.nodeLists;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->NotifyBecameVisible(shadowed.casters);

    // 7.
    int32_t count = 0;
    for (const CullingIndexList& list : shadowed.casters)
        count += list.size;
    if (count == 0)
    {
        DestroyShadowMapHeader(header);
        return nullptr;
    }
    // Reserved for all casters at once, so 100 casters ask for 12800 of node data before the first
    // node is added.
    header->nodeQueue.Reserve(count, size_t(count) * kShadowNodeDataPerCaster);
    const int32_t tag = cullData.replacementShader != nullptr ? cullData.replacementTag : -1;
    uint32_t casterKinds = 0;  // the renderer kinds among the casters, for the callbacks
    {
        // Its references are all taken when it goes, before any node may be released.
        RenderNodeMaterialCache materials;
        for (int32_t l = 0; l < kCullingNodeListCount; ++l)
            for (int32_t i = 0; i < shadowed.casters[l].size; ++i)
            {
                const int32_t index = shadowed.casters[l].indices[i];
                if (BaseRenderer* renderer = nodeLists[l].nodes[index].renderer)
                {
                    renderer->AddAsRenderNode(header->nodeQueue, uint32_t(l), uint32_t(index), tag, &materials);
                    // Kinds of 32 and up are left out, because shifting by the width of the mask
                    // or more is undefined.
                    casterKinds |= renderer->GetRendererKind() < 32 ? 1u << renderer->GetRendererKind() : 0u;
                }
            }
    }
    DispatchShadowCasterCallbacks(shadowed.casters, nodeLists, casterKinds);

    // 8-10.
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t size = ComputeShadowMapSize(data.type, header->resolutionShift, cullData.viewportSize,
                                              light.screenRect, caps);
    // Starts square; two cascades may halve the height, and the budget then halves both sides
    // together.
    header->width = header->height = size;
    // The order of the two calls matters: the memory estimate needs the format and cube flag
    // written by the first, and is skipped when the first refuses.
    if (!ChooseShadowMapFormat(*header, caps) ||
        !FitShadowMapToBudget(*header, caps.videoMemoryMB, GetGfxDevice().GetFrameStats().GetRenderTextureBytes()))
    {
        DestroyShadowMapHeader(header);
        return nullptr;
    }

    // 11.
    ScheduleJob(header->fence, static_cast<JobFunc>(&ComputeShadowProjections), header);
    // The job is started as the last step because it cuts width and height into tiles and reads
    // the cascade count and fractions, which must be final by then.
    return header;
}

// No null return leaves a texture with the caller: either none was taken or it has already gone
// back to the pool.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext)
{
    TempBufferPool* pool = GetTempBufferPool();
    if (pool == nullptr)
        return nullptr;
    // 1-2.
    RenderTexture* texture =
        pool->GetTempBuffer(header.width, header.height, kShadowMapDepthFormat, header.format,
                            header.isCube ? kTempBufferCubeMap : 0u, kTempBufferReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Shadowmap");
    const bool bilinear = header.format == kShadowMapFormatNative && (ShadowUseScreenSpace() || header.shadowType > 1);
    texture->SetFilterMode(bilinear ? 1 : 0);
    texture->ApplySettings();
    // 3.
    if (!texture->IsCreated() && !texture->Create())
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }
    // 4-5. The pass runs here, after the projection job, with the caller's
    // keywords and properties: what it changes there stays.
    header.texture = texture;
    header.passContext = &passContext;
    // The job writes the matrices, caster entries and tile sizes that the pass reads, so it must
    // have finished before the pass begins.
    SyncJobFence(header.fence);
    GetGfxDevice().ExecuteAsync(&RenderShadowMapOnDevice, &header, header.fence);
    // The context is only lent for this call, so its address is not kept in the header.
    header.passContext = nullptr;
    return texture;
}

// Each of the three routes binds the target, clears it, runs event 0, then sets the view and
// draws. Because event 0 comes before the view, matrices changed by a command buffer are replaced
// before the first caster.
void RenderShadowMapOnDevice(GfxDeviceAsyncCommand::Arg* argument)
{
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(argument);
    GfxDevice& device = GetGfxDevice();
    BuiltinParamValues& values = device.GetBuiltinParamValues();
    ShaderKeywordSet& keywords = header.passContext->keywords;
    ShaderPropertySheet& properties = header.passContext->properties;
    RenderTexture* texture = header.texture;

    // 1.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const bool backface = device.GetUserBackfaceMode();
    BillboardRenderingState billboards(keywords, values);
    // The cube face views are plain rotations, while the spot and cascade views include a z flip.
    // Triangles therefore wind the opposite way for point lights, and the mode is on for them
    // alone.
    device.SetUserBackfaceMode(header.lightType == kLightPoint);
    const Vector3f& position = header.lightPosition;

    if (header.lightType == kLightPoint)
    {
        // 2.
        values.SetVectorParam(kShaderVecLightPositionRange,
                              Vector4f(position.x, position.y, position.z, 1.0f / header.lightRange));
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
        values.SetVectorParam(kShaderVecLightShadowBias, Vector4f(ShadowDeviceBias(header.shadowBias), 0, 0, 0));
        for (int32_t f = 0; f < 6; ++f)
        {
            RenderTexture::SetActive(texture, 0, f);
            ClearShadowTarget();
            // Event 0 runs once per map, not once per face, with face 0 bound and already cleared.
            if (f == 0)
                RunLightCommandBuffers(header, 0);
            SetShadowView(device, header.faceProjections[f], header.faceViews[f]);
            billboards.Setup(true, header.faceViews[f], position);
            MaskShadowCastersByView(header, header.faceProjections[f], header.faceViews[f]);
            RenderShadowCasters(0, keywords, properties, header.casterEntries, header.casterDraws, header.nodeQueue,
                                header.cullData);
        }
    }
    else if (header.lightType == kLightDirectional)
    {
        // 3.
        const Vector3f& direction = header.lightDirection;
        // w is 0 because x, y and z hold a direction; the point and spot routes store a position
        // with a w of 1.
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(direction.x, direction.y, direction.z, 0.0f));
        RenderTexture::SetActive(texture);
        // The cascades share this texture, so it is cleared once, ahead of the tile loop.
        ClearShadowTarget();
        RunLightCommandBuffers(header, 0);
        const bool softer = header.shadowType == 2 && GetGraphicsCaps().shaderCaps >= 30 && ShadowUseScreenSpace() &&
                            SoftShadowsEnabled();
        // The factor 2.5 applies only when all the conditions above hold; a normal bias of 0.4
        // then becomes 1.0 before it is scaled by the texel size.
        const float normalBias = header.shadowNormalBias * (softer ? 2.5f : 1.0f);
        for (int32_t i = 0; i < header.gridRows; ++i)
            for (int32_t j = 0; j < header.gridColumns; ++j)
            {
                // Tiles are numbered row by row, as in the projection job. A tile without a valid
                // cascade keeps the cleared value.
                const int32_t c = i * header.gridColumns + j;
                if (c >= header.cascadeIndex || !header.cascades[c].valid)
                    continue;
                const ShadowCascadeInfo& cascade = header.cascades[c];
                SetShadowView(device, cascade.projMatrix, cascade.viewMatrix);
                billboards.Setup(false, cascade.viewMatrix, position);
                // Read after SetShadowView, so it belongs to this cascade. It scales the bias from
                // world units to clip depth: 0.05 with an m22 of -0.02 gives 0.001.
                const float m22 = device.GetProjectionMatrix().Get(2, 2);
                // The larger side of a texel in world units, so a coarser cascade gets a larger
                // normal offset.
                const float texel = std::max(cascade.texelSize.x, cascade.texelSize.y);
                values.SetVectorParam(kShaderVecLightShadowBias,
                                      Vector4f(-(header.shadowBias * m22), 1.0f, normalBias * texel, 0.0f));
                const int32_t x = j * header.cellWidth;
                const int32_t y = i * header.cellHeight;
                // A single cascade leaves a border of one texel at the cleared value: a 1024 map
                // is drawn through a 1022 viewport at offset 1. Several cascades fill their tiles,
                // because the job widens their projections by ten texels instead.
                if (header.cascadeCount == 1)
                    device.SetViewport(RectInt(x + 1, y + 1, header.cellWidth - 2, header.cellHeight - 2));
                else
                    device.SetViewport(RectInt(x, y, header.cellWidth, header.cellHeight));
                RenderShadowCasters(c, keywords, properties, header.casterEntries, header.casterDraws,
                                    header.nodeQueue, header.cullData);
            }
    }
    else
    {
        // 4.
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
        RenderTexture::SetActive(texture);
        ClearShadowTarget();
        RunLightCommandBuffers(header, 0);
        SetShadowView(device, header.spotProjection, header.spotView);
        billboards.Setup(false, header.spotView, position);
        values.SetVectorParam(kShaderVecLightShadowBias, Vector4f(ShadowDeviceBias(header.shadowBias), 0, 0, 0));
        RenderShadowCasters(0, keywords, properties, header.casterEntries, header.casterDraws, header.nodeQueue,
                            header.cullData);
    }

    // 5.
    device.SetUserBackfaceMode(backface);
    RunLightCommandBuffers(header, 1);
    // The caster entries refer to nodes by index in this queue, so once it is emptied the same
    // header cannot be drawn again.
    header.nodeQueue.Clear();
    device.SetWireframe(wireframe);
}
