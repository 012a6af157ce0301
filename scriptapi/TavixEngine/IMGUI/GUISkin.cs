using System;
using System.Collections;
using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine
{
    // The styles of the immediate-mode GUI with the font they fall back on:
    // twenty built-in styles (slot 1 the button's, slot 6 the window's, each
    // named after its slot), custom styles found by their own names (case
    // ignored), and the text-editing settings. One skin is current at a time.
    public sealed class GUISkin : ScriptableObject, IEnumerable
    {
        [SerializeField]
        Font m_Font;
        [SerializeField]
        GUIStyle m_Box;
        [SerializeField]
        GUIStyle m_Button;
        [SerializeField]
        GUIStyle m_Toggle;
        [SerializeField]
        GUIStyle m_Label;
        [SerializeField]
        GUIStyle m_TextField;
        [SerializeField]
        GUIStyle m_TextArea;
        [SerializeField]
        GUIStyle m_Window;
        [SerializeField]
        GUIStyle m_HorizontalSlider;
        [SerializeField]
        GUIStyle m_HorizontalSliderThumb;
        [SerializeField]
        GUIStyle m_VerticalSlider;
        [SerializeField]
        GUIStyle m_VerticalSliderThumb;
        [SerializeField]
        GUIStyle m_HorizontalScrollbar;
        [SerializeField]
        GUIStyle m_HorizontalScrollbarThumb;
        [SerializeField]
        GUIStyle m_HorizontalScrollbarLeftButton;
        [SerializeField]
        GUIStyle m_HorizontalScrollbarRightButton;
        [SerializeField]
        GUIStyle m_VerticalScrollbar;
        [SerializeField]
        GUIStyle m_VerticalScrollbarThumb;
        [SerializeField]
        GUIStyle m_VerticalScrollbarUpButton;
        [SerializeField]
        GUIStyle m_VerticalScrollbarDownButton;
        [SerializeField]
        GUIStyle m_ScrollView;
        [SerializeField]
        [FormerlySerializedAs("customStyles")]
        GUIStyle[] m_CustomStyles = new GUIStyle[1];
        [SerializeField]
        GUISettings m_Settings = new GUISettings();

        // The slots' names, in slot order: the keys of the built-in styles.
        internal static readonly string[] kSlotNames = { "Box", "Button", "Toggle", "Label", "TextField", "TextArea", "Window", "HorizontalSlider", "HorizontalSliderThumb", "VerticalSlider", "VerticalSliderThumb", "HorizontalScrollbar", "HorizontalScrollbarThumb", "HorizontalScrollbarLeftButton", "HorizontalScrollbarRightButton", "VerticalScrollbar", "VerticalScrollbarThumb", "VerticalScrollbarUpButton", "VerticalScrollbarDownButton", "ScrollView" };

        Dictionary<string, GUIStyle> m_Styles;

        internal delegate void SkinChangedDelegate();

        // Told whenever a skin is made current.
        internal static SkinChangedDelegate m_SkinChanged;

        internal static GUISkin current;

        static GUIStyle s_Error;

        void OnEnable()
        {
            Apply();
        }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                if (current == this)
                    GUIStyle.SetDefaultFont(m_Font);
                Apply();
            }
        }

        public GUIStyle box { get { return m_Box; } set { m_Box = value; Apply(); } }
        public GUIStyle button { get { return m_Button; } set { m_Button = value; Apply(); } }
        public GUIStyle toggle { get { return m_Toggle; } set { m_Toggle = value; Apply(); } }
        public GUIStyle label { get { return m_Label; } set { m_Label = value; Apply(); } }
        public GUIStyle textField { get { return m_TextField; } set { m_TextField = value; Apply(); } }
        public GUIStyle textArea { get { return m_TextArea; } set { m_TextArea = value; Apply(); } }
        public GUIStyle window { get { return m_Window; } set { m_Window = value; Apply(); } }
        public GUIStyle horizontalSlider { get { return m_HorizontalSlider; } set { m_HorizontalSlider = value; Apply(); } }
        public GUIStyle horizontalSliderThumb { get { return m_HorizontalSliderThumb; } set { m_HorizontalSliderThumb = value; Apply(); } }
        public GUIStyle verticalSlider { get { return m_VerticalSlider; } set { m_VerticalSlider = value; Apply(); } }
        public GUIStyle verticalSliderThumb { get { return m_VerticalSliderThumb; } set { m_VerticalSliderThumb = value; Apply(); } }
        public GUIStyle horizontalScrollbar { get { return m_HorizontalScrollbar; } set { m_HorizontalScrollbar = value; Apply(); } }
        public GUIStyle horizontalScrollbarThumb { get { return m_HorizontalScrollbarThumb; } set { m_HorizontalScrollbarThumb = value; Apply(); } }
        public GUIStyle horizontalScrollbarLeftButton { get { return m_HorizontalScrollbarLeftButton; } set { m_HorizontalScrollbarLeftButton = value; Apply(); } }
        public GUIStyle horizontalScrollbarRightButton { get { return m_HorizontalScrollbarRightButton; } set { m_HorizontalScrollbarRightButton = value; Apply(); } }
        public GUIStyle verticalScrollbar { get { return m_VerticalScrollbar; } set { m_VerticalScrollbar = value; Apply(); } }
        public GUIStyle verticalScrollbarThumb { get { return m_VerticalScrollbarThumb; } set { m_VerticalScrollbarThumb = value; Apply(); } }
        public GUIStyle verticalScrollbarUpButton { get { return m_VerticalScrollbarUpButton; } set { m_VerticalScrollbarUpButton = value; Apply(); } }
        public GUIStyle verticalScrollbarDownButton { get { return m_VerticalScrollbarDownButton; } set { m_VerticalScrollbarDownButton = value; Apply(); } }
        public GUIStyle scrollView { get { return m_ScrollView; } set { m_ScrollView = value; Apply(); } }

        public GUIStyle[] customStyles
        {
            get { return m_CustomStyles; }
            set
            {
                m_CustomStyles = value;
                Apply();
            }
        }

        public GUISettings settings
        {
            get { return m_Settings; }
        }

        // The style shown for names no skin has: red text, stretching vertically.
        internal static GUIStyle error
        {
            get
            {
                if (s_Error == null)
                    s_Error = new GUIStyle();
                return s_Error;
            }
        }

        GUIStyle GetSlot(int slot)
        {
            switch (slot)
            {
                case 0: return m_Box;
                case 1: return m_Button;
                case 2: return m_Toggle;
                case 3: return m_Label;
                case 4: return m_TextField;
                case 5: return m_TextArea;
                case 6: return m_Window;
                case 7: return m_HorizontalSlider;
                case 8: return m_HorizontalSliderThumb;
                case 9: return m_VerticalSlider;
                case 10: return m_VerticalSliderThumb;
                case 11: return m_HorizontalScrollbar;
                case 12: return m_HorizontalScrollbarThumb;
                case 13: return m_HorizontalScrollbarLeftButton;
                case 14: return m_HorizontalScrollbarRightButton;
                case 15: return m_VerticalScrollbar;
                case 16: return m_VerticalScrollbarThumb;
                case 17: return m_VerticalScrollbarUpButton;
                case 18: return m_VerticalScrollbarDownButton;
                case 19: return m_ScrollView;
                default: return null;
            }
        }

        void SetSlot(int slot, GUIStyle style)
        {
            switch (slot)
            {
                case 0: m_Box = style; break;
                case 1: m_Button = style; break;
                case 2: m_Toggle = style; break;
                case 3: m_Label = style; break;
                case 4: m_TextField = style; break;
                case 5: m_TextArea = style; break;
                case 6: m_Window = style; break;
                case 7: m_HorizontalSlider = style; break;
                case 8: m_HorizontalSliderThumb = style; break;
                case 9: m_VerticalSlider = style; break;
                case 10: m_VerticalSliderThumb = style; break;
                case 11: m_HorizontalScrollbar = style; break;
                case 12: m_HorizontalScrollbarThumb = style; break;
                case 13: m_HorizontalScrollbarLeftButton = style; break;
                case 14: m_HorizontalScrollbarRightButton = style; break;
                case 15: m_VerticalScrollbar = style; break;
                case 16: m_VerticalScrollbarThumb = style; break;
                case 17: m_VerticalScrollbarUpButton = style; break;
                case 18: m_VerticalScrollbarDownButton = style; break;
                case 19: m_ScrollView = style; break;
            }
        }

        internal void Apply()
        {
            if (m_CustomStyles == null)
                Debug.Log(ScriptApiTexts.SkinWithoutCustomStyles);
            BuildStyleCache();
        }

        void BuildStyleCache()
        {
            for (int slot = 0; slot < kSlotNames.Length; ++slot)
                if (GetSlot(slot) == null)
                    SetSlot(slot, new GUIStyle());
            m_Styles = new Dictionary<string, GUIStyle>(GUIStyleNameComparer.instance);
            for (int slot = 0; slot < kSlotNames.Length; ++slot)
            {
                GUIStyle style = GetSlot(slot);
                m_Styles[kSlotNames[slot]] = style;
                style.name = kSlotNames[slot];
            }
            if (m_CustomStyles != null)
            {
                // A later style of a name already taken replaces the earlier one.
                for (int i = 0; i < m_CustomStyles.Length; ++i)
                {
                    GUIStyle style = m_CustomStyles[i];
                    if (style != null)
                        m_Styles[style.name] = style;
                }
            }
            error.stretchHeight = true;
            error.normal.textColor = Color.red;
        }

        public GUIStyle FindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError(ScriptApiTexts.SkinMissing);
                return null;
            }
            if (m_Styles == null)
                BuildStyleCache();
            GUIStyle style;
            return m_Styles.TryGetValue(styleName, out style) ? style : null;
        }

        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Debug.LogWarning(ScriptApiTexts.StyleNotFoundBegin + styleName + ScriptApiTexts.StyleNotFoundMiddle + name +
                             ScriptApiTexts.StyleNotFoundEnd + Event.current.type + ScriptApiTexts.StyleNotFoundClose);
            return error;
        }

        public IEnumerator GetEnumerator()
        {
            if (m_Styles == null)
                BuildStyleCache();
            return m_Styles.Values.GetEnumerator();
        }

        internal void MakeCurrent()
        {
            current = this;
            GUIStyle.SetDefaultFont(font);
            if (m_SkinChanged != null)
                m_SkinChanged();
        }
    }

    // Style names compared ordinally without regard to case, without making
    // strings: a lookup that finds its style allocates nothing.
    internal sealed class GUIStyleNameComparer : IEqualityComparer<string>
    {
        internal static readonly GUIStyleNameComparer instance = new GUIStyleNameComparer();

        static char Fold(char c)
        {
            return c >= 'a' && c <= 'z' ? (char)(c - 32) : (c < 128 ? c : char.ToUpperInvariant(c));
        }

        public bool Equals(string a, string b)
        {
            if (ReferenceEquals(a, b))
                return true;
            if (a == null || b == null || a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; ++i)
                if (Fold(a[i]) != Fold(b[i]))
                    return false;
            return true;
        }

        public int GetHashCode(string text)
        {
            if (text == null)
                return 0;
            int hash = 5381;
            for (int i = 0; i < text.Length; ++i)
                hash = (hash * 33) ^ Fold(text[i]);
            return hash;
        }
    }
}
