// The camera's render: from a culled output to pixels in its target.
//
// Render: guard against re-entry, measure the velocity, tell the
// before-render hooks and "OnPreRender", set up target, viewport, matrices
// and built-in values, run the render loop (DoRender, then "OnPostRender"),
// flares and the GUI layer, then wait for the culling jobs and clean up.
// Without a graphics device (tools, tests of the lists) the notifications
// still run and nothing is drawn.
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/BillboardParameters.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
const char kRenderReentryMessage[] =
    "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
    "(Camera.CopyFrom) if you wish to do this.";

void SetKeyword(ShaderKeywordSet& keywords, int32_t keyword, bool on)
{
    if (on)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
}

void SetCurrentCamera(Camera* camera)
{
    // The seam is optional; where nobody has filled it, the current camera is simply not tracked
    // and GetCurrentCamera returns null.
    if (const CameraSeams& seams = Seam<CameraSeams>(); seams.setCurrentCamera != nullptr)
        seams.setCurrentCamera(camera);
}

Camera* GetCurrentCamera()
{
    const CameraSeams& seams = Seam<CameraSeams>();
    return seams.getCurrentCamera != nullptr ? seams.getCurrentCamera() : nullptr;
}

// The managed camera's delegate; the table of core classes is looked up
// only once the script runtime runs (a lookup without it logs every
// missing class).
void InvokeScriptCallback(ScriptingMethod* CoreScriptingClasses::*member, Camera& camera)
{
    if (!IsScriptRuntimeRunning())
        return;
    // The member pointer selects which callback to fire, so one function serves both pre- and
    // post-render. A null method is skipped.
    if (ScriptingMethod* method = GetCoreScriptingClasses().*member)
        ScriptingInvokeStaticWithObject(method, &camera);
}

bool IsRenderedAsEnabled(const Camera& camera, int32_t flags)
{
    // A standalone render was asked for explicitly, so a disabled camera still gets its flares,
    // filters and GUI layer.
    return (flags & kRenderFlagStandalone) != 0 || camera.GetEnabled();
}

// sRGB to linear for a clear colour in linear space.
float GammaToLinear(float c)
{
    // The usual two-part sRGB curve up to 1, where 0.5 becomes about 0.214. HDR values from 1
    // upwards take a plain 2.2 power; both parts meet at 1.
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.2f);
}
}

void Camera::Render(CullingOutput& output, int32_t renderFlags, const CameraRenderingParams* params)
{
    // 1-2.
    if (!IsValidToRender() || !output.culled)
        return;
    // The hooks and script callbacks below can call back into this camera, and a nested render
    // would overwrite the target and matrices of the one in progress.
    if (m_IsRendering)
    {
        LogMessage(kRenderReentryMessage, 0, "", __LINE__, kLogScriptingWarning, GetInstanceID());
        return;
    }
    // 3-6.
    const bool hasDevice = IsGfxDevice();
    // StandaloneRender has opened its frame before it gets here, so this test leaves that frame to
    // StandaloneRender, which also ends it.
    if (hasDevice && !GetGfxDevice().IsInsideFrame())
        GetGfxDevice().BeginFrame();
    m_IsRendering = true;
    UpdateVelocity();
    SetCurrentCamera(this);

    // 7-8.
    GlobalCallbacks::Get().beforeCameraRender.Invoke(*this);
    // Replacement renders send scripts neither "OnPreRender" here nor "OnPostRender" in DoRender,
    // so the two stay paired.
    if ((renderFlags & kRenderFlagReplacement) == 0)
    {
        if (GameObject* go = GetGameObjectPtr())
            go->SendMessage(kPreRender);
        InvokeScriptCallback(&CoreScriptingClasses::fireOnPreRender, *this);
    }

    // 9-12.
    if (hasDevice)
    {
        // Read after the callbacks, so a script that moves the camera in "OnPreRender" affects
        // this very frame. StereoRender passes the values of one eye instead.
        const CameraRenderingParams computed = params != nullptr ? *params : GetRenderingParams();
        UpdateDepthTextures(output);
        // Must follow UpdateDepthTextures, whose passes call SetupRender with the camera's own
        // values; this call puts the caller's matrices in place for the main pass.
        SetupRender(computed, renderFlags | kRenderFlagPrepareFilters);
    }
    DoRender(output, nullptr, renderFlags);

    // 13.
    if (IsRenderedAsEnabled(*this, renderFlags))
    {
        // A replacement shader also suppresses the "OnRenderObject" calls, which
        // RenderFlaresAndHalos makes.
        if (output.replacementShader == nullptr)
            RenderFlaresAndHalos();
        if (hasDevice)
            m_RenderLoop->RenderImageFilters(m_TargetTexture, false);
    }

    // 14-15.
    m_CurrentTargetTexture = m_TargetTexture;
    // The re-entry guard ends here. The GUI layer and the last command buffers follow with the
    // final target as current, so they land on top of the filtered image.
    m_IsRendering = false;
    if (IsRenderedAsEnabled(*this, renderFlags))
    {
        if ((renderFlags & kRenderFlagReplacement) == 0)
            RenderGUILayer();
        if (hasDevice)
            ExecuteCommandBuffers(kCameraEventAfterEverything);
    }

    // 16-18.
    CullingOutputSyncJobs(output);
    // Runs after the wait for the culling jobs. StereoRender sets the flag for the first of two
    // eyes, because the second still has to draw the same intermediate renderers.
    if ((renderFlags & kRenderFlagKeepIntermediate) == 0)
        ClearIntermediateRenderers(0);
    CleanupAfterRender();
}

CameraRenderingParams Camera::GetRenderingParams() const
{
    // A snapshot by value: later changes to the camera's matrices do not reach a render already
    // under way.
    CameraRenderingParams params;
    params.worldToCamera = GetWorldToCameraMatrix();
    params.projection = GetProjectionMatrix();
    params.position = GetPosition();
    return params;
}

void Camera::SetupRender(int32_t renderFlags)
{
    SetupRender(GetRenderingParams(), renderFlags);
}

void Camera::SetupRender(const CameraRenderingParams& params, int32_t renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetDefaultPassContext();

    // 1.
    m_UsingHDR = CalculateUsingHDR();
    // Keywords live in the shared pass context and outlast a camera, so both are switched on or
    // off explicitly each time.
    SetKeyword(passContext.keywords, GetHDRKeyword(), m_UsingHDR);
    SetKeyword(passContext.keywords, GetGammaColorSpaceKeyword(), GetActiveColorSpace() != 1);

    // 2-4.
    const bool intermediate = NeedsIntermediateTarget();
    ImageFilters& filters = m_RenderLoop->GetImageFilters();
    // The depth passes and the state restore leave this flag out and so do not prepare the
    // filters' textures again.
    if ((renderFlags & kRenderFlagPrepareFilters) != 0)
        filters.Prepare(intermediate, m_UsingHDR, GetTargetAntiAliasing());

    // 5. The scene goes into the filters' texture unless it is drawn
    // straight into the target; a clear that keeps the target's contents
    // starts from a copy of them.
    m_CurrentTargetTexture = nullptr;
    if (!SkipsIntermediateTarget(intermediate))
    {
        if ((renderFlags & kRenderFlagSecondIntermediate) != 0)
        {
            m_CurrentTargetTexture = filters.GetLastTarget();
        }
        else
        {
            m_CurrentTargetTexture = filters.GetFirstTemporary();
            RenderTexture* target = m_TargetTexture;
            // The copy applies to a target texture whose clear leaves its colour in place; the
            // caller can decline it with kRenderFlagNoTargetCopy.
            if (m_CurrentTargetTexture != nullptr && target != nullptr &&
                (m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearNothing) &&
                (renderFlags & kRenderFlagNoTargetCopy) == 0)
                BlitCopy(target, m_CurrentTargetTexture);
        }
    }
    // Covers both a scene drawn straight into its target and filters that have no temporary to
    // offer. The result may still be null, which stands for the surfaces chosen below.
    if (m_CurrentTargetTexture == nullptr)
        m_CurrentTargetTexture = m_TargetTexture;

    // 6.
    if ((renderFlags & kRenderFlagSetTarget) != 0)
    {
        // The texture has to be created before its colour surface is asked for just below.
        if (m_CurrentTargetTexture != nullptr)
            RenderTexture::GetCreated(m_CurrentTargetTexture);
        bool backBuffer = true;
        if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture->GetColorSurface() != nullptr)
        {
            RenderTexture::SetActive(m_CurrentTargetTexture, 0, -1, 1);
            backBuffer = false;
        }
        else
        {
            RenderSurfaceBase* colors[kMaxTargetColorSurfaces];
            // At least one slot is filled even when no surfaces are set, and a null first slot
            // becomes the back buffer. The count must not exceed kMaxTargetColorSurfaces, the size
            // of the local array.
            const int32_t count = m_TargetColorSurfaceCount > 0 ? m_TargetColorSurfaceCount : 1;
            for (int32_t i = 0; i < count; ++i)
                colors[i] = m_TargetColorSurfaces[i];
            if (colors[0] == nullptr)
                colors[0] = device.GetBackBufferColorSurface().object;
            RenderSurfaceBase* depth = m_TargetDepthSurface != nullptr ? m_TargetDepthSurface
                                                                       : device.GetBackBufferDepthSurface().object;
            if (colors[0] != nullptr)
            {
                RenderTexture::SetActiveMRT(count, colors, depth, m_TargetBufferTextures, 0, -1, 1);
                // Explicit surfaces may themselves be the back buffer, so the first one decides
                // which rectangle the viewport uses.
                backBuffer = colors[0]->backBuffer != 0;
            }
            if (!backBuffer)
                m_CurrentTargetTexture = m_TargetBufferTextures[0];
        }
        // The back buffer takes the camera's rectangle on the screen, a texture takes the
        // rectangle within that texture. Set after the target, so that it applies to the new one.
        const RectInt viewport = RectfToRectInt(backBuffer ? GetScreenViewportRect() : GetRenderRectangle());
        device.EmptyRectHook(viewport);
        device.SetViewport(viewport);
    }

    // 7-9.
    device.SetProjectionMatrix(params.projection);
    device.SetViewMatrix(params.worldToCamera);
    // Has to follow the two matrix calls, because the clip planes computed inside are worked out
    // from the device's state.
    SetBuiltinShaderCameraValues(params);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool faceCameraPosition = quality != nullptr && quality->GetCurrent().billboardsFaceCameraPosition;
    SetBillboardShaderParameters(passContext.keywords, device.GetBuiltinParamValues(), faceCameraPosition,
                                 params.worldToCamera, params.position);
}

void Camera::SetBuiltinShaderCameraValues(const CameraRenderingParams& params)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinParamValues& values = device.GetBuiltinParamValues();

    // 1-3.
    values.SetVectorParam(kShaderVecWorldSpaceCameraPos,
                          Vector4f(params.position.x, params.position.y, params.position.z, 0.0f));
    Matrix4x4f flipZ;
    // Negates the z row: a point at z = -5 under worldToCamera gets z = 5 here, so shaders see
    // depth grow away from the camera.
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f view = flipZ * params.worldToCamera;
    Matrix4x4f cameraToWorld = view;
    InvertMatrix4x4General3D(view, cameraToWorld);
    values.SetMatrixParam(kShaderMatWorldToCamera, view);
    values.SetMatrixParam(kShaderMatCameraToWorld, cameraToWorld);
    Matrix4x4f rotation = view;
    // Dropping the translation leaves pure rotation, so the reflection matrix depends on where the
    // camera looks and not on where it stands.
    rotation.SetPosition(Vector3f::zero);
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    const Matrix4x4f reflection = rotation * flipY;
    static const ShaderPropertyName s_Reflection("_Reflection");
    GetDefaultPassContext().properties.SetMatrix(s_Reflection.GetID(), reflection);

    // 4.
    SetCameraWorldClipPlanes(device);

    // 5-7.
    const float n = GetProjectionNear();
    const float f = GetProjectionFar();
    // A far distance of zero gives 1 here, which avoids a division by zero.
    const float inverseFar = f == 0.0f ? 1.0f : 1.0f / f;
    values.SetVectorParam(kShaderVecProjectionParams,
                          Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, inverseFar));
    const Rectf viewport = GetScreenViewportRect();
    const float w = viewport.width;
    const float h = viewport.height;
    // The last two hold one plus the size of a pixel: for a width of 1920, about 1.00052. A shader
    // gets 1/width by subtracting 1.
    values.SetVectorParam(kShaderVecScreenParams, Vector4f(w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h));
    // Factors to turn depth buffer values into distance. With near 1 and far 100, r is 100 and the
    // vector is (-99, 100, -0.99, 1). Depth 1 then gives 1 / (-99 + 100) = 1, the far plane, and
    // depth 0 gives 1 / 100. The last two do the same in world units. A zero near plane uses f
    // itself.
    const float r = n == 0.0f ? f : f / n;
    values.SetVectorParam(kShaderVecZBufferParams,
                          Vector4f(1.0f - r, r, (1.0f - r) * inverseFar, r * inverseFar));

    // 8-9.
    const Matrix4x4f& p = params.projection;
    // Judged by the last row of the matrix in use, not by m_Orthographic, so a custom projection
    // is classified by what it really does.
    const bool orthographic = p.Get(3, 0) == 0.0f && p.Get(3, 1) == 0.0f && p.Get(3, 2) == 0.0f && p.Get(3, 3) == 1.0f;
    const float size = GetOrthographicSize();
    values.SetVectorParam(kShaderVecOrthoParams, Vector4f(size * GetAspect(), size, 0.0f, orthographic ? 1.0f : 0.0f));
    values.SetMatrixParam(kShaderMatCameraProj, p);
    Matrix4x4f inverse = p;
    // A perspective matrix has a last row other than (0, 0, 0, 1), so it needs the full inverse
    // and not the General3D one used for the view.
    InvertMatrix4x4Full(p, inverse);
    values.SetMatrixParam(kShaderMatCameraInvProj, inverse);
}

void Camera::DoRender(CullingOutput& output, CameraRenderFunction function, int32_t renderFlags)
{
    // Tested again because the callbacks since Render's own test may have changed the camera.
    if (!IsValidToRender())
        return;
    const bool hasDevice = IsGfxDevice();
    // A given function takes the place of the render loop and is called even without a device. The
    // loop itself uses the path stored in the culling output, so drawing matches what was culled.
    if (function != nullptr)
        function(*this, *m_RenderLoop, output, renderFlags);
    else if (hasDevice)
        m_RenderLoop->Run(output.renderingPath, output, m_ShadowCache, false);
    if ((renderFlags & kRenderFlagReplacement) == 0)
    {
        if (GameObject* go = GetGameObjectPtr())
            go->SendMessage(kPostRender);
        InvokeScriptCallback(&CoreScriptingClasses::fireOnPostRender, *this);
    }
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    if (IsRenderedAsEnabled(*this, renderFlags) && lighting.updateGI != nullptr)
        lighting.updateGI();
    // Returns the device to its default in case a material drawn by the loop changed it.
    if (hasDevice)
        GetGfxDevice().SetUserBackfaceMode(false);
    Shader::ProcessDirtyShaders();
}

void Camera::Clear(bool colorOnly)
{
    uint32_t bits;
    switch (m_ClearFlags)
    {
    case kCameraClearSkybox:
    case kCameraClearSolidColor: bits = kGfxClearAll; break;
    case kCameraClearDepthOnly: bits = kGfxClearDepth | kGfxClearStencil; break;
    case kCameraClearNothing: bits = 0; break;
    default: bits = kGfxClearAll; break;
    }
    // With a depth-only clear the mask leaves nothing, and the call returns before touching the
    // device.
    if (colorOnly)
        bits &= kGfxClearColor;
    if (bits == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    if (GetActiveColorSpace() == 1)
    {
        // Alpha is not a colour value and stays as it is.
        color.r = GammaToLinear(color.r);
        color.g = GammaToLinear(color.g);
        color.b = GammaToLinear(color.b);
    }
    GfxDevice& device = GetGfxDevice();
    const RectInt rect = RectfToRectInt(GetRenderRectangle());
    device.EmptyRectHook(rect);
    // A viewport does not bound a clear; the scissor keeps it within this camera's rectangle, so
    // others sharing the target are spared. It is switched off again so that later draws are not
    // cut.
    device.SetScissorRect(rect);
    ClearRenderTarget(bits, color, 1.0f, 0, &GetDefaultPassContext().properties);
    device.DisableScissor();
}

void Camera::ExecuteCommandBuffers(int32_t event)
{
    ExecuteCommandBuffersForEvent(m_CommandBuffers, event, GetDefaultPassContext(), GetInstanceID());
}

Material* Camera::GetSkyboxMaterial() const
{
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    // Null when the lighting area has not filled this function, which RenderSkybox treats as no
    // skybox.
    return lighting.getSkyboxMaterial != nullptr ? lighting.getSkyboxMaterial() : nullptr;
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    Material* skybox = GetSkyboxMaterial();
    // Returning before the events means the skybox command buffers run only when a skybox is
    // really drawn.
    if (skybox == nullptr || lighting.renderSkybox == nullptr)
        return;
    ExecuteCommandBuffers(kCameraEventBeforeSkybox);
    lighting.renderSkybox(skybox, *this);
    ExecuteCommandBuffers(kCameraEventAfterSkybox);
}

void Camera::RenderFlaresAndHalos()
{
    if (const CameraSeams& seams = Seam<CameraSeams>(); seams.renderFlareLayer != nullptr)
        seams.renderFlareLayer(*this);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->InvokeOnRenderObject();
}

void Camera::RenderGUILayer()
{
    if (const CameraSeams& seams = Seam<CameraSeams>(); seams.renderGUILayer != nullptr)
        seams.renderGUILayer(*this);
}

// ---- Standalone renders ----

CameraRenderStateBackup::CameraRenderStateBackup()
{
    worldMatrix.SetZero();
    viewMatrix.SetZero();
    projectionMatrix.SetZero();
}

namespace
{
const ShaderPropertyName& DepthTextureName(int32_t index)
{
    // The index order must match depthTextures in the backup: Save and Restore use the same index
    // for both.
    static const ShaderPropertyName s_Names[2] = {ShaderPropertyName("_CameraDepthTexture"),
                                                  ShaderPropertyName("_CameraDepthNormalsTexture")};
    return s_Names[index];
}
}

void CameraRenderStateBackup::Save()
{
    GfxDevice& device = GetGfxDevice();
    viewport = device.GetViewport();
    // Objects are remembered by instance ID, not by pointer, because scripts that run during the
    // render may destroy them; Restore looks them up again and can get null. ID 0 stands for none.
    const RenderTexture* active = RenderTexture::GetActive();
    activeTexture = active != nullptr ? active->GetInstanceID() : InstanceID(0);
    srgbWrite = device.GetSRGBWrite();
    const Camera* current = GetCurrentCamera();
    currentCamera = current != nullptr ? current->GetInstanceID() : InstanceID(0);
    worldMatrix = device.GetWorldMatrix();
    viewMatrix = device.GetViewMatrix();
    projectionMatrix = device.GetProjectionMatrix();
    const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    for (int32_t i = 0; i < 2; ++i)
    {
        const int32_t offset = globals.FindPropertyOffset(DepthTextureName(i).GetID());
        // A property that was not set leaves its entry as constructed; Restore passes over entries
        // whose texture ID is -1.
        if (offset < 0)
            continue;
        const TexturePropertyRecord& record = globals.GetTextureRecord(offset);
        depthTextures[i].textureID = record.textureID;
        depthTextures[i].dimension = record.dimension;
    }
}

void CameraRenderStateBackup::Restore()
{
    GfxDevice& device = GetGfxDevice();
    Camera* camera = PPtr<Camera>::FromInstanceID(currentCamera);
    SetCurrentCamera(camera);
    // SetupRender brings back the previous camera's keywords and built-in values, but also
    // overwrites the device's matrices. That is why it runs first and the saved target, viewport
    // and matrices are put back after it.
    if (camera != nullptr)
        camera->SetupRender(0);
    RenderTexture* active = PPtr<RenderTexture>::FromInstanceID(activeTexture);
    RenderTexture::SetActive(active, 0, -1, 0);
    device.SetSRGBWrite(srgbWrite);
    device.SetViewport(viewport);
    device.SetViewMatrix(viewMatrix);
    device.SetWorldMatrix(worldMatrix);
    device.SetProjectionMatrix(projectionMatrix);
    // The planes follow from the view and projection, so they are recomputed once both saved
    // matrices are in place.
    SetCameraWorldClipPlanes(device);
    ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    for (int32_t i = 0; i < 2; ++i)
        if (depthTextures[i].textureID != -1)
            globals.SetTextureByID(DepthTextureName(i).GetID(), depthTextures[i].textureID, depthTextures[i].dimension);
}

void Camera::StandaloneRender(int32_t renderFlags, Shader* replacementShader, const char* replacementTag)
{
    // 1. (No module sets the standalone render hooks.)
    FlushPendingRendererUpdates();
    GlobalCallbacks::Get().beforeStandaloneCameraRender.Invoke(*this);

    // 2-4.
    const bool hasDevice = IsGfxDevice();
    const bool restore = hasDevice && (renderFlags & kRenderFlagDontRestore) == 0;
    CameraRenderStateBackup backup;
    // Must come before SetCurrentCamera, or the backup would record this camera as the previous
    // one.
    if (restore)
        backup.Save();
    SetCurrentCamera(this);
    ResetAspectIfImplicit();
    CullingOutput output;
    StandaloneCull(replacementShader, replacementTag != nullptr ? replacementTag : "", output);

    // 5.
    bool beganFrame = false;
    // Remembers whether this call opened the frame: inside somebody else's frame it must not end
    // it.
    if (hasDevice && !GetGfxDevice().IsInsideFrame())
    {
        GetGfxDevice().BeginFrame();
        beganFrame = true;
        if (!GetGfxDevice().IsValidState())
        {
            // The jobs work on output, a local, and have to finish before this early return
            // destroys it.
            CullingOutputSyncJobs(output);
            GetGfxDevice().EndFrame();
            if (restore)
                backup.Restore();
            return;
        }
    }

    // 6-8.
    const int32_t flags = renderFlags | (replacementShader != nullptr ? kRenderFlagStandalone | kRenderFlagReplacement
                                                                      : kRenderFlagStandalone);
    // The added flags make a disabled camera render as if enabled and keep a replacement render
    // from sending script messages.
    Render(output, flags);
    if (restore)
        backup.Restore();
    // Render waits for the jobs too, but its early returns skip that wait, for instance when the
    // camera is already rendering. output must outlive the jobs either way.
    CullingOutputSyncJobs(output);
    if (beganFrame)
        GetGfxDevice().EndFrame();
}

CameraRenderingParams Camera::GetStereoRenderingParams(int32_t eye)
{
    const Matrix4x4f view = GetStereoViewMatrix(eye);
    const Matrix4x4f projection = GetStereoProjectionMatrix(eye);
    // Installs the eye's matrices as custom ones on the camera itself, so that code reading the
    // camera during the render agrees with the returned values. StereoRenderScope undoes this at
    // the end.
    SetWorldToCameraMatrix(view);
    SetProjectionMatrix(projection);
    CameraRenderingParams params;
    params.worldToCamera = view;
    params.projection = projection;
    Matrix4x4f inverse = view;
    InvertMatrix4x4General3D(view, inverse);
    // The eye's position comes from its own view matrix, so it includes the eye's offset from the
    // camera.
    params.position = inverse.GetPosition();
    return params;
}

namespace
{
// The camera's state a stereo render changes, put back however it ends.
class StereoRenderScope
{
public:
    explicit StereoRenderScope(Camera& camera) : m_Camera(camera), m_Viewport(camera.GetNormalizedViewportRect())
    {
        m_Camera.SetIsRenderingStereo(true);
        // Taken before any eye matrix is installed; saving later would make an eye's custom
        // matrices permanent.
        m_Camera.SaveMatrixState(m_State);
    }
    ~StereoRenderScope()
    {
        // Also runs when StereoRender leaves early for lack of a device, which keeps
        // m_IsRenderingStereo from staying set.
        m_Camera.RestoreMatrixState(m_State);
        m_Camera.SetNormalizedViewportRect(m_Viewport);
        m_Camera.SetIsRenderingStereo(false);
    }
    // A copy would restore the camera a second time when destroyed.
    StereoRenderScope(const StereoRenderScope&) = delete;
    StereoRenderScope& operator=(const StereoRenderScope&) = delete;

private:
    Camera& m_Camera;
    Camera::MatrixState m_State;
    Rectf m_Viewport;
};
}

void Camera::StereoRender(int32_t renderFlags)
{
    // 1-2.
    StereoRenderScope scope(*this);
    IVRDevice* vr = GetVRDevice();
    if (vr == nullptr)
        return;

    // 3-4.
    vr->BeginCamera(*this);
    // Bit 1 of m_TargetEye is eye 0 and bit 2 is eye 1. A value of 1 gives the range 0 to 0, 2
    // gives 1 to 1, and 3 gives 0 to 1; 0 gives 1 to 0, so the loops do not run. Mirror mode
    // renders eye 0 alone.
    const int32_t firstEye = m_StereoMirrorMode ? 0 : ((m_TargetEye & 1) != 0 ? 0 : 1);
    const int32_t lastEye = m_StereoMirrorMode ? 0 : ((m_TargetEye & 2) != 0 ? 1 : 0);

    // 5-6. The outputs go when the scope ends.
    CullingOutput outputs[2];
    // Asked before custom matrices are installed, and while the scope has m_IsRenderingStereo set,
    // because a camera with a target texture would otherwise not count as stereo.
    const bool singlePass = GetStereoSinglePass();
    // Maps an eye to its culling output. In single pass both entries are 0, so one cull serves
    // both eyes.
    int32_t outputOfEye[2] = {0, 1};
    if (singlePass)
    {
        Matrix4x4f view;
        Matrix4x4f projection;
        // Gives the device defined starting values to fill or leave: no view transform and the
        // camera's own projection.
        view.SetIdentity();
        projection = GetProjectionMatrix();
        vr->GetSinglePassCullingMatrices(view.m_Data, projection.m_Data);
        SetWorldToCameraMatrix(view);
        SetProjectionMatrix(projection);
        Cull(outputs[0]);
        outputOfEye[1] = 0;
    }
    else
    {
        // While the flag is off, GetStereoEnabled returns false for a camera with a target
        // texture. It goes back on before the eyes are rendered.
        SetIsRenderingStereo(false);
        for (int32_t eye = firstEye; eye <= lastEye; ++eye)
        {
            SetWorldToCameraMatrix(GetStereoViewMatrix(eye));
            SetProjectionMatrix(GetStereoProjectionMatrix(eye));
            Cull(outputs[eye]);
        }
        SetIsRenderingStereo(true);
    }

    // 7.
    for (int32_t eye = firstEye; eye <= lastEye; ++eye)
    {
        // The device must know the eye before Render sets up targets for it.
        vr->SetActiveEye(eye);
        const CameraRenderingParams params = GetStereoRenderingParams(eye);
        const int32_t flags = eye == lastEye ? renderFlags : renderFlags | kRenderFlagKeepIntermediate;
        Render(outputs[outputOfEye[eye]], flags, &params);
        vr->EyeFinished(eye);
        ResetAspectIfImplicit();
    }

    // 8.
    vr->SetActiveEye(0);
    SetTargetTexture(nullptr);
    vr->EndCamera(*this);
    // Follows the target after it was cleared above, so the camera does not go on pointing at the
    // last eye's texture.
    m_CurrentTargetTexture = m_TargetTexture;
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    // Cleared once after the last eye instead of after each one.
    if (lighting.clearShadowCache != nullptr)
        lighting.clearShadowCache(*this);
    ResetAspectIfImplicit();
}
