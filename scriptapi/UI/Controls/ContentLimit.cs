namespace TavixEngine.UI
{
    // What a scroll rect does when its content reaches the viewport's edge.
    public enum ContentLimit
    {
        // No limit: the content follows the pointer anywhere.
        Free = 0,
        // Pulled past the edge with growing resistance, springs back on release.
        Elastic = 1,
        // Never past the edge.
        Clamped = 2
    }
}
