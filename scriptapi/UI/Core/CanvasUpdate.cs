namespace TavixEngine.UI
{
    // The phases of the once-a-frame rebuild pass, in the order they run:
    // the first three over the layout queue, the last two over the graphic
    // queue.
    public enum CanvasUpdate
    {
        Prelayout = 0,
        Layout = 1,
        PostLayout = 2,
        PreRender = 3,
        LatePreRender = 4
    }
}
