using System.Collections.Generic;

namespace TavixEngine.UI
{
    // Rectangle arithmetic of the clippers.
    public static class Clipping
    {
        // The intersection of the masks' canvas rectangles; valid only when
        // it has an area (masks that only touch leave none).
        public static Rect FindCullAndClipWorldRect(List<RectMask2D> rectMaskParents, out bool validRect)
        {
            if (rectMaskParents.Count == 0)
            {
                validRect = false;
                return new Rect();
            }

            // The first rectangle is also intersected with itself (which
            // rounds it as every other intersection does), but worked out once.
            Rect first = rectMaskParents[0].canvasRect;
            Rect current = RectIntersect(first, first);
            for (int i = 1; i < rectMaskParents.Count; ++i)
                current = RectIntersect(current, rectMaskParents[i].canvasRect);

            if (current.width <= 0 || current.height <= 0)
            {
                validRect = false;
                return new Rect();
            }

            validRect = true;
            return new Rect(current.x, current.y, current.x + current.width - current.x,
                            current.y + current.height - current.y);
        }

        // The overlap of a and b; rectangles that only touch give a zero
        // width or height, disjoint ones (0, 0, 0, 0).
        public static Rect RectIntersect(Rect a, Rect b)
        {
            float xMin = Mathf.Max(a.x, b.x);
            float xMax = Mathf.Min(a.x + a.width, b.x + b.width);
            float yMin = Mathf.Max(a.y, b.y);
            float yMax = Mathf.Min(a.y + a.height, b.y + b.height);
            if (xMax >= xMin && yMax >= yMin)
                return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
            return new Rect(0f, 0f, 0f, 0f);
        }
    }
}
