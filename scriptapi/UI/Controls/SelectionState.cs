namespace TavixEngine.UI
{
    // A control's look. Disabled is never derived from the pointer and the
    // selection: it is shown on top while the control cannot be used.
    public enum SelectionState
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3
    }
}
