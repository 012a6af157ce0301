namespace TavixEngine
{
    // Whether content may spill out of its rectangle (any value but 0 clips).
    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1,
    }
}
