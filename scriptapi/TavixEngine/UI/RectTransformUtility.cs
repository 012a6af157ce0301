using System;

namespace TavixEngine
{
    // Screen-to-rectangle conversions and layout flips for UI input and
    // layout code. The containment test and pixel snapping are native.
    public static partial class RectTransformUtility
    {
        // Scratch corners; nothing here uses them yet.
#pragma warning disable 414
        static Vector3[] s_Corners = new Vector3[4];
#pragma warning restore 414

        // Without a camera (an overlay canvas) the screen is the canvas's
        // plane: the ray starts in front of it and looks along +z.
        const float kNoCameraRayZ = -100f;

        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint, Camera cam)
        {
            return INTERNAL_CALL_RectangleContainsScreenPoint(rect, ref screenPoint, cam);
        }

        public static Vector2 PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas)
        {
            Vector2 value = default(Vector2);
            INTERNAL_CALL_PixelAdjustPoint(ref point, elementTransform, canvas, out value);
            return value;
        }

        public static Rect PixelAdjustRect(RectTransform rectTransform, Canvas canvas)
        {
            Rect value = default(Rect);
            INTERNAL_CALL_PixelAdjustRect(rectTransform, canvas, out value);
            return value;
        }

        public static Ray ScreenPointToRay(Camera cam, Vector2 screenPos)
        {
            if (cam != null)
                return cam.ScreenPointToRay(new Vector3(screenPos.x, screenPos.y, 0f));
            return new Ray(new Vector3(screenPos.x, screenPos.y, kNoCameraRayZ), new Vector3(0f, 0f, 1f));
        }

        // Where the screen point's ray meets the rectangle's plane.
        public static bool ScreenPointToWorldPointInRectangle(RectTransform rect, Vector2 screenPoint, Camera cam,
                                                              out Vector3 worldPoint)
        {
            worldPoint = Vector3.zero;
            Ray ray = ScreenPointToRay(cam, screenPoint);
            Plane plane = new Plane(rect.rotation * new Vector3(0f, 0f, -1f), rect.position);
            float enter;
            if (!plane.Raycast(ray, out enter))
                return false;
            worldPoint = ray.GetPoint(enter);
            return true;
        }

        // The same point in the rectangle's own space (x and y).
        public static bool ScreenPointToLocalPointInRectangle(RectTransform rect, Vector2 screenPoint, Camera cam,
                                                              out Vector2 localPoint)
        {
            localPoint = Vector2.zero;
            Vector3 worldPoint;
            if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, out worldPoint))
                return false;
            Vector3 local = rect.InverseTransformPoint(worldPoint);
            localPoint = new Vector2(local.x, local.y);
            return true;
        }

        // Mirrors the layout along the axis (0 x, 1 y): the pivot always, the
        // position and anchors unless keepPositioning. Children flip first,
        // always with their positions.
        public static void FlipLayoutOnAxis(RectTransform rect, int axis, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
            {
                for (int i = 0; i < rect.childCount; i++)
                {
                    RectTransform child = rect.GetChild(i) as RectTransform;
                    if (child != null)
                        FlipLayoutOnAxis(child, axis, false, true);
                }
            }

            Vector2 pivot = rect.pivot;
            pivot[axis] = 1f - pivot[axis];
            rect.pivot = pivot;
            if (keepPositioning)
                return;

            Vector2 anchoredPosition = rect.anchoredPosition;
            anchoredPosition[axis] = -anchoredPosition[axis];
            rect.anchoredPosition = anchoredPosition;

            Vector2 anchorMin = rect.anchorMin;
            Vector2 anchorMax = rect.anchorMax;
            float oldMin = anchorMin[axis];
            anchorMin[axis] = 1f - anchorMax[axis];
            anchorMax[axis] = 1f - oldMin;
            rect.anchorMin = anchorMin;
            rect.anchorMax = anchorMax;
        }

        // Swaps the layout's x and y: pivot and size always, the position and
        // anchors unless keepPositioning. Children swap first, always with
        // their positions.
        public static void FlipLayoutAxes(RectTransform rect, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
            {
                for (int i = 0; i < rect.childCount; i++)
                {
                    RectTransform child = rect.GetChild(i) as RectTransform;
                    if (child != null)
                        FlipLayoutAxes(child, false, true);
                }
            }

            rect.pivot = GetTransposed(rect.pivot);
            rect.sizeDelta = GetTransposed(rect.sizeDelta);
            if (keepPositioning)
                return;
            rect.anchoredPosition = GetTransposed(rect.anchoredPosition);
            rect.anchorMin = GetTransposed(rect.anchorMin);
            rect.anchorMax = GetTransposed(rect.anchorMax);
        }

        static Vector2 GetTransposed(Vector2 input)
        {
            return new Vector2(input.y, input.x);
        }
    }
}
