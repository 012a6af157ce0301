namespace TavixEngine.UI
{
    // Rectangle arithmetic of the clippers.
    public static class Clipping
    {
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
