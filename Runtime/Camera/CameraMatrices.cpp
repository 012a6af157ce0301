// The camera's projection fields, cached matrices and the decisions made
// from them (validity, rendering path, HDR, stereo).
#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"

// No VR device exists in this engine, so the device's field of view, aspect
// and eye matrices never apply: the camera's own values always hold.

float Camera::GetFov() const
{
    return m_FieldOfView;
}

void Camera::SetFov(float degrees)
{
    // As long as a custom projection is set, the new value does not show in GetProjectionMatrix;
    // it takes effect after ResetProjectionMatrix.
    m_FieldOfView = degrees;
    m_ImplicitFieldOfView = false;
    // Needed after every change to a projection field, because GetProjectionMatrix serves its
    // cached matrix until it is marked dirty.
    MarkProjectionDirty();
}

void Camera::SetNear(float value)
{
    m_NearClip = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    MarkProjectionDirty();
}

float Camera::GetAspect() const
{
    return m_Aspect;
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    // Records that the caller chose this aspect; ResetAspect sets the flag again when it goes back
    // to the viewport's shape.
    m_ImplicitAspect = false;
}

void Camera::ResetAspect()
{
    const Rectf viewport = GetScreenViewportRect();
    // A 1920 by 1080 viewport gives about 1.78. A viewport of zero height gives 1 instead of
    // dividing by zero.
    m_Aspect = viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
    MarkProjectionDirty();
    m_ImplicitAspect = true;
}

// ---- Matrices ----

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f result;
    // Inverted anew on every call and not cached, so a caller that needs it repeatedly should keep
    // the result.
    InvertMatrix4x4Full(GetWorldToCameraMatrix(), result);
    return result;
}

void Camera::ComputeImplicitProjection(float nearPlane, Matrix4x4f& out) const
{
    // The near plane is a parameter so that GetProjectionWithNear can share the formula. In the
    // orthographic case the size is half the height: size 5 with aspect 2 spans -10 to 10 across
    // and -5 to 5 up.
    if (m_Orthographic)
    {
        const float size = m_OrthographicSize;
        out.SetOrtho(-m_Aspect * size, m_Aspect * size, -size, size, nearPlane, m_FarClip);
    }
    else
        out.SetPerspective(GetFov(), GetAspect(), nearPlane, m_FarClip);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    // The matrix is rebuilt on demand, inside a const method. A custom matrix is returned as it
    // was set, whatever the dirty flag says. Callers get a reference to the cache, so its contents
    // change with the next rebuild.
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        ComputeImplicitProjection(m_NearClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix)
    {
        // The view transform applies first, then the projection. Code that changes either matrix
        // must also set m_DirtyWorldToClipMatrix, or this product goes stale.
        m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

const Matrix4x4f& Camera::GetCullingProjectionMatrix() const
{
    // Kept apart from the drawing projection, with its own flags, so that an oblique custom
    // projection can be drawn with while culling goes on using an ordinary frustum.
    if (m_ImplicitCullingProjectionMatrix && m_DirtyCullingProjectionMatrix)
    {
        ComputeImplicitProjection(m_NearClip, m_CullingProjectionMatrix);
        m_DirtyCullingProjectionMatrix = false;
    }
    return m_CullingProjectionMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    // The matrix now counts as custom until ResetWorldToCameraMatrix is called.
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // With an oblique matrix the culling fields below stay untouched, flag included: a culling
    // projection that was implicit goes on following the camera's own fields.
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // An oblique projection (a third row with x or y terms) must not cull:
    // culling keeps the projection it had.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_CullingProjectionMatrix = matrix;
        m_ImplicitCullingProjectionMatrix = false;
    }
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
    // Drops the custom drawing and culling projections together; both are then computed from the
    // camera's fields at their next use.
    m_ImplicitProjectionMatrix = true;
    m_ImplicitCullingProjectionMatrix = true;
    m_DirtyCullingProjectionMatrix = true;
    MarkProjectionDirty();
}

void Camera::GetProjectionWithNear(float nearPlane, Matrix4x4f& out) const
{
    if (m_ImplicitCullingProjectionMatrix)
    {
        GetCullingProjectionMatrix();
        ComputeImplicitProjection(nearPlane, out);
        return;
    }
    // The frustum of the culling projection at the stored near plane, scaled
    // out to the new one.
    const Matrix4x4f& c = m_CullingProjectionMatrix;
    const float n = m_NearClip;
    // In a perspective matrix the first diagonal term is 2n divided by the frustum's width at the
    // near plane, so the division recovers the width; height works the same way. The stored near
    // plane and both diagonal terms are divisors and must not be zero.
    const float width = 2.0f * n / c.Get(0, 0);
    const float height = 2.0f * n / c.Get(1, 1);
    const float scale = nearPlane / n;
    // The (0, 2) term shifts the frustum sideways. With n = 1, width 2 and a shift of 0.5, left is
    // -0.5 and right is 1.5; a new near plane at 0.5 halves both, which keeps the side planes
    // where they were.
    const float left = scale * width * ((c.Get(0, 2) + 1.0f) * 0.5f - 1.0f);
    const float right = scale * width * (c.Get(0, 2) + 1.0f) * 0.5f;
    const float bottom = scale * height * ((c.Get(1, 2) + 1.0f) * 0.5f - 1.0f);
    const float top = scale * height * (c.Get(1, 2) + 1.0f) * 0.5f;
    out.SetFrustum(left, right, top, bottom, nearPlane, m_FarClip);
}

void Camera::GetProjectionWithPlanes(float nearPlane, float farPlane, float fov, float aspect, Matrix4x4f& out) const
{
    // A custom matrix is not consulted. An orthographic camera uses its own size and aspect, so
    // the fov and aspect arguments matter to a perspective camera alone.
    if (m_Orthographic)
    {
        const float size = m_OrthographicSize;
        out.SetOrtho(-m_Aspect * size, m_Aspect * size, -size, size, nearPlane, farPlane);
    }
    else
        out.SetPerspective(fov, aspect, nearPlane, farPlane);
}

namespace
{
// A custom projection whose upper-left 3x3 block is not diagonal says
// nothing reliable about its planes.
bool HasOffDiagonalTerms(const Matrix4x4f& p)
{
    // The third column counts too: an off-centre frustum, with a non-zero (0, 2) term, gives true
    // and makes the near and far getters return the stored clip distances.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && p.Get(row, column) != 0.0f)
                return true;
    return false;
}

float PlaneDistance(const Matrix4x4f& p, float sign)
{
    // The near plane is row 3 plus row 2 of the matrix, the far plane row 3 minus row 2; sign
    // picks which. The result is the length of that plane's normal, by which the callers divide
    // the plane's constant.
    const float x = p.Get(3, 0) + sign * p.Get(2, 0);
    const float y = p.Get(3, 1) + sign * p.Get(2, 1);
    const float z = p.Get(3, 2) + sign * p.Get(2, 2);
    return std::sqrt(x * x + y * y + z * z);
}
}

float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjectionMatrix || HasOffDiagonalTerms(m_ProjectionMatrix))
        return m_NearClip;
    const Matrix4x4f& p = m_ProjectionMatrix;
    // For near 1 and far 3 a perspective matrix holds -2 and -3 in row 2, and -1 and 0 in row 3.
    // This gives 3 / 3 = 1, and GetProjectionFar gives 3 / 1 = 3.
    return -(p.Get(3, 3) + p.Get(2, 3)) / PlaneDistance(p, 1.0f);
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjectionMatrix || HasOffDiagonalTerms(m_ProjectionMatrix))
        return m_FarClip;
    const Matrix4x4f& p = m_ProjectionMatrix;
    return (p.Get(3, 3) - p.Get(2, 3)) / PlaneDistance(p, -1.0f);
}

void Camera::SaveMatrixState(MatrixState& state) const
{
    // The view and projection go through their getters so that stale caches are refreshed first.
    // The culling matrix is copied as it is, since RestoreMatrixState marks it dirty and an
    // implicit one is then rebuilt.
    state.worldToCamera = GetWorldToCameraMatrix();
    state.projection = GetProjectionMatrix();
    state.cullingProjection = m_CullingProjectionMatrix;
    state.implicitWorldToCamera = m_ImplicitWorldToCameraMatrix;
    state.implicitProjection = m_ImplicitProjectionMatrix;
    state.implicitCullingProjection = m_ImplicitCullingProjectionMatrix;
}

void Camera::RestoreMatrixState(const MatrixState& state)
{
    m_WorldToCameraMatrix = state.worldToCamera;
    m_ProjectionMatrix = state.projection;
    m_CullingProjectionMatrix = state.cullingProjection;
    m_ImplicitWorldToCameraMatrix = state.implicitWorldToCamera;
    m_ImplicitProjectionMatrix = state.implicitProjection;
    m_ImplicitCullingProjectionMatrix = state.implicitCullingProjection;
    // Everything derived is marked dirty because the camera's fields may have changed since the
    // save. Custom projections ignore their flag and keep the restored values.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    m_DirtyCullingProjectionMatrix = true;
}

// ---- Decisions ----

bool Camera::IsValidToRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    if (r.width <= 1e-5f || r.height <= 1e-5f)
        return false;
    // Rejects a rectangle wholly outside the 0 to 1 range. With x = -0.5, a width of 0.5 ends
    // exactly at 0 and is rejected, while a width of 1 still shows half.
    if (r.x >= 1.0f || r.x + r.width <= 0.0f || r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    // An orthographic camera may have a zero or negative near plane, and its size may be negative
    // but not practically zero. A perspective camera needs a near plane above zero.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

int32_t Camera::GetRenderingPath() const
{
    int32_t path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPathRuntime() : kRenderPathForward;
    }
    // Only the two deferred kinds have requirements to check; other paths are returned as
    // configured.
    if (path != kRenderPathPrePass && path != kRenderPathDeferred)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (path == kRenderPathPrePass ? !caps.hasPrePassRenderLoop : !caps.hasDeferredRenderLoop)
        return kRenderPathForward;
    const Matrix4x4f& projection = GetProjectionMatrix();
    // The deferred kinds need render textures and an ordinary perspective projection. Orthographic
    // and oblique cameras fall back to forward, so callers must ask this method instead of reading
    // m_RenderingPath.
    if (m_Orthographic || !caps.hasRenderTextures || projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f)
        return kRenderPathForward;
    return path;
}

namespace
{
// Multisampled render textures the device does not resolve by itself.
bool NeedsMultisampleResolve()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Missing quality settings count as no anti-aliasing.
    const int32_t antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    return caps.hasMultiSample && antiAliasing >= 2 && !caps.hasMultiSampleAutoResolve;
}
}

bool Camera::NeedsIntermediateTarget() const
{
    const int32_t path = GetRenderingPath();
    if (path == kRenderPathPrePass || path == kRenderPathDeferred)
        return true;
    // Tested after the deferred paths, which keep their intermediate target regardless. A forward
    // camera that must resolve by itself gets none, even if it has after-opaque filters.
    if (NeedsMultisampleResolve())
        return false;
    return m_RenderLoop != nullptr && !m_RenderLoop->GetImageFilters().GetAfterOpaque().empty();
}

bool Camera::SkipsIntermediateTarget(bool intermediate) const
{
    const RenderTexture* target = m_TargetTexture;
    if (intermediate || target != nullptr)
        return false;
    // The first colour surface belongs to something other than the back buffer, so it is treated
    // like a target texture.
    if (m_TargetColorSurfaces[0] != nullptr && m_TargetColorSurfaces[0]->backBuffer == 0)
        return false;
    if (NeedsMultisampleResolve())
        return true;
    // A depth-only clear or no clear draws over what is already on screen, so the scene goes
    // straight there.
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

int32_t Camera::GetTargetAntiAliasing() const
{
    const int32_t path = GetRenderingPath();
    const RenderTexture* target = m_TargetTexture;
    // Sample counts above 1 come only from a target texture on a forward path; the screen and the
    // deferred kinds get 1.
    if (target != nullptr && GetGraphicsCaps().hasMultiSample && path != kRenderPathPrePass &&
        path != kRenderPathDeferred)
        return target->GetAntiAliasing();
    return 1;
}

bool Camera::CalculateUsingHDR() const
{
    // The device test comes first because the format query below needs a device.
    if (!m_HDR || !IsGfxDevice())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.SupportsRenderTextureFormat(GetGfxDevice().GetDefaultHDRRenderTextureFormat()))
        return false;
    const int32_t path = GetRenderingPath();
    if (path == kRenderPathDeferred && !caps.hasHDRDeferred)
        return false;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    // Anti-aliasing rules out HDR on the forward paths: a setting of 4 gives false there, while a
    // deferred path still gets true.
    return antiAliasing == 0 || path == kRenderPathPrePass || path == kRenderPathDeferred;
}

void Camera::GetShadowDistanceRange(float& nearDistance, float& farDistance) const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float shadowDistance = quality != nullptr ? quality->GetShadowDistance() : m_FarClip;
    // With a far plane of 1000 and a shadow distance of 150, the range is 150 to 1000. Without
    // quality settings both ends are the far plane.
    nearDistance = std::min(m_FarClip, shadowDistance);
    farDistance = m_FarClip;
}

// ---- Stereo ----

bool Camera::GetStereoEnabled() const
{
    const IVRDevice* vr = GetVRDevice();
    const bool deviceStereo = vr != nullptr && vr->IsStereo() && m_TargetEye != 0;
    // A camera that draws into a texture is not stereo, even on a stereoscopic screen, unless
    // StereoRender has set m_IsRenderingStereo.
    if (!m_TargetTexture.IsNull() && !m_IsRenderingStereo)
        return false;
    const ScreenManager* screen = GetScreenManagerPtr();
    return deviceStereo || (screen != nullptr && screen->IsStereoscopic());
}

bool Camera::GetStereoSinglePass() const
{
    // One pass needs both eyes targeted (bits 1 and 2, hence 3) and no custom eye matrices. Mirror
    // mode answers true on its own.
    return (GetStereoEnabled() && m_ImplicitStereoViewMatrices && m_ImplicitStereoProjectionMatrices &&
            m_TargetEye == 3) ||
           m_StereoMirrorMode;
}

const Matrix4x4f& Camera::GetStereoViewMatrix(int32_t eye) const
{
    const IVRDevice* vr = GetVRDevice();
    // Asks the device afresh on each call and stores the answer in the returned slot. With custom
    // matrices, or a device that has none for this eye, the slot's last contents are returned.
    // Masking with 1 keeps the index within the two slots.
    if (m_ImplicitStereoViewMatrices && vr != nullptr && vr->HasEyeMatrices(eye & 1))
        vr->GetEyeViewMatrix(eye & 1, m_StereoViewMatrices[eye & 1].m_Data);
    return m_StereoViewMatrices[eye & 1];
}

const Matrix4x4f& Camera::GetStereoProjectionMatrix(int32_t eye) const
{
    const IVRDevice* vr = GetVRDevice();
    // Follows the same rule as the view matrix, but has its own implicit flag, so one can be
    // custom while the other follows the device.
    if (m_ImplicitStereoProjectionMatrices && vr != nullptr && vr->HasEyeMatrices(eye & 1))
        vr->GetEyeProjectionMatrix(eye & 1, m_StereoProjectionMatrices[eye & 1].m_Data);
    return m_StereoProjectionMatrices[eye & 1];
}
