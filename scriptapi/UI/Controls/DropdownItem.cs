using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // One row of a drop-down's shown list, on the row's toggle. Hovering a
    // row moves the keyboard focus to it; cancelling on it closes the list.
    public class DropdownItem : MonoBehaviour, IPointerEnterReceiver, ICancelReceiver
    {
        [SerializeField]
        Text m_Text;

        [SerializeField]
        Image m_Image;

        [SerializeField]
        RectTransform m_RectTransform;

        [SerializeField]
        Toggle m_Toggle;

        public Text text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Image image
        {
            get { return m_Image; }
            set { m_Image = value; }
        }

        public RectTransform rectTransform
        {
            get { return m_RectTransform; }
            set { m_RectTransform = value; }
        }

        public Toggle toggle
        {
            get { return m_Toggle; }
            set { m_Toggle = value; }
        }

        public virtual void OnPointerEnter(PointerEventData eventData)
        {
            EventSystem system = EventSystem.currentSystem;
            if (system != null)
                system.SetSelection(gameObject);
        }

        public virtual void OnCancel(BaseEventData eventData)
        {
            Dropdown dropdown = GetComponentInParent<Dropdown>();
            if (dropdown != null)
                dropdown.Hide();
        }
    }
}
