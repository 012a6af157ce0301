namespace TavixEngine.UI
{
    // Which channels of a colour tween follow the interpolation; the others
    // keep the start colour's.
    internal enum ColorTweenMode
    {
        All,
        RGB,
        Alpha
    }
}
