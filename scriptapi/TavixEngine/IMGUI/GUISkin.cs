using System;

namespace TavixEngine
{
    // The styles of the immediate-mode GUI with the font they fall back on.
    // One skin is current at a time.
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField]
        Font m_Font;

        internal delegate void SkinChangedDelegate();

        // Told whenever a skin is made current.
        internal static SkinChangedDelegate m_SkinChanged;

        internal static GUISkin current;

        public Font font
        {
            get { return m_Font; }
            set { m_Font = value; }
        }

        internal void MakeCurrent()
        {
            current = this;
            GUIStyle.SetDefaultFont(font);
            if (m_SkinChanged != null)
                m_SkinChanged();
        }
    }
}
