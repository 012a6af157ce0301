/*
 * Draws or copies scene depth, and depth with normals, into textures that later steps of the
 * deferred loops read. The three texture-making functions get theirs from TakeDeferredTexture and
 * store it in a slot of the loop context. They take it before they touch a render target, so a
 * failed take leaves device state and the caller's variables as they were. RenderLeftoverDepth
 * takes no texture and draws into the surfaces it is given. The combine material is the one object
 * kept between calls.
 */
#include "Runtime/RenderLoops/DeferredDepthTextures.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
enum
{
    kDepthNormalsSlot = 4,
    kDeferredDepthSlot = 5,
    kBasePassDepthSlot = 6,
    kFormatARGB32 = 0,
    kFormatDepth = 1,
    kDepthFormat24 = 2,
    kEngineHideFlags = 61,
};

// Made by the first CombineDepthNormals that finds the shader, then reused by later calls until
// ReleaseCombineDepthNormalsMaterial destroys it.
Material* s_CombineMaterial = nullptr;

// A temporary texture of the camera target's size, named and point
// filtered, created; null when the pool cannot supply it.
RenderTexture* TakeDeferredTexture(RenderTexture* cameraTarget, int32_t depthFormat, int32_t colorFormat,
                                   uint32_t options, const char* name)
{
    TempBufferPool* pool = GetTempBufferPool();
    if (pool == nullptr)
        return nullptr;
    // Without a camera target both sizes go to the pool as -1 rather than being read from a null
    // pointer.
    const int32_t width = cameraTarget != nullptr ? cameraTarget->GetWidth() : -1;
    const int32_t height = cameraTarget != nullptr ? cameraTarget->GetHeight() : -1;
    RenderTexture* texture =
        pool->GetTempBuffer(width, height, depthFormat, colorFormat, options, kTempBufferReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(0);
    // The caller only sees null from here on and could not give the texture back, so it returns to
    // the pool first.
    if (RenderTexture::GetCreated(texture) == nullptr)
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }
    return texture;
}

// The caster pass is looked up in the shader's active subshader. Only its existence matters, so
// the index the lookup writes is dropped.
bool ReceivesWithCasterPass(const RenderItem& item)
{
    if (!item.visibleRenderer->renderer->GetReceiveShadows() || item.shader == nullptr)
        return false;
    int32_t passIndex = 0;
    return item.shader->GetShadowCasterPass(item.shader->GetActiveSubShaderIndex(), &passIndex) != nullptr;
}
}

void RenderLeftoverDepth(RenderLoopContext& context, RenderTexture* cameraTarget,
                         const dynamic_array<RenderItem>* leftovers, RenderSurfaceBase* color,
                         RenderSurfaceBase* depth, bool allObjects)
{
    (void)context;
    if (leftovers == nullptr || leftovers->empty())
        return;
    const dynamic_array<RenderItem>* drawn = leftovers;
    // Declared outside the branch because drawn may point at it until the draw below; inside, it
    // would be gone by then. With allObjects it stays empty and the caller's list is used without
    // a copy.
    dynamic_array<RenderItem> kept(kMemDynamicArray);
    if (!allObjects)
    {
        // A first guess at the share that passes the test: 100 leftovers reserve room for 25, and
        // push_back grows the list beyond that.
        kept.reserve(leftovers->size() / 4);
        for (const RenderItem& item : *leftovers)
            if (ReceivesWithCasterPass(item))
                kept.push_back(item);
        // Leaves before the targets are switched, so a list without matching items changes no
        // device state.
        if (kept.empty())
            return;
        drawn = &kept;
    }
    RenderTexture* textures[1] = {cameraTarget};
    RenderTexture::SetActiveMRT(1, &color, depth, textures, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    const bool bias = GetGraphicsCaps().usesDepthBiasForDepthPass;
    if (bias)
        device.SetGlobalDepthBias(1.0f, 0.0f);
    RenderDepthPassItems(*drawn, nullptr, -1, true, GetDefaultPassContext().keywords);
    // Runs whether or not the bias was set, so later draws start from a zero bias.
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

void CopyDeferredDepth(GfxDevice& device, RenderLoopContext& context, int32_t depthFormat,
                       RenderTexture*& depthSource, int32_t& depthTextureID, bool& made)
{
    const GfxDeviceRenderer renderer = device.GetRenderer();
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return;
    RenderTexture* cameraTarget = context.GetCamera()->GetCurrentTargetTexture();
    RenderTexture* copy = TakeDeferredTexture(cameraTarget, depthFormat, kFormatDepth, kTempBufferCreationFlag,
                                              "Deferred Depth");
    if (copy == nullptr)
        return;
    context.SetTempTarget(kDeferredDepthSlot, copy);
    // Only the destination is named; the source is the depth buffer active at this moment. The
    // caller must therefore still have the camera's depth bound when it calls.
    device.ResolveDepthIntoTexture(RenderSurfaceHandle(copy->GetColorSurface()),
                                   RenderSurfaceHandle(copy->GetDepthSurface()));
    // The outputs are written last, so each early return above leaves the caller's depth source,
    // texture ID and flag untouched. The previous depthSource is replaced, not released.
    depthSource = copy;
    depthTextureID = copy->GetTextureID();
    made = true;
}

RenderTexture* RenderPrePassBaseDepth(RenderLoopContext& context, const dynamic_array<RenderItem>& items,
                                      const dynamic_array<uint32_t>& sortedIndices, ShaderPassContext& passContext)
{
    Camera& camera = *context.GetCamera();
    RenderTexture* texture = TakeDeferredTexture(camera.GetCurrentTargetTexture(), kDepthFormat24, kFormatDepth, 0,
                                                 "Deferred BasePassDepth");
    if (texture == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture, 0, -1, 0);
    context.SetTempTarget(kBasePassDepthSlot, texture);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(context.GetWorldToCameraMatrix());

    for (uint32_t index : sortedIndices)
    {
        const RenderItem& item = items[index];
        const Tessary::Shader* parsed = item.shader != nullptr ? item.shader->GetParsedShader() : nullptr;
        const int32_t subshader = parsed != nullptr ? parsed->GetPathSubShaderIndex(kShaderPathPrePass) : -1;
        // A missing shader or parsed shader has given -1 above, so the first test also keeps
        // parsed from being read when null.
        if (subshader < 0 || subshader >= parsed->GetSubShaderCount())
            continue;
        const VisibleRenderer& visible = *item.visibleRenderer;
        // Works on the keywords of the context that ApplyPassWithShader receives below, so it has
        // to come before the passes are applied.
        SetLODFade(device, passContext.keywords, visible.lodFade);
        SetMirrorSign(device, (item.subshaderAndMirror & kRenderItemMirrorBit) != 0);
        Tessary::SubShader& sub = const_cast<Tessary::SubShader&>(parsed->GetSubShader(subshader));
        // Each pass with the matching light mode is drawn, so an item with two such passes is
        // drawn twice, and one with none leaves no depth.
        for (int32_t j = 0; j < sub.GetPassCount(); ++j)
        {
            Tessary::Pass* pass = sub.GetPass(j);
            if (pass->GetLightMode() != kLightModePrePassBase)
                continue;
            // Null means there are no channel bindings to draw with; the pass is skipped and the
            // item's next pass is still tried.
            const VertexChannelBindings* channels = item.material->ApplyPassWithShader(*pass, passContext, item.shader, j);
            if (channels == nullptr)
                continue;
            device.SetWorldMatrixAndType(visible.transformInfo.worldMatrix, int32_t(visible.transformInfo.transformType));
            visible.renderer->Render(item.subsetIndex, *channels);
        }
    }
    return texture;
}

RenderTexture* CombineDepthNormals(RenderLoopContext& context)
{
    // The material comes before the texture, so a missing shader costs no temporary buffer. A
    // failed attempt leaves the pointer null, and the next call tries again.
    if (s_CombineMaterial == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
        if (shader == nullptr)
            return nullptr;
        s_CombineMaterial = Material::CreateFromShader(shader, kEngineHideFlags);
        if (s_CombineMaterial == nullptr)
            return nullptr;
    }
    Camera& camera = *context.GetCamera();
    RenderTexture* texture =
        TakeDeferredTexture(camera.GetCurrentTargetTexture(), 0, kFormatARGB32, 0, "Camera DepthNormals");
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture, 0, -1, 0);
    // Colour only: the texture was requested with depth format 0.
    GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    Graphics::Blit(nullptr, texture, s_CombineMaterial, 0, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    context.SetTempTarget(kDepthNormalsSlot, texture);

    static const ShaderPropertyName s_DepthNormals("_CameraDepthNormalsTexture");
    static const ShaderPropertyName s_LastDepthNormals("_LastCameraDepthNormalsTexture");
    ShaderPropertySheet& properties = GetDefaultPassContext().properties;
    // Both names get the same texture in the default pass context's sheet, so shaders that read
    // either one see this result after the function has returned.
    properties.SetTextureByID(s_DepthNormals.GetID(), texture->GetTextureID(), texture->GetDimension());
    properties.SetTextureByID(s_LastDepthNormals.GetID(), texture->GetTextureID(), texture->GetDimension());
    return texture;
}

void ReleaseCombineDepthNormalsMaterial()
{
    if (s_CombineMaterial != nullptr)
        Object::DestroySingleObject(s_CombineMaterial);
    // Without this reset the next CombineDepthNormals would find a non-null pointer and blit with
    // a destroyed material. It also lets the function be called twice.
    s_CombineMaterial = nullptr;
}
