namespace TavixEngine.UI
{
    // How move events leave a selectable. Bit 0 searches left and right, bit 1
    // up and down, so Automatic is both; Explicit follows the stored targets.
    public enum NavigationMode
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3,
        Explicit = 4
    }
}
