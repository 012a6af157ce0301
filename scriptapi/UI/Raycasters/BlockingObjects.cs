namespace TavixEngine.UI
{
    // Which physics objects in front of a canvas may hide its graphics.
    public enum BlockingObjects
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3
    }
}
