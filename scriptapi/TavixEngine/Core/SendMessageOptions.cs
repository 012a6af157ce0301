namespace TavixEngine
{
    // Whether a message by name must reach at least one method.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    }
}
