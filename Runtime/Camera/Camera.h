#pragma once
// Camera (class 20, base Behaviour): one view of the scene. Where it looks
// from (its game object's world transform), how it projects (perspective,
// orthographic or a matrix given from outside), which part of its target it
// covers (a normalized viewport), what it draws (a layer mask) and where (a
// display's back buffer, or a render texture).
//
// Matrices are column-major 4x4 floats. Camera space looks down -z: the
// world-to-camera matrix carries a scale of (1, 1, -1). Each cached matrix is
// implicit-and-clean, implicit-and-dirty (recomputed by its getter) or custom
// (given from outside, never recomputed until its implicit flag is set
// back). Setters and "OnTransformChanged" only set dirty flags.
//
// Threads: main thread only. The matrix getters fill their caches without
// locks, so jobs must never call them: they get copies.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class IntermediateRenderers;
class Material;
class Ray;
class RenderLoopContext;
class RenderTexture;
class RenderingCommandBuffer;
class Shader;
class ShadowCache;
struct ImageFilter;
struct ShaderPassContext;
class Texture;
class AABB;
struct SceneNode;
// The per-render callback a cube-map render stores in each face's culling
// output (the scene-culling range callback's form).
typedef void (*CubemapCullCallback)(const SceneNode* nodes, const AABB* bounds, int32_t* indices, int32_t& count,
                                    void* userData);
struct RenderSurfaceBase;

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

enum RenderingPath : int32_t
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
    kRenderPathDeferred = 3,
};

struct CameraCullingParameters;
struct CullingOutput;
class Camera;

// What a camera draws with: its view, projection and position (an eye's for
// stereo).
struct CameraRenderingParams
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
};

// Render flags of Camera::Render, DoRender and SetupRender.
enum CameraRenderFlags : int32_t
{
    kRenderFlagStandalone = 1,        // flares, filters, GUI layer even when disabled
    kRenderFlagSetTarget = 2,         // set-up activates target and viewport
    kRenderFlagPrepareFilters = 4,    // set-up prepares the image-filter targets
    kRenderFlagDontRestore = 8,       // standalone without saving the device state
    kRenderFlagSecondIntermediate = 0x10,
    kRenderFlagReplacement = 0x20,    // no pre/post-render messages, no GUI layer
    kRenderFlagKeepIntermediate = 0x40,
    kRenderFlagNoTargetCopy = 0x80,
};

// The device state a standalone render puts back: viewport, active render
// texture, sRGB writes, the current camera, the world, view and projection
// matrices and the two camera depth textures of the global properties.
struct CameraRenderStateBackup
{
    struct DepthTexture
    {
        int32_t textureID = -1;  // -1: not set
        int32_t dimension = 5;
    };
    CameraRenderStateBackup();
    void Save();
    void Restore();

    RectInt viewport = {};
    InstanceID activeTexture = 0;
    bool srgbWrite = false;
    InstanceID currentCamera = 0;
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    DepthTexture depthTextures[2];
};

typedef void (*CameraRenderFunction)(Camera& camera, RenderLoopContext& context, CullingOutput& output,
                                     int32_t renderFlags);
class Plane;
struct SceneCullingParameters;
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour, kClassCamera)
public:
    enum
    {
        kMaxTargetColorSurfaces = 8,
        kLayerCount = 32,
        kCameraEventCount = 23,
        // Camera events the command buffers are replayed at.
        kCameraEventBeforeDepthTexture = 0,
        kCameraEventAfterDepthTexture = 1,
        kCameraEventBeforeDepthNormalsTexture = 2,
        kCameraEventAfterDepthNormalsTexture = 3,
        kCameraEventBeforeGBuffer = 4,
        kCameraEventAfterGBuffer = 5,
        kCameraEventBeforeLighting = 6,
        kCameraEventAfterLighting = 7,
        kCameraEventBeforeFinalPass = 8,
        kCameraEventAfterFinalPass = 9,
        kCameraEventBeforeForwardOpaque = 10,
        kCameraEventAfterForwardOpaque = 11,
        kCameraEventBeforeImageEffectsOpaque = 12,
        kCameraEventAfterImageEffectsOpaque = 13,
        kCameraEventBeforeSkybox = 14,
        kCameraEventAfterSkybox = 15,
        kCameraEventBeforeForwardAlpha = 16,
        kCameraEventAfterForwardAlpha = 17,
        kCameraEventBeforeImageEffects = 18,
        kCameraEventAfterImageEffects = 19,
        kCameraEventAfterEverything = 20,
        kCameraEventBeforeReflections = 21,
        kCameraEventAfterReflections = 22,
        // The built-in target a camera answers itself: the texture rendered into now.
        kBuiltinTargetCurrent = 2,
    };

    Camera(int32_t memoryLabel, int32_t creationMode);
    ~Camera() override;

    // ---- Object model ----
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    // Repairs silently: the path into [-1, 3], near at least 0.01 in
    // perspective, far at least near + 0.01.
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Class initialisation: the "OnTransformChanged" handler, the field
    // rename, the keywords and property names. The clean-up hook is
    // registered but has nothing to undo (the render manager belongs to the
    // graphics settings class).
    static void InitializeClass();
    static void CleanupClass();

    // ---- Culling and rendering, as the render manager calls them ----
    // Culls an active, enabled camera (with occlusion data when the camera
    // asks for it) with lights and shadow casters.
    void Cull(CullingOutput& output);
    // The same for a render outside the render manager: also a disabled
    // camera, with a replacement shader and tag (null / "" for none).
    void StandaloneCull(Shader* replacementShader, const char* replacementTag, CullingOutput& output);
    // The culling entry: leaves output culled, or untouched (not culled)
    // for a camera culling already, invalid, or disabled without flag bit 0,
    // or destroyed by a script culling called (the caller checks the camera
    // is still alive before it touches it again).
    void CustomCull(const CameraCullingParameters& parameters, CullingOutput& output);
    // The view, planes, layer distances and mask of the camera.
    void CalculateCullingParameters(SceneCullingParameters& parameters) const;
    // The six planes of the world-to-clip matrix; near and far rebuilt from
    // the transform unless the world-to-camera matrix is custom and force is
    // false. farOffset: what a layer's distance adds to make its far plane.
    void CalculateFrustumPlanes(Plane* planes, const Matrix4x4f& worldToClip, float& farOffset, bool force,
                                float farPlane) const;
    void PrepareCullingParameters(SceneCullingParameters& parameters, const Plane* planes, int32_t planeCount) const;
    // One LOD record per LOD group manager for this camera.
    void PrepareLODData(CullingOutput& output) const;
    bool GetIsCulling() const { return m_IsCulling; }
    // 0 default (the projection decides), 1 perspective (distance), 2
    // orthographic (along the view axis). Not stored.
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    int32_t GetCameraKind() const { return m_CameraKind; }
    // Renders a culled output (see CameraRender.cpp for the steps); an
    // output that was not culled, or a camera that cannot render, does
    // nothing. params: null computes them from the camera.
    void Render(CullingOutput& output, int32_t renderFlags, const CameraRenderingParams* params = nullptr);
    // Target, viewport, matrices and built-in values for drawing.
    void SetupRender(const CameraRenderingParams& params, int32_t renderFlags);
    void SetupRender(int32_t renderFlags);
    CameraRenderingParams GetRenderingParams() const;
    void SetBuiltinShaderCameraValues(const CameraRenderingParams& params);
    // Runs the render loop (or function) and the post-render notifications.
    void DoRender(CullingOutput& output, CameraRenderFunction function, int32_t renderFlags);
    // Clears the render rectangle as the clear flags ask; colourOnly keeps
    // only the colour bit.
    void Clear(bool colorOnly);
    // Clear flags 1 with a skybox material: the skybox.
    void RenderSkybox();
    // The sky material (the lighting code's: the render settings'; this
    // build has no skybox component); null for none.
    Material* GetSkyboxMaterial() const;
    // Renders outside the render manager: culls, renders and puts the device
    // state and the current camera back (flag 8: no save and restore).
    void StandaloneRender(int32_t renderFlags, Shader* replacementShader, const char* replacementTag);
    void RenderFlaresAndHalos();
    void RenderGUILayer();
    // Each eye the target-eye mask names with the VR device's matrices,
    // culled once for both (single pass) or once per eye; nothing without a
    // VR device. The camera's matrices, implicit flags and viewport are put
    // back on every exit.
    void StereoRender(int32_t renderFlags);
    // The eye's view and projection installed as the camera's custom
    // matrices; the parameters with the position from the view's inverse.
    CameraRenderingParams GetStereoRenderingParams(int32_t eye);
    // Keyword indices made at class initialisation (-1 before).
    static int32_t GetHDRKeyword();
    static int32_t GetGammaColorSpaceKeyword();

    // ---- Depth textures (CameraDepthTextures.cpp) ----
    // Decides which of the two textures this frame needs (depth-texture
    // mode bit 0 depth, bit 1 depth and normals; the deferred paths and
    // screen-space shadows add or drop some), renders and publishes them.
    void UpdateDepthTextures(const CullingOutput& output);
    // Each: the texture from the temporary pool, rendered; null when none.
    RenderTexture* RenderDepthTexture(const CullingOutput& output, ShaderPassContext& context);
    RenderTexture* RenderDepthNormalsTexture(const CullingOutput& output, ShaderPassContext& context);
    // "Hidden/Camera-DepthNormalTexture", null when missing or unsupported.
    static Shader* GetDepthNormalsShader();
    // Both textures back to the pool.
    void ReleaseDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }

    // ---- Cube maps (CameraCubemap.cpp) ----
    // Renders the faces of the mask (bit i: face i, +x, -x, +y, -y, +z, -z)
    // from the camera's position with a 90-degree view each, into a
    // readable ARGB32 or RGB24 Cubemap or a cube RenderTexture; the camera
    // is left as it was (its world-to-camera implicit again). The callback
    // and user data travel in each face's culling output. False, logged,
    // for a target that cannot be rendered to.
    bool RenderToCubemap(Texture* target, uint32_t faceMask, CubemapCullCallback callback = nullptr,
                         void* userData = nullptr);

    // ---- Projection fields ----
    float GetFov() const;
    void SetFov(float degrees);
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float value);
    void SetFar(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetAspect() const;
    void SetAspect(float aspect);
    // The aspect of the pixel viewport (1 when its height is 0); implicit again.
    void ResetAspect();
    void ResetAspectIfImplicit()
    {
        if (m_ImplicitAspect)
            ResetAspect();
    }
    bool IsAspectImplicit() const { return m_ImplicitAspect; }

    // ---- Clear, masks, depth ----
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    int32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int32_t mode) { m_DepthTextureMode = mode; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    // Per layer, the distance beyond which it is culled; 0: the far plane.
    void SetLayerCullDistances(const float* distances)
    {
        for (int32_t i = 0; i < kLayerCount; ++i)
            m_LayerCullDistances[i] = distances[i];
    }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    int32_t GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    bool GetClearStencilAfterLighting() const { return m_ClearStencilAfterLighting; }

    // ---- Rectangles ----
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    // The viewport in pixels of the target, cut at the target's edges.
    Rectf GetScreenViewportRect() const;
    // The current intermediate texture's whole size while one is in use,
    // else the pixel viewport.
    Rectf GetRenderRectangle() const;

    // ---- Matrices ----
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // Back to the matrices computed from the transform and the fields.
    void ResetWorldToCameraMatrix();
    void ResetProjectionMatrix();
    bool IsProjectionImplicit() const { return m_ImplicitProjectionMatrix; }
    const Matrix4x4f& GetCullingProjectionMatrix() const;
    // The projection rebuilt with another near plane (far kept).
    void GetProjectionWithNear(float nearPlane, Matrix4x4f& out) const;
    // The camera's kind of projection with these planes, field of view and aspect.
    void GetProjectionWithPlanes(float nearPlane, float farPlane, float fov, float aspect, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Vector3f GetPosition() const;

    // ---- Space conversions ----
    // Screen: pixels of the target, origin lower-left, z the distance in
    // front of the camera. Viewport: 0-1 over the pixel viewport. A point
    // that cannot be projected gives (0, 0, 0); none of these log.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* success = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    // From the near plane through the screen point; the point's z is unused.
    // Falls back to the camera position looking down +z.
    Ray ScreenPointToRay(const Vector2f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    float GetFrustumWidthAtFar() const;
    RectInt GetScreenViewportRectInt() const;

    // What render loops bracket temporary matrices with.
    struct MatrixState
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
        Matrix4x4f cullingProjection;
        bool implicitWorldToCamera;
        bool implicitProjection;
        bool implicitCullingProjection;
    };
    void SaveMatrixState(MatrixState& state) const;
    void RestoreMatrixState(const MatrixState& state);

    // ---- Decisions ----
    bool IsValidToRender() const;
    int32_t GetRenderingPath() const;
    int32_t GetStoredRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    bool CalculateUsingHDR() const;
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetUsingHDR() const { return m_UsingHDR; }
    void SetUsingHDR(bool usingHDR) { m_UsingHDR = usingHDR; }
    bool GetIsRendering() const { return m_IsRendering; }
    // The frame is drawn into an intermediate texture: the deferred paths,
    // or after-opaque image filters unless the device's multisampled
    // targets need resolving.
    bool NeedsIntermediateTarget() const;
    // The scene goes straight into the camera's own target (and filters
    // copy it out): never for an intermediate frame or a render texture;
    // for the display when multisampling or when the clear keeps its
    // contents.
    bool SkipsIntermediateTarget(bool intermediate) const;
    // Samples of the target texture where render textures multisample
    // (forward paths), else 1.
    int32_t GetTargetAntiAliasing() const;
    // (min(far, the quality level's shadow distance), far)
    void GetShadowDistanceRange(float& nearDistance, float& farDistance) const;

    // ---- Stereo ----
    bool GetStereoEnabled() const;
    bool GetStereoSinglePass() const;
    const Matrix4x4f& GetStereoViewMatrix(int32_t eye) const;
    const Matrix4x4f& GetStereoProjectionMatrix(int32_t eye) const;
    int32_t GetTargetEye() const { return m_TargetEye; }
    void SetTargetEye(int32_t mask) { m_TargetEye = mask; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    void SetStereoMirrorMode(bool mirror) { m_StereoMirrorMode = mirror; }
    bool GetIsRenderingStereo() const { return m_IsRenderingStereo; }
    // The shadow maps of this frame by light (null without the lighting's).
    ShadowCache* GetShadowCache() const { return m_ShadowCache; }
    // Set for the duration of a stereo render.
    void SetIsRenderingStereo(bool stereo) { m_IsRenderingStereo = stereo; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }

    // ---- Targets ----
    PPtr<RenderTexture> GetTargetTexture() const { return m_TargetTexture; }
    // The texture's colour and depth surfaces, or the back buffer's for null.
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(RenderTexture* texture, int32_t count, RenderSurfaceBase* const* colorSurfaces,
                          RenderSurfaceBase* depthSurface, RenderTexture* const* owners);
    int32_t GetTargetColorSurfaceCount() const { return m_TargetColorSurfaceCount; }
    RenderSurfaceBase* GetTargetColorSurface(int32_t index) const { return m_TargetColorSurfaces[index]; }
    RenderSurfaceBase* GetTargetDepthSurface() const { return m_TargetDepthSurface; }
    RenderTexture* GetTargetBufferTexture(int32_t index) const { return m_TargetBufferTextures[index]; }
    // A render texture's surfaces are being destroyed.
    void OnRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture);
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = display; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    RenderTexture* GetBuiltinTargetTexture(int32_t type) const;

    // ---- Command buffers ----
    // The camera holds a reference on each buffer while it is attached; an
    // event outside 0-22 or a null buffer is refused with an error.
    void AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer);
    // Every attachment of the buffer at that event goes.
    void RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer);
    void RemoveAllCommandBuffers();
    const CommandBufferEventLists& GetCommandBuffers() const { return m_CommandBuffers; }
    // Replays the buffers of the event with the global pass context.
    void ExecuteCommandBuffers(int32_t event);

    // ---- Per-camera render state ----
    RenderLoopContext* GetRenderLoop() const { return m_RenderLoop; }
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    void ClearIntermediateRenderers(size_t firstIndex);
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    PPtr<Shader> GetReplacementShader() const { return m_ReplacementShader; }
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }

    // Velocity: measured at each render from the position at the last one.
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void UpdateVelocity();

    // Handler of "OnTransformChanged".
    void OnTransformChanged();

private:
    // The implicit culling projection follows the fields too, so it is
    // marked with the projection.
    void MarkProjectionDirty()
    {
        m_DirtyProjectionMatrix = true;
        m_DirtyWorldToClipMatrix = true;
        m_DirtyCullingProjectionMatrix = true;
    }
    void ComputeImplicitProjection(float nearPlane, Matrix4x4f& out) const;
    // The target's size in pixels, for the pixel viewport.
    void GetTargetSize(float& width, float& height) const;
    void CleanupAfterRender();
    void PrepareCullingOutput(const CameraCullingParameters& parameters, int32_t renderingPath,
                              CullingOutput& output) const;
    void PrepareSceneCulling(const CameraCullingParameters& parameters, CullingOutput& output);
    // The jobs, the notices and the visible records. False when a script it
    // called destroyed the camera: the caller must not touch it then.
    bool FinishCulling(CullingOutput& output);

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable Matrix4x4f m_CullingProjectionMatrix;
    mutable float m_FieldOfView;
    mutable Matrix4x4f m_StereoViewMatrices[2];
    mutable Matrix4x4f m_StereoProjectionMatrices[2];
    RenderLoopContext* m_RenderLoop;
    ShadowCache* m_ShadowCache;
    void (*m_DestroyShadowCache)(ShadowCache* cache);  // of the seam that made it
    PPtr<RenderTexture> m_TargetTexture;
    RenderSurfaceBase* m_TargetColorSurfaces[kMaxTargetColorSurfaces];
    int32_t m_TargetColorSurfaceCount;
    RenderSurfaceBase* m_TargetDepthSurface;
    RenderTexture* m_TargetBufferTextures[kMaxTargetColorSurfaces];
    RenderTexture* m_DepthTexture;
    RenderTexture* m_DepthNormalsTexture;
    RenderTexture* m_CurrentTargetTexture;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    IntermediateRenderers* m_IntermediateRenderers;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    uint32_t m_CullingMask;
    uint32_t m_EventMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_NearClip;
    float m_FarClip;
    int32_t m_RenderingPath;
    float m_LayerCullDistances[kLayerCount];
    float m_Aspect;
    int32_t m_DepthTextureMode;
    int32_t m_OpaqueSortMode;
    bool m_ClearStencilAfterLighting;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    mutable bool m_DirtyCullingProjectionMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitCullingProjectionMatrix;
    bool m_ImplicitStereoViewMatrices;
    bool m_ImplicitStereoProjectionMatrices;
    bool m_ImplicitAspect;
    bool m_ImplicitFieldOfView;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_HDR;
    bool m_UsingHDR;
    bool m_IsRendering;
    bool m_IsRenderingStereo;
    bool m_IsCulling;
    float m_StereoSeparation;
    float m_StereoConvergence;
    int32_t m_CameraKind;
    int32_t m_TransparencySortMode;
    bool m_StereoMirrorMode;
    // Command buffers replayed at the camera's events.
    CommandBufferEventLists m_CommandBuffers{kCameraEventCount};
};
