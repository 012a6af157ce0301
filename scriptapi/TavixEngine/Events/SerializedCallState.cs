namespace TavixEngine.Events
{
    // Whether a serialized call is built and called.
    public enum SerializedCallState
    {
        Off = 0,
        Always = 1,
        RuntimeOnly = 2,  // what a new call starts with; called like Always
    }
}
