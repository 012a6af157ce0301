namespace TavixEngine.UI
{
    // The data of move events: the raw move input and its direction.
    public class AxisEventData : BaseEventData
    {
        public AxisEventData(EventSystem eventSystem)
            : base(eventSystem)
        {
            moveVector = Vector2.zero;
            moveDirection = NavDirection.None;
        }

        public Vector2 moveVector { get; set; }

        public NavDirection moveDirection { get; set; }
    }
}
