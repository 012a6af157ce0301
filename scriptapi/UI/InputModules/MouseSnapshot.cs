using System.Collections.Generic;

namespace TavixEngine.UI
{
    public enum ButtonFrameState
    {
        Pressed = 0,
        Released = 1,
        PressedAndReleased = 2,
        NotChanged = 3
    }

    // One mouse button's change this frame and the pointer data it drives.
    public class ButtonFrameData
    {
        public ButtonFrameState state;
        public PointerEventData pointer;

        public bool WasPressed()
        {
            return state == ButtonFrameState.Pressed || state == ButtonFrameState.PressedAndReleased;
        }

        public bool WasReleased()
        {
            return state == ButtonFrameState.Released || state == ButtonFrameState.PressedAndReleased;
        }
    }

    public class TrackedButton
    {
        ButtonFrameData m_Data = new ButtonFrameData();

        public PointerButton button { get; set; }

        public ButtonFrameData data
        {
            get { return m_Data; }
            set { m_Data = value; }
        }
    }

    // The three mouse buttons of one frame, reused every frame.
    public class MouseSnapshot
    {
        readonly List<TrackedButton> m_TrackedButtons = new List<TrackedButton>();

        public bool AnyPressed()
        {
            for (int i = 0; i < m_TrackedButtons.Count; ++i)
            {
                if (m_TrackedButtons[i].data.WasPressed())
                    return true;
            }
            return false;
        }

        public bool AnyReleased()
        {
            for (int i = 0; i < m_TrackedButtons.Count; ++i)
            {
                if (m_TrackedButtons[i].data.WasReleased())
                    return true;
            }
            return false;
        }

        public TrackedButton ButtonEntry(PointerButton button)
        {
            for (int i = 0; i < m_TrackedButtons.Count; ++i)
            {
                if (m_TrackedButtons[i].button == button)
                    return m_TrackedButtons[i];
            }
            var entry = new TrackedButton { button = button, data = new ButtonFrameData() };
            m_TrackedButtons.Add(entry);
            return entry;
        }

        public void SetButton(PointerButton button, ButtonFrameState stateForMouseButton, PointerEventData data)
        {
            ButtonFrameData frame = ButtonEntry(button).data;
            frame.state = stateForMouseButton;
            frame.pointer = data;
        }
    }
}
