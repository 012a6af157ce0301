namespace TavixEngine.UI
{
    // How a toggle's check mark follows its state: at once, or faded over a
    // tenth of a second.
    public enum ToggleEffect
    {
        None = 0,
        Fade = 1
    }
}
