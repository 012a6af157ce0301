namespace TavixEngine
{
    // Shell: which rect-transform properties a layout component drives. The
    // player records none of them (DrivenRectTransformTracker), so no value
    // is read here.
    [System.Flags]
    public enum DrivenTransformProperties
    {
        None = 0
    }
}
