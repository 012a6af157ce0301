/*
 * Draws a camera's opaque items twice around a lighting step, and hands back the items whose
 * shaders offer no usable subshader. PrePassRenderLoop sorts an index array once, and both item
 * passes walk it through the same DeferredLoopState. Both also choose subshaders with
 * PrePassSubshader, so an item handed back by the first pass is skipped by the second. The passes
 * share the camera target's depth surface, the default pass context and the device's stencil
 * state, which makes their order binding: base pass, light list, depth work, lighting, then final
 * pass. One lighting material lives in a static between frames until it is released explicitly.
 */
#include "Runtime/RenderLoops/PrePassLoop.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/DeferredDepthTextures.h"
#include "Runtime/RenderLoops/DeferredGeometryPass.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
enum
{
    kNormalsSpecSlot = 7,
    kRenderPathKindLegacyDeferred = 2,
    kClearNothing = 4,
};

// Passed to the loader on each run of the loop and kept between runs. While it is null the
// lighting step is skipped, but the final pass still runs.
Material* s_PrePassLightingMaterial = nullptr;

// Keeps passes from applying their own stencil while the base pass and the lighting use the
// deferred stencil byte. The destructor sets the flag to true instead of restoring an earlier
// value, so scopes must not be nested: the inner one would switch it back on too early. The loop
// turns the flag on itself before the final pass; the destructor matters for the early return.
class PrePassStencilScope
{
public:
    PrePassStencilScope() : m_Context(GetDefaultPassContext()) { m_Context.applyPassStencil = false; }
    ~PrePassStencilScope() { m_Context.applyPassStencil = true; }
    PrePassStencilScope(const PrePassStencilScope&) = delete;
    PrePassStencilScope& operator=(const PrePassStencilScope&) = delete;

private:
    ShaderPassContext& m_Context;
};

// Finds the subshader for an item, or a negative value when it cannot take part. A replacement
// index stored in the item wins; if the masked bits are all set there is none, and the shader's
// own pre-pass subshader is looked up. The parsed shader may come back null, so callers may use it
// only after seeing an index of 0 or more.
int32_t PrePassSubshader(const RenderItem& item, const Tessary::Shader*& parsed)
{
    parsed = item.shader != nullptr ? item.shader->GetParsedShader() : nullptr;
    int32_t subshader = item.subshaderAndMirror & kNoReplacementSubshader;
    if (subshader == kNoReplacementSubshader)
        subshader = parsed != nullptr ? parsed->GetPathSubShaderIndex(kShaderPathPrePass) : -1;
    // A replacement index can exceed what this shader has: with three subshaders, index 3 gives -1
    // while index 2 passes.
    if (parsed == nullptr || subshader >= parsed->GetSubShaderCount())
        return -1;
    return subshader;
}

// The state ignores what the stencil buffer holds and writes the reference given at
// SetStencilState, so one state object serves every item and only the reference varies.
const DeviceStencilState* PrePassGeometryStencil(GfxDevice& device)
{
    GfxStencilState state;
    state.stencilEnable = 1;
    state.readMask = 0xFF;
    // Bit 4 (0x10) is left out of the mask, so its value in the buffer survives: writing reference
    // 0xFF over 0x00 leaves 0xEF.
    state.writeMask = 0xEF;
    state.stencilFuncFront = state.stencilFuncBack = 8;  // always
    state.stencilPassOpFront = state.stencilPassOpBack = 2;  // replace
    return device.CreateStencilState(state);
}
}

// Walks the sorted items, gathers compatible neighbours in a batcher and flushes whenever key,
// pass or stencil reference changes. The receiver bounds are only grown, never reset, so the
// caller must pass an empty box. They take in receivers within shadow distance, both drawn and
// handed back.
RenderTexture* RenderPrePassBase(const DeferredLoopState& state, RenderTexture* cameraTarget,
                                 const LayerStencilMap& layers, dynamic_array<RenderItem>& leftovers,
                                 uint8_t& hasReceivers, MinMaxAABB& receiverBounds)
{
    RenderLoopContext& context = *state.context;
    Camera& camera = *context.GetCamera();
    GfxDevice& device = GetGfxDevice();
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    ShaderPassContext& passContext = GetDefaultPassContext();
    const dynamic_array<RenderItem>& items = *state.items;
    hasReceivers = 0;
    const float shadowDistance = lighting.getShadowDistance(context.GetShadowCullingData());
    device.SetUserBackfaceMode(false);
    const DeviceStencilState* stencil = PrePassGeometryStencil(device);

    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(cameraTarget != nullptr ? cameraTarget->GetWidth() : -1,
                                              cameraTarget != nullptr ? cameraTarget->GetHeight() : -1, 0, 0, 0,
                                              kTempBufferReadWriteLinear, 1)
                        : nullptr;
    if (texture != nullptr)
    {
        texture->SetName("Deferred NormalsSpec");
        texture->SetFilterMode(0);
        // The pool can return a texture whose surfaces could not be created. It goes back to the
        // pool and the pointer is cleared, so both kinds of failure take the branch below.
        if (RenderTexture::GetCreated(texture) == nullptr)
        {
            pool->ReleaseTempBuffer(texture);
            texture = nullptr;
        }
    }
    if (texture == nullptr)
    {
        LogMessageOnce("\"Deferred NormalsSpec\" could not be made", kLogError, camera.GetInstanceID());
        // Copied in sorted order, so the dispatcher receives the whole list as if this path had
        // never started. Nothing has been bound or cleared yet.
        for (uint32_t index : *state.sortedIndices)
            leftovers.push_back(items[index]);
        return nullptr;
    }
    // On success the texture is not released here; the context holds it in this slot for the later
    // steps.
    context.SetTempTarget(kNormalsSpecSlot, texture);

    // 1-2.
    const int32_t clearFlags = camera.GetClearFlags();
    RenderSurfaceBase* color = texture->GetColorSurface();
    // Depth and stencil go straight into the camera target's own surface (or the back buffer's),
    // so the final pass finds them there when it binds that target.
    RenderSurfaceBase* depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface()
                                                       : device.GetBackBufferDepthSurface().object;
    RenderTexture::SetActiveMRT(1, &color, depth, &texture, 0, -1, ComputeGBufferSurfaceFlags(false, clearFlags));
    // A camera that clears nothing must keep the depth and stencil already in its target, so only
    // the normals colour is cleared then.
    device.Clear(clearFlags == kClearNothing ? uint32_t(kGfxClearColor) : uint32_t(kGfxClearAll),
                 ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(context.GetWorldToCameraMatrix());
    camera.ExecuteCommandBuffers(Camera::kCameraEventBeforeGBuffer);

    // 3-4.
    const uint8_t probeFlags = lighting.getLightProbeFlags != nullptr ? lighting.getLightProbeFlags() : 0;
    const bool bakedProbes = (probeFlags & kLightSetupLightProbes) != 0;
    const bool tetrahedra = (probeFlags & kLightSetupProbeTetrahedra) != 0;
    DrawBatcher batcher;
    ReflectionProbeState probes;
    probes.Init(batcher, nullptr);
    ReflectionProbeRecord record;
    // An initial guess of one handed-back item in sixteen: 160 items reserve room for 10 more. The
    // array still grows beyond that if needed.
    leftovers.reserve(leftovers.size() + items.size() / 16);
    // Two slots let a new key be compared without copying. Item A fills slot 0, becomes previous
    // and moves current to 1. If B matches, it only used slot 1 as scratch and C overwrites it. If
    // C differs, previous becomes slot 1 and current returns to 0. Building into the slot that
    // previous points at would compare a key with itself.
    BatchKey keys[2];
    int32_t current = 0;
    const BatchKey* previous = nullptr;
    // No pass has index -1, so the first matching pass is always applied.
    int32_t lastPass = -1;
    uint32_t lastReference = 0xFFFFFFFFu;
    const VertexChannelBindings* channels = nullptr;
    for (uint32_t index : *state.sortedIndices)
    {
        const RenderItem& item = items[index];
        const VisibleRenderer& visible = *item.visibleRenderer;
        BaseRenderer& renderer = *visible.renderer;
        const AABB& bounds = visible.transformInfo.worldAABB;
        const Tessary::Shader* parsed = nullptr;
        const int32_t subshader = PrePassSubshader(item, parsed);
        const bool beyond =
            IsBeyondShadowDistance(shadowDistance, item.viewDepth, bounds.GetExtent(), context.GetWorldToCameraMatrix());
        const bool receiver = !beyond && renderer.GetReceiveShadows();
        if (subshader < 0)
        {
            if (receiver)
            {
                receiverBounds.Encapsulate(MinMaxAABB(bounds));
                hasReceivers = 1;
            }
            // The items array is being read by reference here, so leftovers must be a different
            // array: growing the same one could move the items.
            leftovers.push_back(item);
            continue;
        }
        BatchKey& key = keys[current];
        BuildBatchKey(key, item);
        bool changed = previous == nullptr || BatchKeysDiffer(key, *previous);
        if (changed)
        {
            // Renderers already gathered belong to the old key and must be drawn before the fade
            // and mirror state below changes.
            batcher.Flush();
            previous = &key;
            current ^= 1;
            SetLODFade(device, passContext.keywords, visible.lodFade);
            SetMirrorSign(device, (item.subshaderAndMirror & kRenderItemMirrorBit) != 0);
        }
        lighting.getReflectionProbeRecord(renderer, bounds, record);
        // A bytewise comparison with the last applied record, so neighbours that share probes do
        // not set them again.
        if (std::memcmp(&record, &probes.GetLast(), sizeof(record)) != 0)
            probes.Apply(record);
        const uint32_t baseReference = ComputeDeferredStencilReference(
            HasBakedLighting(renderer.GetLightProbeUsage(), item.lightmapIndices, bakedProbes, tetrahedra), beyond,
            renderer.GetLayer(), layers);
        Tessary::SubShader& sub = const_cast<Tessary::SubShader&>(parsed->GetSubShader(subshader));
        for (int32_t k = 0; k < sub.GetPassCount(); ++k)
        {
            Tessary::Pass* pass = sub.GetPass(k);
            if (pass->GetLightMode() != kLightModePrePassBase)
                continue;
            // The base reference depends on the item, but the global bits belong to the device and
            // are read afresh for each pass.
            const uint32_t reference = baseReference | uint32_t(device.GetGlobalStencilRefBits());
            // Flushing here covers changes that the batch key does not show, such as two items
            // with equal keys but different stencil references. A subshader with base passes 0 and
            // 1 ends item A on pass 1, so item B starts at pass 0 with a flush and a new apply
            // even if its key is the same.
            const bool passChanged = k != lastPass || reference != lastReference;
            if (passChanged)
                batcher.Flush();
            if (changed || passChanged)
            {
                channels = item.material->ApplyPassWithShader(*pass, passContext, item.shader, k);
                // Read again after the pass was applied, so that lastReference records the value
                // really set on the device and the next item is compared with that.
                const uint32_t applied = baseReference | uint32_t(device.GetGlobalStencilRefBits());
                device.SetStencilState(stencil, int32_t(applied));
                lastPass = k;
                lastReference = applied;
                changed = false;
            }
            if (receiver)
                receiverBounds.Encapsulate(MinMaxAABB(bounds));
            // The bindings outlive the item: followers in the same batch reuse them. Null means
            // the last apply gave nothing to draw with, and items are skipped until another apply
            // succeeds.
            if (channels != nullptr)
                batcher.AddRenderer(renderer, visible.transformInfo, item.subsetIndex, channels);
        }
    }
    // The last batch is still pending when the loop ends and must be drawn before the camera's
    // command buffers run.
    batcher.Flush();
    camera.ExecuteCommandBuffers(Camera::kCameraEventAfterGBuffer);
    return texture;
}

// Repeats the walk of the base pass with the same order and the same subshader choice, now into
// the camera target. It tracks no stencil reference, so only a new key or pass index makes it
// apply a pass again.
void RenderPrePassFinal(const DeferredLoopState& state, RenderTexture* cameraTarget, RenderTexture* lightBuffer,
                        bool hdr)
{
    RenderLoopContext& context = *state.context;
    Camera& camera = *context.GetCamera();
    GfxDevice& device = GetGfxDevice();
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    ShaderPassContext& passContext = GetDefaultPassContext();
    const dynamic_array<RenderItem>& items = *state.items;

    // 1-2.
    device.SetUserBackfaceMode(false);
    RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    camera.Clear(true);
    static const ShaderPropertyName s_LightBuffer("_LightBuffer");
    Texture* source = lightBuffer;
    // The fallback depends on hdr, black when on and white when off, so the flag must be the one
    // the lighting step was given.
    if (source == nullptr)
        source = hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture();
    passContext.properties.SetTextureWithScaleAndOffset(s_LightBuffer.GetID(), source, Vector2f(1.0f, 1.0f),
                                                        Vector2f(0.0f, 0.0f));

    // 3.
    camera.ExecuteCommandBuffers(Camera::kCameraEventBeforeFinalPass);
    if (lighting.setLightmapDecodeValues != nullptr)
        lighting.setLightmapDecodeValues(passContext.keywords);
    DrawBatcher batcher;
    LightmapSTState lightmaps;
    AmbientProbeState ambientProbe;
    lightmaps.Init(batcher, nullptr);
    ambientProbe.Init(batcher, nullptr);
    const uint8_t probeFlags = lighting.getLightProbeFlags != nullptr ? lighting.getLightProbeFlags() : 0;
    const bool bakedProbes = (probeFlags & kLightSetupLightProbes) != 0;
    const bool tetrahedra = (probeFlags & kLightSetupProbeTetrahedra) != 0;

    // 4.
    BatchKey keys[2];
    int32_t current = 0;
    const BatchKey* previous = nullptr;
    int32_t lastPass = -1;
    const VertexChannelBindings* channels = nullptr;
    float sh[AmbientProbeState::kCoefficientCount];
    for (uint32_t index : *state.sortedIndices)
    {
        const RenderItem& item = items[index];
        const Tessary::Shader* parsed = nullptr;
        const int32_t subshader = PrePassSubshader(item, parsed);
        // The base pass already put this item in the leftovers; drawing it here as well would draw
        // it twice.
        if (subshader < 0)
            continue;
        const VisibleRenderer& visible = *item.visibleRenderer;
        BaseRenderer& renderer = *visible.renderer;
        BatchKey& key = keys[current];
        BuildBatchKey(key, item);
        bool changed = previous == nullptr || BatchKeysDiffer(key, *previous);
        if (changed)
        {
            batcher.Flush();
            previous = &key;
            current ^= 1;
            SetLODFade(device, passContext.keywords, visible.lodFade);
            SetMirrorSign(device, (item.subshaderAndMirror & kRenderItemMirrorBit) != 0);
        }
        lightmaps.Apply(renderer, item.rendererSortValue);
        // Usage 1 needs both probe flags, usage 2 only the first. With probes but no tetrahedra,
        // usage 1 gives false and usage 2 true; other usages always give false.
        const bool usesProbes = (renderer.GetLightProbeUsage() == 1 && bakedProbes && tetrahedra) ||
                                (renderer.GetLightProbeUsage() == 2 && bakedProbes);
        lighting.getRendererProbeSH(renderer, visible.transformInfo.worldAABB, usesProbes, sh);
        // Compares bits, not numbers: 0.0 and -0.0 count as different, which costs one extra Apply
        // and nothing else. The size is that of the whole array because sh is a local array, not a
        // pointer.
        if (std::memcmp(sh, ambientProbe.GetLast(), sizeof(sh)) != 0)
            ambientProbe.Apply(sh);
        Tessary::SubShader& sub = const_cast<Tessary::SubShader&>(parsed->GetSubShader(subshader));
        for (int32_t j = 0; j < sub.GetPassCount(); ++j)
        {
            Tessary::Pass* pass = sub.GetPass(j);
            if (pass->GetLightMode() != kLightModePrePassFinal)
                continue;
            if (j != lastPass)
                batcher.Flush();
            if (changed || j != lastPass)
            {
                // Keywords go into the context that the apply below receives, so they must be set
                // first. They are refreshed only when a pass is applied; later items of the batch
                // share them.
                if (lighting.setLightmapKeywords != nullptr)
                    lighting.setLightmapKeywords(item.lightmapIndices, passContext.keywords);
                channels = item.material->ApplyPassWithShader(*pass, passContext, item.shader, j);
                lastPass = j;
                changed = false;
            }
            if (channels != nullptr)
                batcher.AddRenderer(renderer, visible.transformInfo, item.subsetIndex, channels);
        }
    }

    // 5.
    batcher.Flush();
    camera.ExecuteCommandBuffers(Camera::kCameraEventAfterFinalPass);
}

// Runs the whole path for one camera. The outputs are reset first, so an early return leaves null
// textures and depthCopied false. The item array must keep its size and order throughout, because
// the sorted indices refer to it until the final pass ends.
void PrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderItem>& opaqueItems,
                       dynamic_array<RenderItem>& leftovers, RenderTexture*& depthSource, RenderTexture*& depthNormals,
                       bool& depthCopied)
{
    depthSource = nullptr;
    depthNormals = nullptr;
    depthCopied = false;
    Camera& camera = *context.GetCamera();
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    ShaderPassContext& passContext = GetDefaultPassContext();
    BuiltinParamValues& builtins = device.GetBuiltinParamValues();

    // 1. The full item comparison.
    dynamic_array<uint32_t>& order = context.GetSortIndices();
    // Only indices are sorted; the items stay where they are. The array belongs to the context and
    // is written by jobs until the fence is synced, while this thread fills in shader constants.
    order.resize_uninitialized(opaqueItems.size());
    JobFence sortFence;
    SortOpaqueItemIndices(sortFence, order.data(), int32_t(order.size()), opaqueItems.data(),
                          camera.GetOpaqueSortMode(), true);

    // 2. The full fade vector from the start.
    float fade[4] = {};
    lighting.getLightmapFade(1.0f, fade);
    const Vector4f lightmapFade(fade[0], fade[1], fade[2], fade[3]);
    builtins.SetVectorParam(kShaderVecLightmapFade, lightmapFade);
    float centre[4] = {};
    lighting.getShadowFadeCenterAndType(camera, centre);
    builtins.SetVectorParam(kShaderVecShadowFadeCenterAndType, Vector4f(centre[0], centre[1], centre[2], centre[3]));
    float sky[4] = {};
    lighting.getAmbientSkyColor(sky);
    builtins.SetVectorParam(kShaderVecAmbient, ComputeDeferredAmbient(ColorRGBAf(sky[0], sky[1], sky[2], sky[3]),
                                                                      GetActiveColorSpace() == 1));

    // 3.
    RenderTexture* cameraTarget = RenderTexture::GetCreated(camera.GetCurrentTargetTexture());
    LayerStencilMap layers;
    LayerStencilMap::Init(layers, ComputeLightExcludedLayers());
    PrePassStencilScope passStencil;
    // The base pass reads the indices at once, so the sort must have finished by now.
    SyncJobFence(sortFence);

    // 4.
    DeferredLightingPass pass;
    pass.context = &context;
    pass.cameraTarget = cameraTarget;
    pass.lightmapFade = lightmapFade;
    pass.layers = &layers;
    pass.hdr = camera.GetUsingHDR();
    const DeferredLoopState state{&context, &opaqueItems, &order};
    RenderTexture* normals = RenderPrePassBase(state, cameraTarget, layers, leftovers, pass.hasReceivers,
                                               pass.receiverBounds);
    // All items are in the leftovers at this point and no light list exists yet, so binding the
    // camera target is the only tidying needed.
    if (normals == nullptr)
    {
        RenderTexture::SetActive(cameraTarget, 0, -1, 0);
        return;
    }
    depthSource = normals;
    if (pass.receiverBounds.IsValid())
    {
        // Gives flat bounds some thickness: a floor lying at y = 0 becomes -0.01 to 0.01. The
        // validity check keeps the margin off a box that no receiver has touched.
        const Vector3f margin(0.01f, 0.01f, 0.01f);
        pass.receiverBounds = MinMaxAABB(pass.receiverBounds.GetMin() - margin, pass.receiverBounds.GetMax() + margin);
    }
    // Built only after the base pass, which fills in the receiver data carried by the pass
    // structure. The list must be destroyed at the end of this function.
    if (lighting.buildDeferredLightList != nullptr)
        pass.lightList = lighting.buildDeferredLightList(pass);

    // 5-7.
    RenderSurfaceBase* color = normals->GetColorSurface();
    RenderSurfaceBase* depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface()
                                                       : device.GetBackBufferDepthSurface().object;
    TextureID depthID = depth != nullptr ? depth->textureID : TextureID(0);
    // On OpenGL ES 2.0 depth is drawn into a texture of its own, which then replaces colour, depth
    // and depth source for the steps below. If that fails, the normals texture and the shared
    // depth stay in use and depthCopied remains false.
    if (device.GetRenderer() == kGfxRendererOpenGLES20)
    {
        if (RenderTexture* baseDepth = RenderPrePassBaseDepth(context, opaqueItems, order, passContext))
        {
            color = baseDepth->GetColorSurface();
            depth = baseDepth->GetDepthSurface();
            depthID = baseDepth->GetTextureID();
            depthSource = baseDepth;
            depthCopied = true;
        }
    }
    const bool mainLightShadows = pass.lightList != nullptr && lighting.deferredMainLightHasShadows != nullptr &&
                                  lighting.deferredMainLightHasShadows(pass.lightList);
    // Handed-back items were not drawn by the base pass, so their depth is missing so far. It is
    // added if the camera asks for a depth texture (bit 0) or the main light has shadows. Mode 3
    // requests this and the combined depth-normals texture further down; mode 2 alone requests
    // only the latter.
    if (caps.hasNativeDepthTexture && ((camera.GetDepthTextureMode() & 1) != 0 || mainLightShadows))
        RenderLeftoverDepth(context, cameraTarget, &leftovers, color, depth, (camera.GetDepthTextureMode() & 1) != 0);
    // Must follow the leftover depth, or the copy would lack those items. OpenGL ES 2.0 took its
    // own route above.
    if (device.GetRenderer() != kGfxRendererOpenGLES20)
        CopyDeferredDepth(device, context, cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : 2, depthSource,
                          depthID, depthCopied);

    // 8. The lights into the light buffer.
    ShaderPropertySheet& globals = passContext.properties;
    static const ShaderPropertyName s_Depth("_CameraDepthTexture");
    static const ShaderPropertyName s_LastDepth("_LastCameraDepthTexture");
    static const ShaderPropertyName s_Normals("_CameraNormalsTexture");
    static const ShaderPropertyName s_LastNormals("_LastCameraNormalsTexture");
    if (caps.hasNativeDepthTexture)
    {
        const float texelX = cameraTarget != nullptr ? cameraTarget->GetTexelSizeX() : 1.0f;
        const float texelY = cameraTarget != nullptr ? cameraTarget->GetTexelSizeY() : 1.0f;
        globals.SetTextureWithSize(s_Depth.GetID(), depthID, normals->GetWidth(), normals->GetHeight(), texelX, texelY);
        globals.SetTextureWithSize(s_LastDepth.GetID(), depthID, normals->GetWidth(), normals->GetHeight(), texelX,
                                   texelY);
    }
    globals.SetTextureByID(s_Normals.GetID(), normals->GetTextureID(), normals->GetDimension());
    globals.SetTextureByID(s_LastNormals.GetID(), normals->GetTextureID(), normals->GetDimension());
    const CameraSeams& seams = Seam<CameraSeams>();
    if (seams.loadRenderPathMaterial != nullptr)
        seams.loadRenderPathMaterial(kRenderPathKindLegacyDeferred, s_PrePassLightingMaterial, 2);
    pass.material = s_PrePassLightingMaterial;
    pass.gbuffer[2] = normals;
    // The light buffer is picked up from gbuffer[3] afterwards. If that is null, the final pass
    // uses its builtin fallback texture.
    if (pass.material != nullptr && lighting.renderPrePassLighting != nullptr)
        lighting.renderPrePassLighting(pass);

    // 9.
    passContext.applyPassStencil = true;
    // The lighting step may have left another target bound. From here on passes apply their own
    // stencil again.
    RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    // The stencil values of the base pass serve the lighting, so they can be wiped only after it;
    // colour and depth are untouched.
    if (camera.GetClearStencilAfterLighting())
        device.Clear(kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    // 10-12. After the final pass the light buffer's surfaces get their hints.
    RenderPrePassFinal(state, cameraTarget, pass.gbuffer[3], pass.hdr);
    if (pass.gbuffer[3] != nullptr)
    {
        device.SetSurfaceHint(pass.gbuffer[3]->GetColorSurface(), 0, -4);
        device.SetSurfaceHint(pass.gbuffer[3]->GetDepthSurface(), 0, -4);
    }
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        // Combining draws into a different target, so the camera's must be bound again for whoever
        // renders next.
        depthNormals = CombineDepthNormals(context);
        RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    }

    // 13.
    device.SetViewMatrix(context.GetWorldToCameraMatrix());
    device.SetUserBackfaceMode(false);
    // Last use of the list was the lighting step; the shadow test above needed it too, so it
    // cannot be freed earlier.
    if (pass.lightList != nullptr && lighting.destroyDeferredLightList != nullptr)
        lighting.destroyDeferredLightList(pass.lightList);
}

// Clearing the pointer makes a second call harmless and lets a later run of the loop start again
// from null instead of a destroyed object.
void ReleasePrePassLightingMaterial()
{
    if (s_PrePassLightingMaterial != nullptr)
        Object::DestroySingleObject(s_PrePassLightingMaterial);
    s_PrePassLightingMaterial = nullptr;
}
