namespace TavixEngine.Experimental.Director
{
    // Shell: its values come with its own code.
    public enum PlayState
    {
    }
}
