/*
 * Converts points between world space, screen pixels, the 0 to 1 viewport range and camera space,
 * and turns a pixel into a ray. CameraProject and CameraUnProject do the arithmetic from matrices
 * alone; the Camera methods feed them the camera's current matrices and its whole-pixel viewport.
 * In screen points z is the depth in front of the camera in world units, so a projected point can
 * be handed back for unprojection as it is. The conversions keep no state of their own.
 */
#include "Runtime/Camera/CameraConversions.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include <cmath>

namespace
{
constexpr float kProjectionEpsilon = 1e-7f;

Vector3f Normalized(const Vector3f& v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f::zero;
}


Matrix4x4f ClipToWorld(const Camera& camera)
{
    Matrix4x4f result;
    InvertMatrix4x4Full(camera.GetWorldToClipMatrix(), result);
    return result;
}
}

bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& viewport, Vector3f& out)
{
    // The division by clip.w maps the view to -1..1, which is then scaled to pixels: with x 0,
    // width 800 and clip.x / clip.w = 0.5 the result is 1.5 * 800 * 0.5 = 600. A point behind the
    // camera still succeeds and shows by a negative out.z. The point is read again after out.x and
    // out.y are written, so out must not be the same vector.
    Vector4f clip = worldToClip.MultiplyVector4(Vector4f(point.x, point.y, point.z, 1.0f));
    if (std::fabs(clip.w) <= kProjectionEpsilon)
    {
        out = Vector3f::zero;
        return false;
    }
    out.x = static_cast<float>(viewport.x) + (clip.x / clip.w + 1.0f) * static_cast<float>(viewport.width) * 0.5f;
    out.y = static_cast<float>(viewport.y) + (clip.y / clip.w + 1.0f) * static_cast<float>(viewport.height) * 0.5f;
    // The third axis of cameraToWorld points backwards: depth in front is its negation.
    out.z = -Dot(point - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ());
    return true;
}

bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& viewport, Vector3f& out)
{
    // Cleared first so that each failing return leaves zero; point is read afterwards and must
    // therefore not be the same vector as out.
    out = Vector3f::zero;
    if (viewport.width == 0 || viewport.height == 0)
        return false;
    float nx = (point.x - static_cast<float>(viewport.x)) * 2.0f / static_cast<float>(viewport.width) - 1.0f;
    float ny = (point.y - static_cast<float>(viewport.y)) * 2.0f / static_cast<float>(viewport.height) - 1.0f;
    // The clip depth 0.95 only picks some point on the pixel's line of sight; the wanted depth is
    // applied further down.
    Vector4f q = clipToWorld.MultiplyVector4(Vector4f(nx, ny, 0.95f, 1.0f));
    if (std::fabs(q.w) <= kProjectionEpsilon)
        return false;
    Vector3f onPlane(q.x / q.w, q.y / q.w, q.z / q.w);
    Vector3f position = cameraToWorld.GetPosition();
    Vector3f back = cameraToWorld.GetAxisZ();
    Vector3f offset = onPlane - position;
    float depth = -Dot(offset, back);
    if (std::fabs(depth) < 1e-6f)
        return false;
    // A last row of exactly (0, 0, 0, 1) means w stays 1 for every input, so the lines of sight
    // are parallel. The point then slides along the view axis: from depth 10 to point.z 4 it moves
    // 6 units back. Otherwise the offset from the camera is scaled by point.z / depth.
    bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                        clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    if (orthographic)
        out = onPlane + back * (depth - point.z);
    else
        out = position + offset * (point.z / depth);
    return true;
}

void SetupFullScreenPixelMatrix()
{
    GfxDevice& device = GetGfxDevice();
    ScreenManager& screen = GetScreenManager();
    RectInt full(0, 0, screen.GetWidth(), screen.GetHeight());
    device.SetViewport(full);
    LoadPixelMatrix(Rectf(0.0f, 0.0f, static_cast<float>(full.width), static_cast<float>(full.height)), device, true,
                    false);
}

RectInt Camera::GetScreenViewportRectInt() const
{
    return RectfToRectInt(GetScreenViewportRect());
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* success) const
{
    Vector3f result;
    bool projected = CameraProject(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(),
                                   GetScreenViewportRectInt(), result);
    if (success != nullptr)
        *success = projected;
    return result;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    Vector3f result;
    // The result flag can be ignored, since a failed unprojection has already set the result to
    // zero.
    CameraUnProject(point, GetCameraToWorldMatrix(), ClipToWorld(*this), GetScreenViewportRectInt(), result);
    return result;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    Rectf viewport = GetScreenViewportRect();
    // Needs a viewport whose width and height are not zero.
    return Vector3f((point.x - viewport.x) / viewport.width, (point.y - viewport.y) / viewport.height, point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    Rectf viewport = GetScreenViewportRect();
    return ScreenToWorldPoint(
        Vector3f(viewport.x + point.x * viewport.width, viewport.y + point.y * viewport.height, point.z));
}

Ray Camera::ScreenPointToRay(const Vector2f& point) const
{
    Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Matrix4x4f clipToWorld = ClipToWorld(*this);
    RectInt viewport = GetScreenViewportRectInt();
    // Returned when the pixel cannot be unprojected: from the camera's position along world +z.
    Ray fallback(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    Vector3f nearPoint;
    if (!CameraUnProject(Vector3f(point.x, point.y, GetNear()), cameraToWorld, clipToWorld, viewport, nearPoint))
        return fallback;
    if (GetOrthographic())
    {
        // Orthographic rays are all parallel, so the direction is the negated back axis and only
        // the origin depends on the pixel.
        Vector3f back = cameraToWorld.GetAxisZ();
        return Ray(nearPoint, Normalized(Vector3f(-back.x, -back.y, -back.z)));
    }
    // The same pixel 1000 units deeper gives a second point on its line of sight; the difference
    // is the direction.
    Vector3f farPoint;
    if (!CameraUnProject(Vector3f(point.x, point.y, GetNear() + 1000.0f), cameraToWorld, clipToWorld, viewport,
                         farPoint))
        return fallback;
    return Ray(nearPoint, Normalized(farPoint - nearPoint));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f clipToCamera;
    InvertMatrix4x4Full(GetProjectionMatrix(), clipToCamera);
    float nz = 2.0f * (point.z - GetNear()) / GetFar() - 1.0f;
    Vector4f q = clipToCamera.MultiplyVector4(Vector4f(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, nz, 1.0f));
    if (std::fabs(q.w) > kProjectionEpsilon)
        return Vector3f(q.x / q.w, q.y / q.w, point.z);
    return Vector3f(0.0f, 0.0f, point.z);
}

float Camera::GetFrustumWidthAtFar() const
{
    RectInt viewport = GetScreenViewportRectInt();
    float far = GetFar();
    // Measures between the two corners on the viewport's y edge at far depth. With an empty
    // viewport both unprojections give zero, and so does the width.
    Vector3f left = ScreenToWorldPoint(Vector3f(static_cast<float>(viewport.x), static_cast<float>(viewport.y), far));
    Vector3f right = ScreenToWorldPoint(
        Vector3f(static_cast<float>(viewport.x + viewport.width), static_cast<float>(viewport.y), far));
    Vector3f d = right - left;
    return std::sqrt(Dot(d, d));
}
