/*
 * Fills the G-buffer with the opaque objects that have a deferred subshader and hands the others
 * to the caller as leftovers. Targets are made, bound and cleared first; then the sorted items run
 * through one loop that sets lighting state, applies passes and feeds a draw batcher. The batcher
 * holds draws back, so a change of key, pass or stencil reference must flush it before new state
 * reaches the device. Small pure functions compute the surface flags, the shadow-distance test and
 * the stencil reference, which tells later steps what kind of surface each pixel holds.
 */
#include "Runtime/RenderLoops/DeferredGeometryPass.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureDecodeValues.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
enum
{
    // The first of a run of slots: target i goes into slot 10 + i, so 10 to 13, or 10 to 12 in
    // HDR.
    kGBufferTempSlot = 10,
    kFormatARGB32 = 0,
    kFormatARGB2101010 = 8,
    kClearNothing = 4,
    kCompareAlways = 8,
    kStencilKeep = 0,
    kStencilReplace = 2,
};

// Writes the reference wherever a fragment passes the depth test; hidden fragments keep the old
// value. Front and back faces get the same operations, so mirrored and two-sided geometry marks
// pixels alike. The write mask 0xEF leaves the bit of value 16 alone: a reference of 0xFF over a
// stored 0x00 gives 0xEF.
const DeviceStencilState* CreateGeometryStencilState(GfxDevice& device)
{
    GfxStencilState state;
    state.stencilEnable = true;
    state.readMask = 0xFF;
    state.writeMask = 0xEF;
    state.stencilFuncFront = kCompareAlways;
    state.stencilPassOpFront = kStencilReplace;
    state.stencilFailOpFront = kStencilKeep;
    state.stencilZFailOpFront = kStencilKeep;
    state.stencilFuncBack = kCompareAlways;
    state.stencilPassOpBack = kStencilReplace;
    state.stencilFailOpBack = kStencilKeep;
    state.stencilZFailOpBack = kStencilKeep;
    return device.CreateStencilState(state);
}

// The reflection record of a pass whose reflections come from the probe
// volumes instead: the black cube in both slots.
void MakeBlackCubeRecord(ReflectionProbeRecord& record)
{
    // Gives each byte that the loop below does not set, padding included, a fixed value.
    std::memset(&record, 0, sizeof(record));
    const Vector4f decode = GetTextureDecodeValues(0, GetActiveColorSpace() == 1);
    for (ReflectionProbeSlot& slot : record.slots)
    {
        slot.textureID = GetBuiltinBlackCubeTextureID();
        slot.decodeValues[0] = decode.x;
        slot.decodeValues[1] = decode.y;
        slot.decodeValues[2] = decode.z;
        slot.decodeValues[3] = decode.w;
    }
}

void GrowBounds(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(MinMaxAABB(box));
}

// Makes the G-buffer's targets; false (every made one given back) when the
// pool cannot supply one.
bool MakeGBufferTargets(RenderLoopContext& context, RenderTexture* cameraTarget, bool hdr, RenderTexture** targets)
{
    TempBufferPool* pool = GetTempBufferPool();
    if (pool == nullptr)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t readWrite = caps.hasLinearGBuffer ? kTempBufferReadWriteLinear : kTempBufferReadWriteDefault;
    const int32_t wideFormat = caps.SupportsRenderTextureFormat(kFormatARGB2101010) ? kFormatARGB2101010 : kFormatARGB32;
    const int32_t width = cameraTarget != nullptr ? cameraTarget->GetWidth() : -1;
    const int32_t height = cameraTarget != nullptr ? cameraTarget->GetHeight() : -1;
    // The first two targets follow the device's linear G-buffer support. The last two are
    // requested as linear and use the 10-bit format where it is supported.
    const int32_t formats[4] = {kFormatARGB32, kFormatARGB32, wideFormat, wideFormat};
    const int32_t modes[4] = {readWrite, readWrite, kTempBufferReadWriteLinear, kTempBufferReadWriteLinear};
    // In HDR the camera target takes the fourth place, so only three textures come from the pool.
    const int32_t count = hdr ? 3 : 4;
    for (int32_t i = 0; i < count; ++i)
    {
        RenderTexture* texture = pool->GetTempBuffer(width, height, 0, formats[i], 0, modes[i], 1);
        if (texture != nullptr)
        {
            texture->SetName("Deferred GBuffer");
            texture->SetFilterMode(0);
            if (RenderTexture::GetCreated(texture) == nullptr || texture->GetColorSurface() == nullptr)
            {
                pool->ReleaseTempBuffer(texture);
                texture = nullptr;
            }
        }
        if (texture == nullptr)
        {
            // Undoes the targets made so far: a failure at i = 2 gives back 0 and 1. The context's
            // slot is emptied before each release so that it does not keep a texture the pool may
            // hand out again.
            for (int32_t j = 0; j < i; ++j)
            {
                context.SetTempTarget(kGBufferTempSlot + j, nullptr);
                pool->ReleaseTempBuffer(targets[j]);
                targets[j] = nullptr;
            }
            return false;
        }
        targets[i] = texture;
        context.SetTempTarget(kGBufferTempSlot + i, texture);
    }
    if (hdr)
        targets[3] = cameraTarget;
    return true;
}
}

// Old colour is never needed, because the G-buffer is cleared after binding. Old depth may be
// dropped only when the camera clears something; with kClearNothing it has to survive, since the
// geometry is tested against it.
uint32_t ComputeGBufferSurfaceFlags(bool hdr, int32_t clearFlags)
{
    return (hdr ? uint32_t(kRTActivateNoViewport) : 0u) | kRTActivateDontCareColor |
           (clearFlags != kClearNothing ? uint32_t(kRTActivateDontCareDepth) : 0u);
}

// True only when the whole box lies past the shadow distance. Row 2 of the matrix gives the view
// depth axis, so reach is the box's half size along it. With a distance of 50, a depth of 60 and a
// reach of 5, the near side is at 55 and the result is true; with a reach of 12 it is at 48 and
// the object still counts as within range.
bool IsBeyondShadowDistance(float shadowDistance, float viewDepth, const Vector3f& extents,
                            const Matrix4x4f& worldToCamera)
{
    const float reach = std::fabs(worldToCamera.Get(2, 0)) * extents.x + std::fabs(worldToCamera.Get(2, 1)) * extents.y +
                        std::fabs(worldToCamera.Get(2, 2)) * extents.z;
    return shadowDistance < viewDepth && shadowDistance < viewDepth - reach;
}

// Starts from the object bit and adds to it. A layer adds its own bit only when it is in 0 to 31
// and its map entry is not negative: an entry of 2 adds the value 4.
uint32_t ComputeDeferredStencilReference(bool bakedLighting, bool beyondShadows, int32_t layer,
                                         const LayerStencilMap& layers)
{
    uint32_t reference = kDeferredStencilObject;
    if (!bakedLighting)
        reference |= kDeferredStencilNoBakedLighting;
    if (beyondShadows)
        reference |= kDeferredStencilBeyondShadows;
    if (layer >= 0 && layer < 32 && layers.bits[layer] >= 0)
        reference |= 1u << layers.bits[layer];
    return reference;
}

// A static lightmap decides first, then a dynamic one, then the probes. Indices 0xFFFE and 0xFFFF
// both count as no lightmap. So 0xFFFF0003 has static index 3 and gives true, while 0x0003FFFF has
// only dynamic index 3 and gives false whatever the probes are. With neither, usage 1 needs baked
// probes and tetrahedra, usage 2 only baked probes.
bool HasBakedLighting(int32_t lightProbeUsage, uint32_t lightmapIndices, bool bakedProbes, bool tetrahedra)
{
    const uint32_t staticIndex = lightmapIndices & 0xFFFFu;
    const uint32_t dynamicIndex = lightmapIndices >> 16;
    if (staticIndex < 0xFFFEu)
        return true;
    if (dynamicIndex < 0xFFFEu)
        return false;
    return (lightProbeUsage == 1 && bakedProbes && tetrahedra) || (lightProbeUsage == 2 && bakedProbes);
}

// Returns the number of G-buffer targets, or 0 when they could not be made. Leftovers are appended
// in sorted order, and receiverBounds is grown, never reset, so the caller must pass both in a
// valid starting state.
int32_t RenderDeferredGBuffer(const DeferredLoopState& state, RenderTexture* cameraTarget,
                              const LayerStencilMap& layers, dynamic_array<RenderItem>& leftovers,
                              uint8_t& hasReceivers, MinMaxAABB& receiverBounds, RenderTexture** targets, bool hdr,
                              bool reflections)
{
    RenderLoopContext& context = *state.context;
    Camera& camera = *context.GetCamera();
    GfxDevice& device = GetGfxDevice();
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    ShaderPassContext& passContext = GetDefaultPassContext();
    const dynamic_array<RenderItem>& items = *state.items;
    const dynamic_array<uint32_t>& order = *state.sortedIndices;
    hasReceivers = 0;

    // 1.
    const float shadowDistance = lighting.getShadowDistance != nullptr
                                     ? lighting.getShadowDistance(context.GetShadowCullingData())
                                     : 0.0f;
    device.SetUserBackfaceMode(false);
    const DeviceStencilState* stencil = CreateGeometryStencilState(device);

    // 2. In HDR the camera's own target is the light accumulation target.
    RenderSurfaceBase* depthSurface = cameraTarget != nullptr ? cameraTarget->GetDepthSurface()
                                                              : device.GetBackBufferDepthSurface().object;
    if (hdr)
    {
        RenderTexture::SetActive(cameraTarget, 0, -1, 0);
        camera.Clear(true);
    }
    if (!MakeGBufferTargets(context, cameraTarget, hdr, targets))
    {
        // Nothing can be shaded: the forward loop draws everything.
        LogMessageOnce("\"Deferred GBuffer\" could not be made", kLogError, camera.GetInstanceID());
        // Order is kept, and the caller can tell this case by the return value 0.
        leftovers.reserve(items.size());
        for (uint32_t index : order)
            leftovers.push_back(items[index]);
        return 0;
    }

    // 3.
    const int32_t clearFlags = camera.GetClearFlags();
    const uint32_t surfaceFlags = ComputeGBufferSurfaceFlags(hdr, clearFlags);
    RenderSurfaceBase* colors[4];
    for (int32_t i = 0; i < 4; ++i)
        colors[i] = targets[i] != nullptr ? targets[i]->GetColorSurface() : nullptr;
    // Only the pool's textures are bound for the clear. In HDR the fourth target is the camera's
    // own, already cleared above with the camera's settings, and the zero clear must not overwrite
    // it.
    const int32_t made = hdr ? 3 : 4;
    RenderTexture::SetActiveMRT(made, colors, depthSurface, targets, 0, -1, surfaceFlags);
    // A camera that clears nothing still gets clean G-buffer colours, but its depth and stencil
    // stay.
    device.Clear(clearFlags == kClearNothing ? uint32_t(kGfxClearColor) : uint32_t(kGfxClearAll),
                 ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    if (hdr)
        RenderTexture::SetActiveMRT(4, colors, depthSurface, targets, 0, -1, surfaceFlags);

    // 4.
    device.SetViewMatrix(context.GetWorldToCameraMatrix());
    camera.ExecuteCommandBuffers(Camera::kCameraEventBeforeGBuffer);

    // 5-6.
    const uint8_t probeFlags = lighting.getLightProbeFlags != nullptr ? lighting.getLightProbeFlags() : 0;
    const bool bakedProbes = (probeFlags & kLightSetupLightProbes) != 0;
    const bool tetrahedra = (probeFlags & kLightSetupProbeTetrahedra) != 0;
    ShaderKeywordSet& keywords = passContext.keywords;
    if (lighting.setLightmapDecodeValues != nullptr)
        lighting.setLightmapDecodeValues(keywords);
    DrawBatcher batcher;
    LightmapSTState lightmaps;
    AmbientProbeState ambientProbe;
    ReflectionProbeState probes;
    lightmaps.Init(batcher, nullptr);
    ambientProbe.Init(batcher, nullptr);
    probes.Init(batcher, nullptr);
    ReflectionProbeRecord record;
    // With reflections set, this one record serves the whole pass and the loop below looks up no
    // probes per object.
    if (reflections)
    {
        MakeBlackCubeRecord(record);
        probes.Apply(record);
    }

    // 7.
    leftovers.reserve(leftovers.size() + items.size() / 16);

    // Two keys take turns: previous points at the key of the current run, and the next item's key
    // is built in the other slot. When the keys match, current does not move and that slot is
    // simply overwritten.
    BatchKey keys[2];
    int32_t current = 0;
    const BatchKey* previous = nullptr;
    // No pass has index -1, so the first deferred pass reached is always applied.
    int32_t lastPass = -1;
    uint32_t lastReference = 0xFFFFFFFFu;
    const VertexChannelBindings* channels = nullptr;
    float sh[AmbientProbeState::kCoefficientCount];
    const Matrix4x4f& worldToCamera = context.GetWorldToCameraMatrix();
    for (uint32_t index : order)
    {
        const RenderItem& item = items[index];
        const VisibleRenderer& visible = *item.visibleRenderer;
        BaseRenderer& renderer = *visible.renderer;
        const AABB& bounds = visible.transformInfo.worldAABB;

        // 1.
        const Tessary::Shader* parsed = item.shader != nullptr ? item.shader->GetParsedShader() : nullptr;
        // The low bits carry a replacement subshader; all of them set means there is none, and the
        // shader's deferred path is used.
        int32_t subshader = item.subshaderAndMirror & kNoReplacementSubshader;
        if (subshader == kNoReplacementSubshader)
            subshader = parsed != nullptr ? parsed->GetPathSubShaderIndex(kShaderPathDeferred) : -1;
        // Sends a missing shader and an index out of range down the leftover path, so below it
        // parsed and item.shader are not null.
        if (parsed == nullptr || subshader >= parsed->GetSubShaderCount())
            subshader = -1;

        // 2.
        const bool beyond = IsBeyondShadowDistance(shadowDistance, item.viewDepth, bounds.GetExtent(), worldToCamera);
        const bool receiver = !beyond && renderer.GetReceiveShadows();

        // 3.
        if (subshader < 0)
        {
            // A leftover is drawn later by another loop but can still receive shadows, so its
            // bounds count here too.
            if (receiver)
            {
                GrowBounds(receiverBounds, bounds);
                hasReceivers = 1;
            }
            leftovers.push_back(item);
            continue;
        }

        // 4.
        BatchKey& key = keys[current];
        BuildBatchKey(key, item);
        bool keyChanged = previous == nullptr || BatchKeysDiffer(key, *previous);
        if (keyChanged)
        {
            // The held draws belong to the old key and must go out before the LOD fade and mirror
            // sign change.
            batcher.Flush();
            previous = &key;
            current ^= 1;
            SetLODFade(device, keywords, visible.lodFade);
            SetMirrorSign(device, (item.subshaderAndMirror & kRenderItemMirrorBit) != 0);
        }
        else if (item.shader->IsBatchingDisabled(visible.lodFade))
        {
            // The key matches, but this shader must not be merged at this LOD fade, so the draws
            // held so far go out first.
            batcher.Flush();
        }

        // 5.
        lightmaps.Apply(renderer, item.rendererSortValue);
        const bool usesProbes = (renderer.GetLightProbeUsage() == 1 && bakedProbes && tetrahedra) ||
                                (renderer.GetLightProbeUsage() == 2 && bakedProbes);
        lighting.getRendererProbeSH(renderer, bounds, bakedProbes && usesProbes, sh);
        // Most neighbours share their probe values, and equal ones are not applied again. The
        // comparison is bytewise, so 0.0 and -0.0 count as different, which costs only a repeated
        // Apply.
        if (std::memcmp(sh, ambientProbe.GetLast(), sizeof(sh)) != 0)
            ambientProbe.Apply(sh);
        if (!reflections)
        {
            lighting.getReflectionProbeRecord(renderer, bounds, record);
            if (std::memcmp(&record, &probes.GetLast(), sizeof(record)) != 0)
                probes.Apply(record);
        }

        // 6.
        const uint32_t baseReference =
            ComputeDeferredStencilReference(HasBakedLighting(renderer.GetLightProbeUsage(), item.lightmapIndices,
                                                             bakedProbes, tetrahedra),
                                            beyond, renderer.GetLayer(), layers);
        Tessary::SubShader& sub = const_cast<Tessary::SubShader&>(parsed->GetSubShader(subshader));
        const int32_t passCount = sub.GetPassCount();
        for (int32_t k = 0; k < passCount; ++k)
        {
            Tessary::Pass* pass = sub.GetPass(k);
            if (pass->GetLightMode() != kLightModeDeferred)
                continue;
            const uint32_t reference = baseReference | uint32_t(device.GetGlobalStencilRefBits());
            // An object with two deferred passes changes k at each step, so its draws are not
            // merged with those of the next object.
            const bool passChanged = k != lastPass || reference != lastReference;
            if (passChanged)
                batcher.Flush();
            // A new key needs the material applied even when the pass index and reference match
            // those of the last item.
            if (keyChanged || passChanged)
            {
                if (lighting.setLightmapKeywords != nullptr)
                    lighting.setLightmapKeywords(item.lightmapIndices, keywords);
                // The keywords set just above are part of passContext, so they must be in place
                // before this call. A null result is kept like any other, and following items with
                // the same state skip their draws as well.
                channels = item.material->ApplyPassWithShader(*pass, passContext, item.shader, k);
                // The pass has just set the device's bits: its own draw
                // carries them.
                const uint32_t applied = baseReference | uint32_t(device.GetGlobalStencilRefBits());
                device.SetStencilState(stencil, int32_t(applied));
                lastPass = k;
                // The value after the apply is kept, not the one compared above. If applying the
                // pass changed the device's bits, the next object with the same base reference
                // computes this same value and can join the batch.
                lastReference = applied;
                keyChanged = false;
            }
            if (receiver)
                GrowBounds(receiverBounds, bounds);
            // Only queued here; the draw happens at a flush, with the state that is set at that
            // time.
            if (channels != nullptr)
                batcher.AddRenderer(renderer, visible.transformInfo, item.subsetIndex, channels);
        }
    }

    // The last batch is still held, and it has to be drawn before the command buffers that run
    // after the G-buffer.
    batcher.Flush();
    camera.ExecuteCommandBuffers(Camera::kCameraEventAfterGBuffer);
    // Four in HDR as well, because the camera target counts as the fourth.
    return 4;
}
