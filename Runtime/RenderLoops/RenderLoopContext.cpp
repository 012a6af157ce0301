/*
 * Turns one camera's culling result into two lists of draw items and drives the frame over them in
 * a fixed order. Run stores the culling output and shadow pointers in the context,
 * BuildRenderItems refreshes the camera values and divides material slots by render queue, and the
 * loops take the lists and read the shared state back through the context. Opaque items, deferred
 * leftovers, sky, image filters and transparent items build on one another in that order. The
 * stored pointers are cleared as Run ends, so code that needs them has to run inside it.
 */
#include "Runtime/RenderLoops/RenderLoopContext.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/PrePassLoop.h"
#include "Runtime/RenderLoops/ForwardLoop.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
// Never null: it starts with the default and SetForwardRenderLoop swaps null for that default,
// which is why Run calls it without a test.
ForwardRenderLoopFunction s_ForwardRenderLoop = &ForwardLoop::RunForDispatcher;

// The render queue of a slot's material: its own when set, else the
// replacement subshader's (the replacement shader's when that has none),
// else its shader's.
int32_t ChooseQueue(const Material& material, const Shader* shader, const Shader* replacement, int32_t subshader)
{
    // A custom queue wins even when a replacement shader draws the item, so a material set to 3000
    // stays in the transparent list whatever the replacement's queue is.
    if (material.GetCustomRenderQueue() >= 0)
        return material.GetCustomRenderQueue();
    if (replacement != nullptr)
    {
        const Tessary::Shader* parsed = replacement->GetParsedShader();
        if (parsed == nullptr)
            return 2000;
        // The index can come from a settable function, hence the range check. A negative subshader
        // queue counts as not set and falls through to the shader's.
        if (subshader >= 0 && subshader < parsed->GetSubShaderCount())
        {
            const int32_t queue = parsed->GetSubShader(subshader).GetQueue();
            if (queue >= 0)
                return queue;
        }
        return parsed->GetQueue();
    }
    const Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed != nullptr ? parsed->GetQueue() : 2000;
}

// Restores the device's face-flip override however the dispatch ends.
class FaceFlipScope
{
public:
    // Takes the device's wireframe flag, which the destructor writes back, so code inside the
    // scope may change it. Without a device both ends do nothing.
    FaceFlipScope() : m_Device(IsGfxDevice() ? &GetGfxDevice() : nullptr)
    {
        if (m_Device != nullptr)
            m_Saved = m_Device->GetWireframe();
    }
    ~FaceFlipScope()
    {
        if (m_Device != nullptr)
            m_Device->SetWireframe(m_Saved);
    }
    FaceFlipScope(const FaceFlipScope&) = delete;
    FaceFlipScope& operator=(const FaceFlipScope&) = delete;

private:
    GfxDevice* m_Device;
    bool m_Saved = false;
};
}

void SetForwardRenderLoop(ForwardRenderLoopFunction function)
{
    s_ForwardRenderLoop = function != nullptr ? function : &ForwardLoop::RunForDispatcher;
}

RenderLoopContext::RenderLoopContext(Camera* camera, int32_t memoryLabel)
    : m_Camera(camera), m_OpaqueItems(kMemDynamicArray), m_TransparentItems(kMemDynamicArray),
      m_SortIndices(kMemDynamicArray), m_LeftoverItems(kMemDynamicArray), m_MemoryLabel(memoryLabel)
{
    m_WorldToCamera.SetIdentity();
}

RenderLoopContext* RenderLoopContext::Create(Camera* camera, int32_t memoryLabel)
{
    // The label is also kept in the object, because Delete has no other source for it and has to
    // free with the label used here.
    return new (OperatorNewWithLabel(sizeof(RenderLoopContext), memoryLabel, alignof(RenderLoopContext), "", __LINE__))
        RenderLoopContext(camera, memoryLabel);
}

void RenderLoopContext::Delete(RenderLoopContext* context)
{
    if (context != nullptr)
        DeleteWithLabel(context, context->m_MemoryLabel);
}

void RenderLoopContext::PrepareForCamera(bool skipQueueCallbacks, bool hasReplacementShader)
{
    m_WorldToCamera = m_Camera->GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera->GetPosition();
    m_RenderRectangle = m_Camera->GetRenderRectangle();
    const int32_t sortMode = m_Camera->GetTransparencySortMode();
    // Mode 2 forces sorting by view depth and mode 1 by distance from the camera. Other values
    // follow the projection, so an orthographic camera in mode 0 sorts by depth.
    m_SortOrthographic = sortMode == 2 ? true : sortMode == 1 ? false : m_Camera->GetOrthographic();
    m_SkipQueueCallbacks = skipQueueCallbacks;
    m_HasReplacementShader = hasReplacementShader;
    m_OpaqueItems.clear();
    m_TransparentItems.clear();
    // Only forgets the slots; nothing goes back to the pool here, so textures still held have to
    // pass through ReleaseTempTargets first.
    for (RenderTexture*& target : m_TempTargets)
        target = nullptr;
}

void RenderLoopContext::BuildRenderItems(const CullingOutput& output)
{
    Shader* replacement = output.replacementShader;
    const int32_t tagID = output.replacementTagID;
    // Empties the lists and takes the view matrix and sort mode used below, so it precedes the
    // loop. It reads m_SkipQueueCallbacks, which Run therefore sets before calling here.
    PrepareForCamera(m_SkipQueueCallbacks, replacement != nullptr);
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    const Matrix4x4f& w = m_WorldToCamera;
    // The last look-up, reused for a run of equal references. A failure is kept too: with a null
    // material or negative subshader, the following slots of the run are skipped without a new
    // look-up.
    struct ResolvedMaterial
    {
        Material* material = nullptr;
        Shader* shader = nullptr;
        int32_t subshader = -1;
        int32_t queue = 0;
    } last;
    InstanceID lastMaterialID = kInstanceIDNone;
    bool haveLast = false;
    for (const VisibleRenderer& visible : output.visibleRenderers)
    {
        BaseRenderer& renderer = *visible.renderer;
        if (renderer.GetCastShadows() == 3)  // shadows only
            continue;
        const Vector3f& centre = visible.transformInfo.worldAABB.m_Center;
        // Only the view-space z of the centre, which is negative in front of the camera: a centre
        // 10 units ahead gives -10, stored below as a viewDepth of 10.
        const float viewZ = w.Get(2, 0) * centre.x + w.Get(2, 1) * centre.y + w.Get(2, 2) * centre.z + w.Get(2, 3);
        // Both forms grow towards the camera. In perspective a centre 3 units away gives -9 and
        // one 5 away gives -25, the right order without a square root. A bias of 2 then turns -9
        // into -11, so the renderer sorts as farther away.
        float sortDistance = m_SortOrthographic ? viewZ : -SqrMagnitude(centre - m_CameraPosition);
        sortDistance -= renderer.GetSortingBias();
        const uint16_t mirror = (visible.transformInfo.transformType & 4u) != 0 ? kRenderItemMirrorBit : 0;

        const int32_t materialCount = renderer.GetMaterialCount();
        for (int32_t i = 0; i < materialCount; ++i)
        {
            // Renderers that share a material follow each other (a field of
            // sprites, a tiled floor): the same reference resolves to the
            // same material, shader, subshader and queue, so it is resolved
            // once for the run instead of by two object look-ups a renderer.
            const InstanceID materialID = renderer.GetMaterial(i).GetInstanceID();
            // A first slot holding kInstanceIDNone equals the starting lastMaterialID. Without
            // haveLast it would pass as already resolved and be dropped instead of getting the
            // hidden default material.
            if (!haveLast || materialID != lastMaterialID)
            {
                haveLast = true;
                lastMaterialID = materialID;
                Material* material = PPtr<Material>::FromInstanceID(materialID);
                if (material == nullptr)
                    material = GetHiddenDefaultMaterial();
                last.material = material;
                last.subshader = -1;
                if (material != nullptr)
                {
                    last.shader = material->GetShader();
                    // This value is not negative, so without a replacement shader the item passes
                    // the tests below. A -1 from the replacement look-up leaves the item out.
                    last.subshader = kNoReplacementSubshader;
                    if (replacement != nullptr)
                    {
                        const int32_t tagValue = material->FindStringTag(tagID);
                        last.subshader =
                            lighting.getReplacementSubshaderIndex != nullptr
                                ? lighting.getReplacementSubshaderIndex(last.shader, replacement, tagID, tagValue)
                                : GetReplacementSubshaderIndex(last.shader, replacement, tagID, tagValue);
                    }
                    if (last.subshader >= 0)
                        last.queue = ChooseQueue(*material, last.shader, replacement, last.subshader);
                }
            }
            if (last.material == nullptr || last.subshader < 0)
                continue;
            Material* material = last.material;
            Shader* shader = last.shader;
            const int32_t subshader = last.subshader;
            const int32_t queue = last.queue;
            // The new item's memory is uninitialised, so each field of RenderItem has to be
            // written below, including one added to the struct later. Queue 2500 goes to the
            // opaque list, 2501 to the transparent one.
            RenderItem& item = (queue > kLastOpaqueQueue ? m_TransparentItems : m_OpaqueItems).push_back_uninitialized();
            item.material = material;
            item.queue = int16_t(queue);
            item.subsetIndex = uint16_t(renderer.GetSubsetIndex(i));
            // Subshader 2 of a mirrored renderer is stored as 0x8002; without a replacement shader
            // the value is 0x7FFF, or 0xFFFF when mirrored.
            item.subshaderAndMirror = uint16_t((subshader & kNoReplacementSubshader) | mirror);
            item.materialIndex = uint16_t(i);
            item.lightmapIndices = renderer.GetLightmapIndices();
            item.rendererSortValue = renderer.GetRendererSortValue();
            item.sortDistance = sortDistance;
            item.viewDepth = -viewZ;
            // Points into the culling output, so visibleRenderers must not move or be freed while
            // the lists are in use.
            item.visibleRenderer = &visible;
            item.shader = replacement != nullptr ? replacement : shader;
            item.rendererBatchValue = uint16_t(renderer.GetRendererBatchValue());
            item.sortingKey = renderer.GetSortingKey();
        }
    }
}

void RenderLoopContext::Run(int32_t renderingPath, CullingOutput& output, ShadowCache* shadowCache,
                            bool skipQueueCallbacks)
{
    m_CullingOutput = &output;
    m_ShadowCullingData = output.shadowCullingData;
    m_ShadowCache = shadowCache;
    FaceFlipScope faceFlip;
    m_SkipQueueCallbacks = skipQueueCallbacks;
    BuildRenderItems(output);

    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(GetActiveColorSpace() == 1);

    m_QueueLow = 0;
    m_QueueHigh = kFirstTransparentQueue;
    if (renderingPath == kRenderPathDeferred || renderingPath == kRenderPathPrePass)
    {
        // The deferred loops fill these three by reference, and RenderForwardLeftovers completes
        // the textures with the leftover items. If depthTexture stays null, CompleteDepthTextures
        // returns at once.
        RenderTexture* depthTexture = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool depthCopied = false;
        m_LeftoverItems.clear();
        if (renderingPath == kRenderPathDeferred)
            DeferredShadingRenderLoop(*this, m_OpaqueItems, m_LeftoverItems, depthTexture, depthNormals, depthCopied);
        else
            PrePassRenderLoop(*this, m_OpaqueItems, m_LeftoverItems, depthTexture, depthNormals, depthCopied);
        RenderForwardLeftovers(renderingPath, depthCopied, depthTexture, depthNormals, m_LeftoverItems);
        m_LeftoverItems.clear();
    }
    else
    {
        // The first flag marks the opaque half, the second asks for the clear. The transparent
        // call below passes false for both, because it draws over the opaque image and the sky.
        s_ForwardRenderLoop(*this, m_OpaqueItems, true, true);
    }
    // The sky fills what opaque geometry left at the far plane.
    m_Camera->RenderSkybox();
    RenderImageFilters(m_Camera->GetTargetTexture(), true);
    m_QueueLow = kFirstTransparentQueue;
    m_QueueHigh = kQueueRangeEnd;
    s_ForwardRenderLoop(*this, m_TransparentItems, false, false);
    CompleteDepthTextures(nullptr, nullptr, m_TransparentItems, false);

    m_CullingOutput = nullptr;
    m_ShadowCullingData = nullptr;
    m_ShadowCache = nullptr;
}

void RenderLoopContext::RenderImageFilters(RenderTexture* source, bool afterOpaque)
{
    Camera& camera = *m_Camera;
    camera.ExecuteCommandBuffers(afterOpaque ? Camera::kCameraEventBeforeImageEffectsOpaque
                                             : Camera::kCameraEventBeforeImageEffects);

    // A camera drawing straight into its own target has the filters' start
    // image copied out of it.
    const bool usesTemporary = camera.NeedsIntermediateTarget();
    // Without filters nothing needs a start image, so the copy below is left out even when the
    // camera draws straight into its target.
    const bool skips = !m_ImageFilters.IsEmpty() && camera.SkipsIntermediateTarget(usesTemporary);
    if (skips && IsGfxDevice())
    {
        RenderTexture* fill = afterOpaque ? (m_ImageFilters.GetAfterOpaque().empty() ? nullptr
                                                                                     : m_ImageFilters.GetFirstTemporary())
                                          : m_ImageFilters.GetCameraTarget(usesTemporary, true);
        if (fill != nullptr)
        {
            GetGfxDevice().KeepTargetContents();
            const RectInt rect = RectfToRectInt(camera.GetScreenViewportRect());
            // The smaller size wins in each direction, so a 1920 x 1080 viewport grabbed into a
            // 1280 x 720 texture copies 1280 x 720 pixels and does not run past the texture.
            fill->GrabPixels(rect.x, rect.y, std::min(rect.width, fill->GetWidth()),
                             std::min(rect.height, fill->GetHeight()));
            fill->SetTexelSizeYSign(false);
        }
    }
    m_ImageFilters.DoRender(source, usesTemporary, afterOpaque, skips, camera.GetUsingHDR());
    // The rest of the scene goes where the after-everything chain starts;
    // without filter temporaries this frame the camera keeps its target.
    if (!skips && afterOpaque)
        if (RenderTexture* target = m_ImageFilters.GetCameraTarget(usesTemporary, false))
            camera.SetCurrentTargetTexture(target);

    camera.ExecuteCommandBuffers(afterOpaque ? Camera::kCameraEventAfterImageEffectsOpaque
                                             : Camera::kCameraEventAfterImageEffects);
}

void RenderLoopContext::CompleteDepthTextures(RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                              const dynamic_array<RenderItem>& items, bool leftovers,
                                              bool depthCopied, bool keepRenderTarget)
{
    if (depthTexture == nullptr || items.empty())
        return;
    Camera& camera = *m_Camera;
    Shader* replacement = m_CullingOutput != nullptr ? m_CullingOutput->replacementShader : nullptr;
    const int32_t tagID = m_CullingOutput != nullptr ? m_CullingOutput->replacementTagID : -1;
    const ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    const int32_t setupFlags = keepRenderTarget ? kRenderFlagSetTarget : kRenderFlagSetTarget | 0x10;
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // Both multi-target set-ups below bind this surface, so the items meet the depth that the
    // scene has already written.
    RenderSurfaceBase* targetDepth = target != nullptr ? target->GetDepthSurface()
                                                       : GetGfxDevice().GetBackBufferDepthSurface().object;

    // The depth pass keeps only materials of the opaque queues.
    if (!leftovers && GetGraphicsCaps().hasDepthStencilTexture && (camera.GetDepthTextureMode() & 1) != 0)
    {
        // A copied depth texture brings its own depth surface and is bound whole. Otherwise its
        // colour surface is paired with the camera's depth surface.
        if (depthCopied)
        {
            RenderTexture::SetActive(depthTexture, 0, -1, 0);
        }
        else
        {
            RenderSurfaceBase* color = depthTexture->GetColorSurface();
            RenderTexture::SetActiveMRT(1, &color, targetDepth, &depthTexture, 0, -1, 0);
        }
        RenderDepthPassItems(items, replacement, tagID, false, keywords);
        // The pass has bound another render target, so the camera's set-up is applied again before
        // anything else draws.
        camera.SetupRender(setupFlags);
    }

    Shader* depthNormals = depthNormalsTexture != nullptr ? Camera::GetDepthNormalsShader() : nullptr;
    if (depthNormals != nullptr && (camera.GetDepthTextureMode() & 2) != 0)
    {
        RenderSurfaceBase* color = depthNormalsTexture->GetColorSurface();
        RenderTexture::SetActiveMRT(1, &color, targetDepth, &depthNormalsTexture, 0, -1, 0);
        RenderReplacementPassItems(items, depthNormals, "RenderType", keywords);
        camera.SetupRender(setupFlags);
    }
}

void RenderLoopContext::RenderForwardLeftovers(int32_t renderingPath, bool depthCopied, RenderTexture* depthTexture,
                                               RenderTexture* depthNormalsTexture,
                                               dynamic_array<RenderItem>& leftovers)
{
    if (leftovers.empty())
        return;
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    const bool withoutFog = renderingPath == kRenderPathDeferred && lighting.swapFogEnabled != nullptr;
    // The switch answers the previous state, which is put back after the draw, so fog that was
    // already off stays off.
    const bool fog = withoutFog ? lighting.swapFogEnabled(false) : false;
    // Calls the forward loop directly, not through s_ForwardRenderLoop, so a function given to
    // SetForwardRenderLoop does not receive these items.
    ForwardLoop::Run(*this, leftovers, true, true, nullptr, false, ForwardLoop::kFlagNoStereoAmbient);
    if (withoutFog)
        lighting.swapFogEnabled(fog);
    CompleteDepthTextures(depthTexture, depthNormalsTexture, leftovers, true, depthCopied, true);
}

void RenderLoopContext::SetTempTarget(int32_t index, RenderTexture* texture)
{
    if (index >= 0 && index < kTempTargetCount)
        m_TempTargets[index] = texture;
}

void RenderLoopContext::ReleaseTempTargets()
{
    for (RenderTexture*& target : m_TempTargets)
    {
        if (target == nullptr)
            continue;
        if (TempBufferPool* pool = GetTempBufferPool())
            pool->ReleaseTempBuffer(target);
        // Clearing the slot keeps a second call from giving the same buffer back twice. It happens
        // even when there is no pool.
        target = nullptr;
    }
}

RenderTexture* RenderLoopContext::GetBuiltinTarget(int32_t index) const
{
    if (index == 1)
        return RenderTexture::GetActive();
    return index >= 0 && index < kTempTargetCount ? m_TempTargets[index] : nullptr;
}
