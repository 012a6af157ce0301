namespace TavixEngine
{
    // What lines below the text's box do: dropped, or drawn past it.
    public enum VerticalWrapMode
    {
        Truncate = 0,
        Overflow = 1
    }
}
