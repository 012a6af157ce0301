namespace TavixEngine.Events
{
    // What the target method of a serialized call receives.
    public enum SerializedCallMode
    {
        FromEvent = 0,  // the event's own arguments
        Void = 1,  // nothing
        Object = 2,  // the stored engine object
        Int = 3,
        Float = 4,
        String = 5,
        Bool = 6,
    }
}
