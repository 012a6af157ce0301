// Rendering a camera into the six faces of a cube: each face is a
// standalone forward render through a 90-degree, square view into a
// temporary texture, then read back into a Cubemap's face or copied into a
// cube render texture's face. The camera's own fields are saved and put
// back, and the device state around it restored, on every exit.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
enum
{
    kTextureFormatRGB24 = 3,
    kTextureFormatARGB32 = 5,
    kDepthFormat24 = 2,
    kColorSpaceLinear = 1,
};

// The rows of each face's view rotation (x, y, z); the z row points
// against the view, as camera space looks down -z.
const float kFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
    {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Moves the camera to the origin first and turns afterwards. For face 0 at position (5, 0, 0), the
// world point (7, 0, 0) becomes (2, 0, 0) and then has z = -2: two units in front of the camera.
Matrix4x4f FaceWorldToCamera(int32_t face, const Vector3f& position)
{
    Matrix4x4f rotation;
    rotation.SetIdentity();
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            rotation.Get(row, column) = kFaceRows[face][row][column];
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
    return rotation * translation;
}

void SetCurrentCamera(Camera* camera)
{
    if (const CameraSeams& seams = Seam<CameraSeams>(); seams.setCurrentCamera != nullptr)
        seams.setCurrentCamera(camera);
}

// Ends the frame the render began, however it ends.
class FrameScope
{
public:
    // Inside a frame that is already open nothing is begun, and the destructor then leaves that
    // outer frame open.
    explicit FrameScope(GfxDevice& device) : m_Device(device), m_Began(!device.IsInsideFrame())
    {
        if (m_Began)
            device.BeginFrame();
    }
    ~FrameScope()
    {
        if (m_Began)
            m_Device.EndFrame();
    }
    // A copy would end the same frame twice.
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Began;
};
}

// Bit n of faceMask selects face n: a mask of 5 renders faces 0 and 2. Each false return comes
// before the camera's fields are changed, so only the path that runs the face loop has them to put
// back.
bool Camera::RenderToCubemap(Texture* target, uint32_t faceMask, CubemapCullCallback callback, void* userData)
{
    // 1-2.
    Cubemap* cubemap = dynamic_object_cast<Cubemap>(target);
    // Past the check below exactly one of cubemap and cubeTexture is set, so later code tests just
    // one of them.
    RenderTexture* cubeTexture = cubemap == nullptr ? dynamic_object_cast<RenderTexture>(target) : nullptr;
    if (cubemap == nullptr && cubeTexture == nullptr)
    {
        LogMessage("A valid Cubemap texture or render texture must be provided", 0, "", __LINE__, kLogError,
                   GetInstanceID());
        return false;
    }
    int32_t format = 0;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            LogMessage("Unable to render to cubemap, make sure it's marked as'Readable'", 0, "", __LINE__, kLogError,
                       0);
            return false;
        }
        const int32_t textureFormat = cubemap->GetTextureFormat();
        if (textureFormat != kTextureFormatARGB32 && textureFormat != kTextureFormatRGB24)
        {
            LogMessage("Unsupported cubemap format - needs to be ARGB32 or RGB24", 0, "", __LINE__, kLogError, 0);
            return false;
        }
    }
    else
    {
        if (cubeTexture->GetDimension() != kTextureDimensionCube)
        {
            LogMessage("Render texture must be a cubemap", 0, "", __LINE__, kLogError, 0);
            return false;
        }
        format = cubeTexture->GetColorFormat();
    }

    // 3-4.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!IsGfxDevice() || !caps.hasRenderTextures || !caps.hasCameraRenderTextures)
        return false;
    GfxDevice& device = GetGfxDevice();
    // Opened before the state check; the early returns below rely on its destructor to end the
    // frame.
    FrameScope frame(device);
    if (!device.IsValidState())
        return false;

    // 5-6.
    FlushPendingRendererUpdates();
    // The width serves for both dimensions, as the faces are square.
    const int32_t size = target->GetDataWidth();
    const int32_t samples = cubeTexture != nullptr ? cubeTexture->GetAntiAliasing() : 1;
    // Without a pool temporary stays null and takes the error return, so the release at the end
    // can use pool without a check of its own.
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* temporary = pool != nullptr ? pool->GetTempBuffer(size, size, kDepthFormat24, format, 0,
                                                                     kTempBufferReadWriteDefault, samples)
                                               : nullptr;
    if (temporary == nullptr)
    {
        LogMessage("Error while rendering to cubemap - failed to get temporary render texture", 0, "", __LINE__,
                   kLogError, 0);
        return false;
    }

    // 7-8.
    CameraRenderStateBackup backup;
    // Saved before the current camera and the active render texture are changed for the first
    // time.
    backup.Save();
    SetCurrentCamera(this);
    const int32_t savedPath = m_RenderingPath;
    const float savedFov = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const bool savedImplicitFov = m_ImplicitFieldOfView;
    const PPtr<RenderTexture> savedTarget = m_TargetTexture;
    // At 90 degrees and aspect 1 the view is as wide and as high as twice its depth, so the six
    // views meet exactly at the cube's edges.
    m_FieldOfView = 90.0f;
    m_TargetTexture = temporary;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    m_ImplicitFieldOfView = false;
    // The fields above are written directly, so the matrices cached from them have to be marked
    // stale by hand.
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    m_DirtyCullingProjectionMatrix = true;
    // The deferred paths cannot draw into a face: forward instead.
    if (GetRenderingPath() > kRenderPathForward)
        m_RenderingPath = kRenderPathForward;

    // 9-10.
    const Vector3f position = GetPosition();
    // Next to a plain view along +z with rows (1, 0, 0), (0, 1, 0), (0, 0, -1), face 4 turns y
    // over. That mirrors the image and reverses the winding of its triangles, so the mode stays on
    // for the whole loop.
    device.SetUserBackfaceMode(true);
    for (int32_t face = 0; face < 6; ++face)
    {
        if ((faceMask & (1u << face)) == 0)
            continue;
        // Repeated for each face, because the copy into a cube render texture leaves that texture
        // active.
        RenderTexture::SetActive(temporary, 0, -1, 0);
        // The face's matrix replaces the one derived from the transform and counts as up to date;
        // only the world-to-clip product must be rebuilt. With the implicit flag off,
        // CalculateFrustumPlanes also takes its near and far planes from this matrix.
        m_WorldToCameraMatrix = FaceWorldToCamera(face, position);
        m_ImplicitWorldToCameraMatrix = false;
        m_DirtyWorldToCameraMatrix = false;
        m_DirtyWorldToClipMatrix = true;

        // A new output for each face, since what is visible depends on the face's view.
        CullingOutput output;
        // A null shader makes CustomCull fall back to the camera's own replacement shader, and the
        // standalone variant also culls for a camera that is inactive or disabled.
        StandaloneCull(nullptr, "", output);
        // Stored for whoever reads the output; culling itself leaves them.
        output.customCullCallback = callback;
        output.customCullUserData = userData;
        Render(output, kRenderFlagStandalone | kRenderFlagSetTarget);

        if (cubemap != nullptr)
        {
            // Read back before the next face, which draws into the same temporary texture.
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
        }
        else
        {
            RenderTexture::SetActive(cubeTexture, 0, face, 0);
            device.KeepTargetContents();
            // The blit binds the face itself: on the OpenGL ES targets a
            // face only made active, never bound yet, took no quad.
            Graphics::Blit(temporary, cubeTexture, GetBlitCopyMaterial(), -1, true, face, Vector2f(1.0f, 1.0f),
                           Vector2f(0.0f, 0.0f));
        }
        // Jobs may still use output, which is destroyed at the end of this pass of the loop.
        CullingOutputSyncJobs(output);
    }

    // 11-12.
    m_RenderingPath = savedPath;
    m_FieldOfView = savedFov;
    m_Aspect = savedAspect;
    m_ImplicitFieldOfView = savedImplicitFov;
    m_ImplicitAspect = savedImplicitAspect;
    m_TargetTexture = savedTarget;
    m_CurrentTargetTexture = savedTarget;
    // Implicit and dirty again, so that the next use derives the view from the transform and the
    // last face's matrix is dropped.
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    m_DirtyCullingProjectionMatrix = true;
    backup.Restore();
    device.SetUserBackfaceMode(false);
    // Released only after the camera has stopped targeting it and the saved state is back.
    pool->ReleaseTempBuffer(temporary);

    // 13.
    if (cubemap != nullptr)
    {
        // Once after all faces rather than for each; a cube render texture needs neither call, as
        // the blits wrote its faces on the device.
        cubemap->SetStoredColorSpace(kColorSpaceLinear);
        cubemap->Apply(false, false);
    }
    return true;
}
