using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // How a control looks and how its content is measured: a native style
    // record (owned by this object) reached through internal calls; the
    // managed side keeps the wrappers of its states and offsets and decides
    // the cursor blink, the hover and focus flags, the outer size and the
    // rounding of the line height.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class GUIStyle
    {
        // The native record's address, read by every bound member.
        internal IntPtr m_Ptr;

        GUIStyleState m_Normal;
        GUIStyleState m_Hover;
        GUIStyleState m_Active;
        GUIStyleState m_Focused;
        GUIStyleState m_OnNormal;
        GUIStyleState m_OnHover;
        GUIStyleState m_OnActive;
        GUIStyleState m_OnFocused;
        RectOffset m_Border;
        RectOffset m_Margin;
        RectOffset m_Padding;
        RectOffset m_Overflow;
        // Keeps the font alive for the managed side.
        Font m_FontInternal;

        // Whether text drawing shows the keyboard-focus look.
        public static bool showKeyboardFocus = true;

        static GUIStyle s_None;

        public GUIStyle()
        {
            Init();
        }

        public GUIStyle(GUIStyle other)
        {
            InitCopy(other);
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        // The shared empty style: what a control without a style of its own uses.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        // Called by the script serialization after a style was read (possibly
        // on a loading thread): the font and the states' backgrounds again.
        internal void InternalOnAfterDeserialize()
        {
            m_FontInternal = GetFontInternalDuringLoadingThread();
            m_Normal = GUIStyleState.ProduceGUIStyleStateFromDeserialization(this, GetStyleStatePtr(0));
            m_Hover = GUIStyleState.ProduceGUIStyleStateFromDeserialization(this, GetStyleStatePtr(1));
            m_Active = GUIStyleState.ProduceGUIStyleStateFromDeserialization(this, GetStyleStatePtr(2));
            m_Focused = GUIStyleState.ProduceGUIStyleStateFromDeserialization(this, GetStyleStatePtr(3));
            m_OnNormal = GUIStyleState.ProduceGUIStyleStateFromDeserialization(this, GetStyleStatePtr(4));
            m_OnHover = GUIStyleState.ProduceGUIStyleStateFromDeserialization(this, GetStyleStatePtr(5));
            m_OnActive = GUIStyleState.ProduceGUIStyleStateFromDeserialization(this, GetStyleStatePtr(6));
            m_OnFocused = GUIStyleState.ProduceGUIStyleStateFromDeserialization(this, GetStyleStatePtr(7));
        }

        GUIStyleState State(ref GUIStyleState cached, int index)
        {
            if (cached == null)
                cached = GUIStyleState.GetGUIStyleState(this, GetStyleStatePtr(index));
            return cached;
        }

        RectOffset Offset(ref RectOffset cached, int index)
        {
            if (cached == null)
                cached = new RectOffset(this, GetRectOffsetPtr(index));
            return cached;
        }

        public GUIStyleState normal { get { return State(ref m_Normal, 0); } set { AssignStyleState(0, value.m_Ptr); } }
        public GUIStyleState hover { get { return State(ref m_Hover, 1); } set { AssignStyleState(1, value.m_Ptr); } }
        public GUIStyleState active { get { return State(ref m_Active, 2); } set { AssignStyleState(2, value.m_Ptr); } }
        public GUIStyleState focused { get { return State(ref m_Focused, 3); } set { AssignStyleState(3, value.m_Ptr); } }
        public GUIStyleState onNormal { get { return State(ref m_OnNormal, 4); } set { AssignStyleState(4, value.m_Ptr); } }
        public GUIStyleState onHover { get { return State(ref m_OnHover, 5); } set { AssignStyleState(5, value.m_Ptr); } }
        public GUIStyleState onActive { get { return State(ref m_OnActive, 6); } set { AssignStyleState(6, value.m_Ptr); } }
        public GUIStyleState onFocused { get { return State(ref m_OnFocused, 7); } set { AssignStyleState(7, value.m_Ptr); } }

        public RectOffset border { get { return Offset(ref m_Border, 0); } set { AssignRectOffset(0, value.m_Ptr); } }
        public RectOffset margin { get { return Offset(ref m_Margin, 1); } set { AssignRectOffset(1, value.m_Ptr); } }
        public RectOffset padding { get { return Offset(ref m_Padding, 2); } set { AssignRectOffset(2, value.m_Ptr); } }
        public RectOffset overflow { get { return Offset(ref m_Overflow, 3); } set { AssignRectOffset(3, value.m_Ptr); } }

        public Font font
        {
            get { return GetFontInternal(); }
            set
            {
                SetFontInternal(value);
                m_FontInternal = value;
            }
        }

        public Vector2 contentOffset
        {
            get
            {
                Vector2 value;
                INTERNAL_get_contentOffset(out value);
                return value;
            }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        internal Vector2 Internal_clipOffset
        {
            get
            {
                Vector2 value;
                INTERNAL_get_Internal_clipOffset(out value);
                return value;
            }
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }

        // The native line height rounded to the nearest integer, halves to even.
        public float lineHeight
        {
            get { return RoundHalfToEven(Internal_GetLineHeight(m_Ptr)); }
        }

        internal static float RoundHalfToEven(float value)
        {
            float floor = (float)Math.Floor(value);
            float fraction = value - floor;
            if (fraction > 0.5f)
                return floor + 1f;
            if (fraction < 0.5f)
                return floor;
            return (floor % 2f) == 0f ? floor : floor + 1f;
        }

        public bool heightDependsOnWidth
        {
            get { return fixedHeight == 0f && wordWrap && imagePosition != ImagePosition.ImageOnly; }
        }

        // ---- Measuring ----

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 size;
            Internal_CalcSize(m_Ptr, content, out size);
            return size;
        }

        public Vector2 CalcSizeWithConstraints(GUIContent content, Vector2 constraints)
        {
            Vector2 size;
            INTERNAL_CALL_Internal_CalcSizeWithConstraints(m_Ptr, content, ref constraints, out size);
            return size;
        }

        public float CalcHeight(GUIContent content, float width)
        {
            return Internal_CalcHeight(m_Ptr, content, width);
        }

        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content, out minWidth, out maxWidth);
        }

        // The outer size of content of the given size: fixed sizes where set,
        // else the size with the padding, rounded up.
        public Vector2 CalcFullSize(Vector2 contentSize)
        {
            RectOffset pad = padding;
            float width = fixedWidth != 0f ? fixedWidth
                                          : (float)Math.Ceiling(contentSize.x + (float)pad.left + (float)pad.right);
            float height = fixedHeight != 0f ? fixedHeight
                                            : (float)Math.Ceiling(contentSize.y + (float)pad.top + (float)pad.bottom);
            return new Vector2(width, height);
        }

        public int GetNumCharactersThatFitWithinWidth(string text, float width)
        {
            return Internal_GetNumCharactersThatFitWithinWidth(m_Ptr, text, width);
        }

        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 pixel;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content, cursorStringIndex, out pixel);
            return pixel;
        }

        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content, ref cursorPixelPosition);
        }

        internal static void Internal_DrawPrefixLabel(IntPtr target, Rect position, GUIContent content, int controlID,
                                                      bool on)
        {
            INTERNAL_CALL_Internal_DrawPrefixLabel(target, ref position, content, controlID, on);
        }

        // ---- Drawing ----

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.none, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, string text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.Temp(text), isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, Texture image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.Temp(image), isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on,
                         bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        public void Draw(Rect position, GUIContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogError(ScriptApiTexts.StyleDrawWithoutContent);
                return;
            }
            INTERNAL_CALL_Internal_Draw2(m_Ptr, ref position, content, controlID, on);
        }

        // The cursor colour while the cursor shows: the skin settings' colour
        // during the first half of every period after the last input, always
        // with a period of 0; transparent otherwise.
        internal static Color CursorColor(GUISettings settings)
        {
            float speed = settings.cursorFlashSpeed;
            float elapsed = Time.realtimeSinceStartup - Internal_GetCursorFlashOffset();
            if (speed == 0f || (elapsed % speed) / speed < 0.5f)
                return settings.cursorColor;
            return new Color(0f, 0f, 0f, 0f);
        }

        public void DrawCursor(Rect position, GUIContent content, int controlID, int cursorIndex)
        {
            Event current = Event.current;
            if (current.type != EventType.Repaint)
                return;
            Color cursorColor = CursorColor(GUI.skin.settings);
            INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, content, cursorIndex, ref cursorColor);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        internal void DrawWithTextSelection(Rect position, GUIContent content, int controlID,
                                            int firstSelectedCharacter, int lastSelectedCharacter,
                                            bool drawSelectionAsComposition)
        {
            Internal_DrawWithTextSelectionArguments arguments = TextSelectionArguments(
                position, controlID, firstSelectedCharacter, lastSelectedCharacter, drawSelectionAsComposition);
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        // The record DrawWithTextSelection hands the native style: hover when
        // the mouse lies in position (right and bottom edges outside), active
        // for the hot control, focus for the keyboard control while
        // showKeyboardFocus holds.
        internal Internal_DrawWithTextSelectionArguments TextSelectionArguments(Rect position, int controlID,
                                                                                 int firstSelectedCharacter,
                                                                                 int lastSelectedCharacter,
                                                                                 bool drawSelectionAsComposition)
        {
            Event current = Event.current;
            GUISettings settings = GUI.skin.settings;
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = CursorColor(settings);
            arguments.selectionColor = settings.selectionColor;
            Vector2 mouse = current.mousePosition;
            arguments.isHover = mouse.x >= position.x && mouse.x < position.x + position.width &&
                                mouse.y >= position.y && mouse.y < position.y + position.height ? 1 : 0;
            arguments.isActive = controlID == GUIUtility.Internal_GetHotControl() ? 1 : 0;
            arguments.on = 0;
            arguments.hasKeyboardFocus = controlID == GUIUtility.keyboardControl && showKeyboardFocus ? 1 : 0;
            arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
            return arguments;
        }

        // The current skin's style of that name (its error style when the skin
        // has none; with no current skin an error is logged).
        public static implicit operator GUIStyle(string str)
        {
            GUISkin skin = GUISkin.current;
            if (skin == null)
            {
                Debug.LogError(ScriptApiTexts.StyleFromStringWithoutSkin);
                return GUISkin.error;
            }
            return skin.GetStyle(str);
        }

        public override string ToString()
        {
            return StringFormatter.Format("GUIStyle '{0}'", name);
        }
    }
}
