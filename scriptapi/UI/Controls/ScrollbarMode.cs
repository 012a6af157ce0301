namespace TavixEngine.UI
{
    // When a scroll rect shows its scrollbars.
    public enum ScrollbarMode
    {
        // The scroll rect never hides the bar.
        Always = 0,
        // The bar's game object is switched off while its axis has nothing to scroll.
        AutoHide = 1,
        // As AutoHide, and the viewport and the other bar take the freed space.
        AutoHideAndExpand = 2
    }
}
