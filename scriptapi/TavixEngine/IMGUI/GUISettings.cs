using System;

namespace TavixEngine
{
    // A skin's text-editing settings: the cursor's colour and blink period and
    // the selection's colour (the click flags are stored data only).
    [Serializable]
    public sealed partial class GUISettings
    {
        // Data of the skin asset: no member reads them here.
#pragma warning disable 414
        [SerializeField]
        bool m_DoubleClickSelectsWord = true;
        [SerializeField]
        bool m_TripleClickSelectsLine = true;
#pragma warning restore 414
        [SerializeField]
        Color m_CursorColor = Color.white;
        [SerializeField]
        float m_CursorFlashSpeed = -1f;
        [SerializeField]
        Color m_SelectionColor = new Color(0.5f, 0.5f, 1f, 1f);

        public Color cursorColor
        {
            get { return m_CursorColor; }
        }

        // Seconds per blink period; a negative stored value is the platform's.
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0f ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
        }

        public Color selectionColor
        {
            get { return m_SelectionColor; }
        }
    }
}
