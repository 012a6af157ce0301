namespace TavixEngine.UI
{
    // Event data that knows the event system it belongs to, so a receiver can
    // reach the selection and the active module through it.
    public class BaseEventData : UsableEventData
    {
        readonly EventSystem m_EventSystem;

        public BaseEventData(EventSystem eventSystem)
        {
            m_EventSystem = eventSystem;
        }

        public EventSystem eventSystem
        {
            get { return m_EventSystem; }
        }

        public BaseInputModule activeModule
        {
            get { return m_EventSystem.activeModule; }
        }

        // Writing goes through the event system so that deselect and select
        // carry this data.
        public GameObject selection
        {
            get { return m_EventSystem.selectedObject; }
            set { m_EventSystem.SetSelection(value, this); }
        }
    }
}
