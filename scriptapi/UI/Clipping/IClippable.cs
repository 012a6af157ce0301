namespace TavixEngine.UI
{
    // An element that a rectangular clipper above it can clip and cull.
    public interface IClippable
    {
        // Finds the clipper that clips it again (a clipper above came, went
        // or moved in the hierarchy).
        void RecalculateClipping();

        RectTransform rectTransform { get; }

        // Culls the element when it lies wholly outside the clip rectangle
        // (or there is no valid one).
        void Cull(Rect clipRect, bool validRect);

        // Clips the element's drawing to the rectangle (canvas space), or
        // stops clipping when the rectangle is not valid.
        void SetClipRect(Rect clipRect, bool validRect);
    }
}
