namespace TavixEngine
{
    // What a line longer than the text's box does.
    public enum HorizontalWrapMode
    {
        Wrap = 0,
        Overflow = 1
    }
}
