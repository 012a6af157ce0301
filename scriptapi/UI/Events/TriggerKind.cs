namespace TavixEngine.UI
{
    // The event an event-trigger entry answers. Stored in scenes with every
    // entry: never renumber. The order is the receivers' own.
    public enum TriggerKind
    {
        PointerEnter = 0,
        PointerExit = 1,
        PointerDown = 2,
        PointerUp = 3,
        PointerClick = 4,
        PotentialDrag = 5,
        BeginDrag = 6,
        Drag = 7,
        EndDrag = 8,
        Drop = 9,
        Scroll = 10,
        SelectedUpdate = 11,
        Select = 12,
        Deselect = 13,
        Move = 14,
        Submit = 15,
        Cancel = 16,
    }
}
