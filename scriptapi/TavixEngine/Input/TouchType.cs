namespace TavixEngine
{
    // The platform's kind of a touch.
    public enum TouchType
    {
        Direct = 0,
        Indirect = 1,
        Stylus = 2,
    }
}
