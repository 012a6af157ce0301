/*
 * Tests whether a screen point lies on a UI rectangle, and moves points and rectangles onto a
 * canvas's pixel grid. The hit test takes the rectangle's local corners to world space, then
 * either meets them with the camera's ray or runs a flat polygon test. Both snapping functions
 * share one path: GetSnapCanvas decides whether to snap at all, ParentPixelOffset sums the
 * rounding of the ancestors' positions, and a Snapper goes to canvas space, rounds and comes back.
 * Nothing is kept between calls.
 */
#include "Runtime/UI/RectTransformUtility.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace RectTransformUtility
{
namespace
{
float PointToSegmentDistance(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float length2 = SqrMagnitude(ab);
    // Two corners coincide when the rectangle has no width or height; the division below would
    // then be by zero.
    if (length2 == 0.0f)
        return Magnitude(p - a);
    // Where p projects onto the segment, as a fraction of its length: a (0, 0), b (10, 0), p (4,
    // 3) give 40 / 100 = 0.4, and the distance is 3.
    const float t = Dot(p - a, ab) / length2;
    if (t < 0.0f)
        return Magnitude(p - a);
    if (t > 1.0f)
        return Magnitude(p - b);
    return Magnitude(p - (a + ab * t));
}

bool ContainsFlat(const Vector3f corners[4], const Vector2f& point)
{
    const Vector3f p(point.x, point.y, 0.0f);
    // Edges (c1, c0), (c2, c1), (c3, c2), (c0, c3).
    bool inside = false;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& a = corners[(i + 1) % 4];
        const Vector3f& b = corners[i];
        // An edge counts only when its ends lie on different sides of p.y, so a horizontal edge
        // never reaches the division. For a square from (0, 0) to (10, 10) and the point (4, 5),
        // only the edge at x = 10 lies to the right: one flip, so inside.
        if ((p.y < a.y) != (p.y < b.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    if (inside)
        return true;
    // The even-odd rule leaves points on some edges out: an edge counts.
    for (int i = 0; i < 4; ++i)
    {
        // The corners arrive with a world z; it is dropped because p has z 0 and any depth would
        // add to the distance.
        const Vector3f a(corners[(i + 1) % 4].x, corners[(i + 1) % 4].y, 0.0f);
        const Vector3f b(corners[i].x, corners[i].y, 0.0f);
        if (PointToSegmentDistance(p, a, b) == 0.0f)
            return true;
    }
    return false;
}

// What snapping needs of the canvas: its rect transform, the root's scale
// factor; false where points are left as they are.
bool GetSnapCanvas(Transform* element, Canvas* canvas, RectTransform*& canvasRect, float& scale)
{
    if (element == nullptr || canvas == nullptr || canvas->GetRenderMode() == kRenderModeWorld)
        return false;
    scale = canvas->GetScaleFactor();
    // The snapping code divides by the scale.
    if (scale == 0.0f)
        return false;
    GameObject* go = canvas->GetGameObjectPtr();
    canvasRect = go != nullptr ? dynamic_object_cast<RectTransform>(go->GetTransformPtr()) : nullptr;
    return canvasRect != nullptr;
}

// The sub-pixel part the ancestors' local positions add, in canvas units.
Vector3f ParentPixelOffset(const Transform& element, const Transform* canvasTransform, float scale)
{
    float x = 0.0f, y = 0.0f;
    // The element's own position is not part of the sum, nor is the canvas's; without the canvas
    // among the ancestors the walk ends at the root.
    for (const Transform* t = element.GetParent(); t != nullptr && t != canvasTransform; t = t->GetParent())
    {
        const Vector3f& v = t->GetLocalPosition();
        // With scale 2 and x 10.3, 20.6 rounds to 21 and adds 0.4 pixels, 0.2 units after the
        // division below. Using 0.4999 sends an exact half down: 10.5 becomes 10.
        x += std::floor(v.x * scale + 0.4999f) - v.x * scale;
        y += std::floor(v.y * scale + 0.4999f) - v.y * scale;
    }
    return Vector3f(x / scale, y / scale, 0.0f);
}

struct Snapper
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    Vector2f rectPosition;
    float scale;

    Vector2f Snap(const Vector3f& point) const
    {
        Vector3f q;
        toCanvas.PerspectiveMultiplyPoint3(point, q);
        // Rounds the distance from the rectangle's corner, so the grid starts there and not at 0:
        // scale 2, corner -400.5 and q.x 10.3 give 421.1, then 421, then 20.5, and 10.25 as the
        // result.
        const float x = (rectPosition.x + std::floor(scale * q.x - rectPosition.x + 0.5f)) / scale;
        const float y = (rectPosition.y + std::floor(scale * q.y - rectPosition.y + 0.5f)) / scale;
        Vector3f back;
        // Keeps q.z so that the way back starts at the depth the point had in canvas space.
        fromCanvas.PerspectiveMultiplyPoint3(Vector3f(x, y, q.z), back);
        return Vector2f(back.x, back.y);
    }
};

Snapper MakeSnapper(Transform& element, RectTransform& canvasRect, float scale)
{
    Snapper snapper;
    snapper.toCanvas = canvasRect.GetWorldToLocalMatrix() * element.GetLocalToWorldMatrix();
    snapper.fromCanvas = snapper.toCanvas;
    snapper.fromCanvas.Invert_Full();
    const Rectf& rect = canvasRect.GetRect();
    snapper.rectPosition = Vector2f(rect.x, rect.y);
    snapper.scale = scale;
    return snapper;
}
}

bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera)
{
    if (rect == nullptr)
        return false;
    const Rectf r = rect->GetRect();
    // The corners go round the outline; ContainsFlat takes neighbours as edges, and the two
    // triangles below share the diagonal from corner 0 to corner 2.
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f),
                           Vector3f(r.x + r.width, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y, 0.0f)};
    for (Vector3f& corner : corners)
        corner = rect->TransformPoint(corner);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    return ContainsFlat(corners, screenPoint);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    RectTransform* canvasRect = nullptr;
    float scale = 0.0f;
    if (!GetSnapCanvas(element, canvas, canvasRect, scale))
        return point;
    const Vector3f offset = ParentPixelOffset(*element, canvasRect, scale);
    return MakeSnapper(*element, *canvasRect, scale).Snap(Vector3f(point.x + offset.x, point.y + offset.y, 0.0f));
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rect->GetRect();
    RectTransform* canvasRect = nullptr;
    float scale = 0.0f;
    if (!GetSnapCanvas(rect, canvas, canvasRect, scale))
        return r;
    const Vector3f o = ParentPixelOffset(*rect, canvasRect, scale);
    const Snapper snapper = MakeSnapper(*rect, *canvasRect, scale);
    // Each edge is snapped through its midpoint, and only the coordinate across that edge is used
    // below.
    const Vector2f left = snapper.Snap(Vector3f(r.x + o.x, r.y + r.height * 0.5f + o.y, 0.0f));
    const Vector2f bottom = snapper.Snap(Vector3f(r.x + r.width * 0.5f + o.x, r.y + o.y, 0.0f));
    const Vector2f right = snapper.Snap(Vector3f(r.x + r.width + o.x, r.y + r.height * 0.5f + o.y, 0.0f));
    const Vector2f top = snapper.Snap(Vector3f(r.x + r.width * 0.5f + o.x, r.y + r.height + o.y, 0.0f));
    // The size follows from the snapped edges and is not rounded by itself: on a grid of whole
    // units, edges at 0.3 and 10.6 become 0 and 11, so the width is 11, although 10.3 alone would
    // round to 10.
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
}  // namespace RectTransformUtility
}  // namespace UI
