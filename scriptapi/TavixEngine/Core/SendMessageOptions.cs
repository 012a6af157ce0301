namespace TavixEngine
{
    // Shell: its values come with its own code.
    public enum SendMessageOptions
    {
    }
}
