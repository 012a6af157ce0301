namespace TavixEngine.UI
{
    // An element that reports how large it wants to be. A negative size
    // means the element does not set that value, so the merged query skips it.
    // Horizontal inputs are asked for after every child has computed its own;
    // vertical ones after every horizontal size has been set.
    public interface ILayoutElement
    {
        void CalculateLayoutInputHorizontal();
        void CalculateLayoutInputVertical();

        float minWidth { get; }
        float preferredWidth { get; }
        float flexibleWidth { get; }
        float minHeight { get; }
        float preferredHeight { get; }
        float flexibleHeight { get; }

        // The element whose answer wins when several on one object answer.
        int layoutPriority { get; }
    }
}
