/*
 * Covers a camera's lifetime, its registration with the render manager, its stored fields and its
 * view matrix. The constructor creates the render loop context, the intermediate renderers and,
 * where the seam offers one, the shadow cache; clean-up hands back what rendering borrowed while
 * these still exist, and the destructor then deletes them. Loading, resetting and transform
 * changes only mark cached matrices dirty, and the getter recomputes the view when it is next
 * asked for. The render manager and the shadow code are reached through seams that may be empty,
 * so their functions are tested before use.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroupManager.h"

#include <cmath>

#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Serialize/StoredBitField.h"
#include "Runtime/Serialize/StoredColorRGBAf.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kMinimumPerspectiveNear = 0.01f;
constexpr float kMinimumClipSpan = 0.01f;

// The camera's reset values.
constexpr float kDefaultFieldOfView = 60.0f;
constexpr float kDefaultOrthographicSize = 5.0f;
constexpr float kDefaultNear = 0.3f;
constexpr float kDefaultFar = 1000.0f;
constexpr ColorRGBAf kDefaultBackgroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
}

Camera::Camera(int32_t memoryLabel, int32_t creationMode)
    : Behaviour(memoryLabel, creationMode),
      m_FieldOfView(kDefaultFieldOfView),
      m_RenderLoop(nullptr),
      m_ShadowCache(nullptr),
      m_DestroyShadowCache(nullptr),
      m_TargetColorSurfaces{},
      m_TargetColorSurfaceCount(1),
      m_TargetDepthSurface(nullptr),
      m_TargetBufferTextures{},
      m_DepthTexture(nullptr),
      m_DepthNormalsTexture(nullptr),
      m_CurrentTargetTexture(nullptr),
      m_TargetDisplay(0),
      m_TargetEye(3),
      m_IntermediateRenderers(nullptr),
      m_ClearFlags(kCameraClearSkybox),
      m_BackGroundColor(kDefaultBackgroundColor),
      m_NormalizedViewPortRect(0.0f, 0.0f, 1.0f, 1.0f),
      m_CullingMask(0xFFFFFFFFu),
      m_EventMask(0xFFFFFFFFu),
      m_Depth(0.0f),
      m_Velocity(Vector3f::zero),
      m_LastPosition(Vector3f::zero),
      m_OrthographicSize(kDefaultOrthographicSize),
      m_NearClip(kDefaultNear),
      m_FarClip(kDefaultFar),
      m_RenderingPath(kRenderPathUsePlayerSettings),
      m_LayerCullDistances{},
      m_Aspect(1.0f),
      m_DepthTextureMode(0),
      m_OpaqueSortMode(0),
      m_ClearStencilAfterLighting(false),
      m_DirtyWorldToCameraMatrix(true),
      m_DirtyProjectionMatrix(true),
      m_DirtyWorldToClipMatrix(true),
      m_DirtyCullingProjectionMatrix(true),
      m_ImplicitWorldToCameraMatrix(true),
      m_ImplicitProjectionMatrix(true),
      m_ImplicitCullingProjectionMatrix(true),
      m_ImplicitStereoViewMatrices(true),
      m_ImplicitStereoProjectionMatrices(true),
      m_ImplicitAspect(true),
      m_ImplicitFieldOfView(true),
      m_Orthographic(false),
      m_OcclusionCulling(true),
      m_LayerCullSpherical(false),
      m_HDR(false),
      m_UsingHDR(false),
      m_IsRendering(false),
      m_IsRenderingStereo(false),
      m_IsCulling(false),
      m_StereoSeparation(0.022f),
      m_StereoConvergence(10.0f),
      m_CameraKind(1),
      m_TransparencySortMode(0),
      m_StereoMirrorMode(false)
{
    // Identity only gives the caches a defined value; the dirty flags set above make the first
    // request compute the real matrix.
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_CullingProjectionMatrix.SetIdentity();
    for (int eye = 0; eye < 2; ++eye)
    {
        m_StereoViewMatrices[eye].SetIdentity();
        m_StereoProjectionMatrices[eye].SetIdentity();
    }
    // The clean-up and image-filter methods use this pointer without a null test, so it has to
    // exist for the camera's whole life.
    m_RenderLoop = RenderLoopContext::Create(this, memoryLabel);
    m_IntermediateRenderers = TAVIX_NEW(IntermediateRenderers, memoryLabel)(memoryLabel);
    const CameraSeams& seams = Seam<CameraSeams>();
    // Both functions are required, since a cache without its destroy function could not be given
    // back. The function is kept beside the cache, so the destructor does not depend on what the
    // seam holds by then.
    if (seams.createShadowCache != nullptr && seams.destroyShadowCache != nullptr)
    {
        m_ShadowCache = seams.createShadowCache();
        m_DestroyShadowCache = seams.destroyShadowCache;
    }
}

Camera::~Camera()
{
    // Destruction runs in the reverse order of creation: shadow cache, intermediate renderers,
    // render loop.
    if (m_ShadowCache != nullptr && m_DestroyShadowCache != nullptr)
        m_DestroyShadowCache(m_ShadowCache);
    TAVIX_DELETE(m_IntermediateRenderers, GetMemoryLabel());
    RenderLoopContext::Delete(m_RenderLoop);
}

// ---- Object model ----

void Camera::CleanupBeforeDestroy()
{
    RemoveAllCommandBuffers();
    if (RenderTexture* target = m_TargetTexture)
        target->Release();
    // This needs the render loop and the shadow cache, so it has to run before the destructor
    // deletes them.
    CleanupAfterRender();
    if (LODGroupManager* lod = GetLODGroupManager())
        lod->RemoveCamera(this);
    Super::CleanupBeforeDestroy();
}

void Camera::AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer) { m_CommandBuffers.Add(event, buffer); }

void Camera::RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer)
{
    m_CommandBuffers.Remove(event, buffer);
}

void Camera::RemoveAllCommandBuffers() { m_CommandBuffers.RemoveAll(); }

void Camera::CleanupAfterRender()
{
    // What a render borrowed goes back to the pool: the command buffers'
    // temporaries, the loop's temporary targets, the image filters' pair and
    // the depth textures.
    m_CommandBuffers.ReleaseTemporaryRenderTextures();
    m_RenderLoop->ReleaseTempTargets();
    // Set when the frame stopped before its after-everything filters (the
    // camera was disabled while rendering); else already given back.
    m_RenderLoop->GetImageFilters().ReleaseTemporaries();
    ReleaseDepthTextures();
    // While the stereo flag is set the cached shadow maps are kept, so a clean-up during a stereo
    // render does not discard them; one made with the flag off does.
    if (!m_IsRenderingStereo)
        if (const RenderLoopLighting& lighting = GetRenderLoopLighting(); lighting.clearShadowCache != nullptr)
            lighting.clearShadowCache(*this);
}

void Camera::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // A load may change the target and the depth, which decide the camera's
    // list and place in the render manager.
    if ((awakeMode & 1) == 0 && IsAddedToManager())
    {
        // The seam functions are called directly because AddToManager would also zero the velocity
        // and could disable the camera.
        CameraSeams& seams = Seam<CameraSeams>();
        if (seams.removeFromRenderManager != nullptr)
            seams.removeFromRenderManager(*this);
        if (seams.addToRenderManager != nullptr)
            seams.addToRenderManager(*this);
    }
    // A load writes the fields without going through the setters, so the caches have to be marked
    // here.
    m_DirtyWorldToCameraMatrix = true;
    MarkProjectionDirty();
    // An implicit aspect follows the pixel viewport, which depends on the loaded viewport
    // rectangle and target.
    ResetAspectIfImplicit();
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    // A path of -5 becomes -1 and a path of 7 becomes 3.
    if (m_RenderingPath < kRenderPathUsePlayerSettings)
        m_RenderingPath = kRenderPathUsePlayerSettings;
    else if (m_RenderingPath > kRenderPathDeferred)
        m_RenderingPath = kRenderPathDeferred;
    // Near is repaired before far because far's limit depends on it: a perspective camera with
    // both at 0 ends with near 0.01 and far 0.02. An orthographic near plane may stay zero or
    // negative.
    if (!m_Orthographic && m_NearClip < kMinimumPerspectiveNear)
        m_NearClip = kMinimumPerspectiveNear;
    if (m_FarClip < m_NearClip + kMinimumClipSpan)
        m_FarClip = m_NearClip + kMinimumClipSpan;
}

void Camera::Reset()
{
    Super::Reset();
    m_FieldOfView = kDefaultFieldOfView;
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = kDefaultBackgroundColor;
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Depth = 0.0f;
    m_OrthographicSize = kDefaultOrthographicSize;
    m_NearClip = kDefaultNear;
    m_FarClip = kDefaultFar;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_Orthographic = false;
    m_HDR = false;
    // Only dirty flags are set. A custom matrix survives a reset, because its implicit flag is
    // left as it is and dirtiness alone does not replace it.
    m_DirtyWorldToCameraMatrix = true;
    MarkProjectionDirty();
}

void Camera::AddToManager()
{
    CameraSeams& seams = Seam<CameraSeams>();
    if (seams.addToRenderManager != nullptr)
        seams.addToRenderManager(*this);
    ResetAspectIfImplicit();
    // Starting from the present position keeps a move made while the camera was out of the manager
    // from showing up as a burst of speed at the next update.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f::zero;
    // Without a display count one display is assumed. Display indices start at 0, so with one
    // display a target display of 1 disables the camera.
    const int32_t displayCount = seams.getDisplayCount != nullptr ? seams.getDisplayCount() : 1;
    if (m_TargetDisplay >= displayCount)
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    CameraSeams& seams = Seam<CameraSeams>();
    if (seams.removeFromRenderManager != nullptr)
        seams.removeFromRenderManager(*this);
}

namespace
{
// An editor hint on a few fields; the player never looks at it.
constexpr uint32_t kCameraEditorHintFlag = 0x800;
}

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    // The plain binary kinds go by the order of these calls alone, so moving, adding or resizing a
    // field changes the stored layout. The names, including those with spaces, go into the type
    // tree and must keep their spelling for older data to be matched.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kCameraEditorHintFlag);
    // Nothing is copied back after the transfer, so a read reaches the member only through this
    // wrapper. The culling mask below works the same way.
    StoredColorRGBAf background{m_BackGroundColor};
    transfer.Transfer(background, "m_BackGroundColor", kCameraEditorHintFlag);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    // Values are taken as stored; the limits on the clip planes and the rendering path are applied
    // by CheckConsistency.
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kCameraEditorHintFlag);
    transfer.Transfer(m_Orthographic, "orthographic");
    // A bool has just been written, so padding is needed to bring the next float back to its
    // boundary. Reading and writing must both take this step, or every later field shifts.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    StoredBitField cullingMask{m_CullingMask};
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}

IMPLEMENT_OBJECT_CLASS(Camera, false)

void Camera::OnTransformChanged()
{
    // The projection and culling projection do not depend on the transform, so their flags stay as
    // they are.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// The reference is to the cache itself, so a later recomputation changes what the caller sees;
// copy the matrix to keep it.
const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // A custom matrix is returned even when marked dirty. The flag stays set, so the transform is
    // read again once the matrix is implicit.
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        // Camera space looks down -z while the transform's forward is +z.
        Matrix4x4f flipZ;
        flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        GameObject* go = GetGameObjectPtr();
        Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
        // The object's scale is left out so that scaling it does not stretch the view. Without a
        // transform the camera sits at the world origin, in line with GetPosition.
        const Matrix4x4f worldToLocal =
            transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity();
        // The flip is applied after the change to local space: a point 5 units ahead has local z 5
        // and camera z -5.
        m_WorldToCameraMatrix = flipZ * worldToLocal;
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

// This is the transform's position even while a custom world-to-camera matrix is in use.
Vector3f Camera::GetPosition() const
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

// Each call measures from the previous one, so a second call in the same frame finds no movement
// and sets the velocity to zero.
void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // A move of 0.5 units at an inverse delta of 60 gives 30 units per second. Without a time
    // manager the velocity is zero, but the last position still advances.
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
}

// ---- Per-camera render state ----

void Camera::ClearIntermediateRenderers(size_t firstIndex)
{
    m_IntermediateRenderers->Clear(firstIndex);
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    // The filters live in the render loop context, so they last as long as the camera does unless
    // removed.
    m_RenderLoop->GetImageFilters().AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    m_RenderLoop->GetImageFilters().RemoveImageFilter(filter);
}

RenderTexture* Camera::GetBuiltinTargetTexture(int32_t type) const
{
    // The texture being rendered into is the camera's own state and may be null; other types are
    // answered by the render loop.
    if (type == kBuiltinTargetCurrent)
        return m_CurrentTargetTexture;
    return m_RenderLoop->GetBuiltinTarget(type);
}
