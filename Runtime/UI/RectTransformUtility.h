#pragma once
// Screen-point tests and pixel snapping of rect transforms, for the UI
// library's raycasts and pixel-perfect layout.
//
// Main thread only.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class RectTransform;
class Transform;

namespace UI
{
class Canvas;

namespace RectTransformUtility
{
// Whether the screen point falls on the rect transform's rectangle: through
// the camera's ray when a camera is given, else by comparing the corners'
// x and y with the point (a point on an edge is inside). False without a
// rect transform.
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera);

// The point (in the element's space) snapped to the canvas's pixel grid;
// unchanged without element or canvas, on a world canvas, at scale factor
// 0, or when the canvas has no rect transform.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);

// The rect transform's rectangle with its edges snapped like points;
// (0, 0, 0, 0) without a rect transform, the rectangle unchanged where a
// point would be.
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
}  // namespace RectTransformUtility
}  // namespace UI
