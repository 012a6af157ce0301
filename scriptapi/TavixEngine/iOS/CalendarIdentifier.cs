namespace TavixEngine.iOS
{
    // Shell: its values come with its own code.
    public enum CalendarIdentifier
    {
    }
}
