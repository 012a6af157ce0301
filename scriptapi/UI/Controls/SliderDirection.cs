namespace TavixEngine.UI
{
    // Which way a slider's value grows. The first two run along x, the
    // others along y; RightToLeft and TopToBottom are reversed.
    public enum SliderDirection
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3
    }
}
