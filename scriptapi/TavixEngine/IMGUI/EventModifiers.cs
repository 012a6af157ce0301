namespace TavixEngine
{
    // Modifier bits of a GUI event; the engine names only shift (bit 0). The
    // other bits pass through as numbers.
    public enum EventModifiers
    {
        None = 0,
        Shift = 1,
    }
}
