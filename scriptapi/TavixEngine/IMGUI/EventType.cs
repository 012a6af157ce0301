namespace TavixEngine
{
    // GUI event types; the numbers are shared with the engine's event record.
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        PointerEvent9 = 9,
        PointerEvent10 = 10,
        Ignore = 11,
        Used = 12,
        CommandEvent13 = 13,
        CommandEvent14 = 14,
        PointerEvent15 = 15,
        PointerEvent16 = 16,
    }
}
