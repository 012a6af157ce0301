namespace TavixEngine
{
    // Which axes Transform.Translate and Transform.Rotate move along.
    public enum Space
    {
        World = 0,
        Self = 1
    }
}
