// The camera's depth texture and depth-and-normals texture: what soft
// particles, screen-space shadows and image filters sample when they need
// the scene's depth. Rendered once per camera render, before the main
// set-up, from the same culling output with the depth pass and the
// "RenderType" replacement pass; borrowed from the temporary pool and given
// back by CleanupAfterRender.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/DeviceDrawing.h"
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
// Format codes that TakeTexture hands unchanged to GetTempBuffer, so they must agree with the
// values the pool expects.
enum
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
    kRenderTextureFormatARGB32 = 0,
    kRenderTextureFormatDepth = 1,
};

struct DepthTextureNames
{
    // Both textures are published under two names, a plain one and a "Last" one; PublishTexture
    // points the pair at the same texture.
    ShaderPropertyName depth{"_CameraDepthTexture"};
    ShaderPropertyName lastDepth{"_LastCameraDepthTexture"};
    ShaderPropertyName depthNormals{"_CameraDepthNormalsTexture"};
    ShaderPropertyName lastDepthNormals{"_LastCameraDepthNormalsTexture"};
};

const DepthTextureNames& GetNames()
{
    // Built on the first call rather than during static initialisation, so the property names are
    // not registered before the program has started.
    static const DepthTextureNames s_Names;
    return s_Names;
}

void PublishTexture(ShaderPassContext& context, const ShaderPropertyName& name, const ShaderPropertyName& last,
                    const RenderTexture& texture)
{
    // These are the default pass context's shared properties, so every later pass that looks up
    // either name finds this texture.
    context.properties.SetTextureByID(name.GetID(), texture.GetTextureID(), texture.GetDimension());
    context.properties.SetTextureByID(last.GetID(), texture.GetTextureID(), texture.GetDimension());
}

// A fresh texture from the pool, named, point filtered and active.
RenderTexture* TakeTexture(RenderTexture*& field, int32_t depthFormat, int32_t colorFormat, const char* name)
{
    TempBufferPool* pool = GetTempBufferPool();
    if (pool == nullptr)
        return nullptr;
    // field is a reference to the camera's member. The previous texture goes back before a new one
    // is asked for, and a failed request stores null, so the member does not keep a pointer to a
    // texture already returned.
    pool->ReleaseTempBuffer(field);
    field = pool->GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, kTempBufferReadWriteLinear, 1);
    if (field == nullptr)
        return nullptr;
    field->SetName(name);
    field->SetFilterMode(0);
    // Makes the texture the render target, which the caller's clear and draws rely on.
    RenderTexture::SetActive(field, 0, -1, 0);
    return field;
}

bool ProjectionIsOblique(const Matrix4x4f& projection)
{
    // A plain perspective or orthographic matrix has zeros in the first two places of its third
    // row and gives false. The comparison is exact, so even a tiny tilt of the near plane counts
    // as oblique.
    return projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
}

bool ReplacementLacksShadowCaster(const CullingOutput& output)
{
    // Without a replacement shader the answer is false and the depth request stands. It is true
    // when the active subshader of a replacement has no shadow caster pass to draw with.
    Shader* shader = output.replacementShader;
    if (shader == nullptr)
        return false;
    int32_t passIndex = 0;
    return shader->GetShadowCasterPass(shader->GetActiveSubShaderIndex(), &passIndex) == nullptr;
}
}

void Camera::UpdateDepthTextures(const CullingOutput& output)
{
    // In the mode built below, bit 1 asks for the depth texture and bit 2 for depth-and-normals.
    // The mode starts from the camera's own setting, gains what shadows need, loses what the path
    // or device rules out, and whatever is left is rendered.
    ShaderPassContext& context = GetDefaultPassContext();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t path = GetRenderingPath();
    const bool deferred = path == kRenderPathPrePass || path == kRenderPathDeferred;

    // 1-3.
    context.stateFlags &= ~uint32_t(kPassContextDepthTextureForShadows);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool qualityShadows = quality != nullptr && quality->GetCurrent().shadows != 0;
    // An orthographic camera, or one without quality settings, counts as having no shadows here,
    // so the shadow flag stays cleared for it.
    const bool noShadows = m_Orthographic || !qualityShadows;
    if (!noShadows && deferred)
        context.stateFlags |= kPassContextDepthTextureForShadows;

    // 4-5.
    int32_t mode = m_DepthTextureMode;
    // This works as a pair with the later test that strips bit 1. On a deferred path, a device
    // with native depth textures turns mode 1 into 0, while a device without them turns mode 0
    // into 1 and keeps it.
    if (!caps.hasNativeDepthTexture && deferred)
        mode |= 1;
    const CameraSeams& seams = Seam<CameraSeams>();
    const bool screenSpaceShadows = seams.getUseScreenSpaceShadows != nullptr && seams.getUseScreenSpaceShadows();
    // Outside the deferred paths, screen-space shadows need depth even if the camera did not ask
    // for it. All conditions must hold: a shadow-casting main light, shadows possible at a
    // distance above zero, and a projection that is not oblique.
    if (!deferred && screenSpaceShadows && !ReplacementLacksShadowCaster(output))
    {
        const RenderLoopLighting& lighting = GetRenderLoopLighting();
        const bool mainLight = lighting.hasShadowCastingMainLight != nullptr && lighting.hasShadowCastingMainLight(output);
        const bool possible = lighting.shadowsArePossible != nullptr && lighting.shadowsArePossible() &&
                              quality != nullptr && quality->GetCurrent().shadowDistance > 0.0f;
        if (mainLight && possible && !ProjectionIsOblique(GetProjectionMatrix()))
            mode |= 1;
    }

    // 6-8. The deferred loops make their own depth, never depth-normals.
    if ((mode & 1) != 0 && deferred && caps.hasNativeDepthTexture)
        mode &= ~1;
    if ((mode & 2) != 0 && deferred)
        mode &= ~2;
    // On a deferred path with native depth, a requested mode of 3 has lost both bits by now and
    // leaves here.
    if (mode == 0 || !caps.hasRenderTextures || !caps.hasCameraRenderTextures || !IsValidToRender())
        return;

    // 9-10.
    if ((mode & 1) != 0 && !noShadows)
        context.stateFlags |= kPassContextDepthTextureForShadows;
    // Stays false when neither helper got a texture; the target was then not switched and needs no
    // putting back.
    bool rendered = false;
    if ((mode & 1) != 0)
        rendered |= RenderDepthTexture(output, context) != nullptr;
    if ((mode & 2) != 0)
        rendered |= RenderDepthNormalsTexture(output, context) != nullptr;

    // 11. The OpenGL ES devices leave the depth textures bound: the
    // camera's own target goes back before the main pass.
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    // m_CurrentTargetTexture was chosen by the SetupRender call inside the helpers.
    if (rendered && (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x))
        RenderTexture::SetActive(m_CurrentTargetTexture, 0, -1, 0);
}

RenderTexture* Camera::RenderDepthTexture(const CullingOutput& output, ShaderPassContext& context)
{
    RenderTexture* texture = TakeTexture(m_DepthTexture, kDepthFormat24, kRenderTextureFormatDepth,
                                         "Camera DepthTexture");
    if (texture == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // Depth 1 is the far plane, so pixels that nothing covers read as farthest away.
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    // No VR device here: its per-pass hook has nothing to do.
    SetupRender(GetRenderingParams(), 0);

    ExecuteCommandBuffers(kCameraEventBeforeDepthTexture);
    RenderDepthPass(output.visibleRenderers, output.replacementShader, output.replacementTagID, false,
                    context.keywords);
    // Resets the winding state, so a mirrored object drawn last cannot affect later draws.
    device.SetOddNegativeScale(false);

    // Published before the "after" command buffers run, so that they can sample the finished
    // texture.
    PublishTexture(context, GetNames().depth, GetNames().lastDepth, *texture);
    ExecuteCommandBuffers(kCameraEventAfterDepthTexture);
    return texture;
}

RenderTexture* Camera::RenderDepthNormalsTexture(const CullingOutput& output, ShaderPassContext& context)
{
    // Looked up before a texture is borrowed: a missing or unsupported shader ends the call
    // without touching the pool.
    Shader* shader = GetDepthNormalsShader();
    if (shader == nullptr)
        return nullptr;
    RenderTexture* texture = TakeTexture(m_DepthNormalsTexture, kDepthFormat16, kRenderTextureFormatARGB32,
                                         "Camera DepthNormalsTexture");
    if (texture == nullptr)
        return nullptr;
    // Facing the camera (normal (0, 0, 1)) at the far plane.
    ClearRenderTarget(kGfxClearAll, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0, &context.properties);
    // Flags 0 skip SetupRender's target and viewport step, which would replace the texture
    // TakeTexture has just made active.
    SetupRender(GetRenderingParams(), 0);
    ExecuteCommandBuffers(kCameraEventBeforeDepthNormalsTexture);

    RenderReplacementPass(output.visibleRenderers, shader, "RenderType", context.keywords);
    GetGfxDevice().SetOddNegativeScale(false);

    PublishTexture(context, GetNames().depthNormals, GetNames().lastDepthNormals, *texture);
    ExecuteCommandBuffers(kCameraEventAfterDepthNormalsTexture);
    return texture;
}

Shader* Camera::GetDepthNormalsShader()
{
    // Null covers three cases alike: no script mapper, no such shader, or a shader the device does
    // not support.
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

void Camera::ReleaseDepthTextures()
{
    TempBufferPool* pool = GetTempBufferPool();
    // The loop walks the addresses of the members so that it can clear them. Both end up null
    // whether or not a pool exists, and a second call does nothing.
    for (RenderTexture** texture : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        if (*texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(*texture);
        *texture = nullptr;
    }
}
