namespace TavixEngine.UI
{
    // Layout passes for the layout roots that asked for one. Nothing lays
    // out yet, so a request has nothing to do.
    public class LayoutRebuilder
    {
        public static void MarkLayoutForRebuild(RectTransform rect)
        {
        }
    }
}
