using System;
using TavixEngine.Events;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The text entry control. It owns the string, shows the part of it that
    // fits through a separate Text graphic and draws only its caret and
    // selection, on a caret object of its own placed over that graphic.
    // Text arrives from the on-screen keyboard (polled once per frame) where
    // the platform has one, else from key events while the field is the
    // selection; every path ends in the editing primitives of this file.
    //
    // Positions are UTF-16 code-unit indices into the text; m_DrawEnd is
    // one past the last shown code unit. The model, content types and
    // validation are here; focus, keys and pointer in InputFieldEditing.cs;
    // the shown window, caret and highlight in InputFieldDrawing.cs.
    [ComponentMenuPath("UI/Input Field")]
    public partial class InputField : Selectable, ISelectedUpdateReceiver, IBeginDragReceiver, IDragReceiver,
        IEndDragReceiver, IPointerClickReceiver, ISubmitReceiver, ICanvasElement
    {
        public enum ContentType
        {
            Standard = 0,
            Autocorrected = 1,
            IntegerNumber = 2,
            DecimalNumber = 3,
            Alphanumeric = 4,
            Name = 5,
            EmailAddress = 6,
            Password = 7,
            Pin = 8,
            Custom = 9
        }

        public enum InputType
        {
            Standard = 0,
            AutoCorrect = 1,
            Password = 2
        }

        public enum CharacterValidation
        {
            None = 0,
            Integer = 1,
            Decimal = 2,
            Alphanumeric = 3,
            Name = 4,
            EmailAddress = 5
        }

        public enum LineType
        {
            SingleLine = 0,
            MultiLineSubmit = 1,
            MultiLineNewline = 2
        }

        // What one processed key asks of the field.
        protected enum EditState
        {
            Continue = 0,
            Finish = 1
        }

        public delegate char OnValidateInput(string text, int charIndex, char addedChar);

        [Serializable]
        public class EndEditEvent : TavixEvent<string>
        {
        }

        [Serializable]
        public class ValueChangedEvent : TavixEvent<string>
        {
        }

        // The keyboard kinds the presets ask for (the system keyboard's
        // numbering): default, ASCII, numbers and punctuation, number pad,
        // e-mail address.
        const int kKeyboardDefault = 0;
        const int kKeyboardAscii = 1;
        const int kKeyboardNumbersAndPunctuation = 2;
        const int kKeyboardNumberPad = 4;
        const int kKeyboardEmail = 7;

        const string kDecimalPoint = ".";
        const string kApostrophe = "'";
        // RFC 5322's atext beyond letters and digits.
        const string kEmailSpecialCharacters = "!#$%&'*+-/=?^_`{|}~";

        [SerializeField]
        protected Text m_TextComponent;

        [SerializeField]
        protected Graphic m_Placeholder;

        [SerializeField]
        ContentType m_ContentType = ContentType.Standard;

        [FormerlySerializedAs("inputType")]
        [SerializeField]
        InputType m_InputType = InputType.Standard;

        [FormerlySerializedAs("asteriskChar")]
        [SerializeField]
        char m_AsteriskChar = '*';

        [FormerlySerializedAs("keyboardType")]
        [SerializeField]
        int m_KeyboardType = kKeyboardDefault;

        [SerializeField]
        LineType m_LineType = LineType.SingleLine;

        [FormerlySerializedAs("hideMobileInput")]
        [SerializeField]
        bool m_HideMobileInput;

        [FormerlySerializedAs("validation")]
        [SerializeField]
        CharacterValidation m_CharacterValidation = CharacterValidation.None;

        [FormerlySerializedAs("characterLimit")]
        [SerializeField]
        int m_CharacterLimit;

        [FormerlySerializedAs("m_OnSubmit")]
        [FormerlySerializedAs("m_EndEdit")]
        [FormerlySerializedAs("onSubmit")]
        [SerializeField]
        EndEditEvent m_OnEndEdit = new EndEditEvent();

        [FormerlySerializedAs("onValueChange")]
        [FormerlySerializedAs("m_OnValueChange")]
        [SerializeField]
        ValueChangedEvent m_OnValueChanged = new ValueChangedEvent();

        [FormerlySerializedAs("onValidateInput")]
        [SerializeField]
        OnValidateInput m_OnValidateInput;

        [SerializeField]
        Color m_CaretColor = new Color(50f / 255f, 50f / 255f, 50f / 255f, 1f);

        [SerializeField]
        bool m_CustomCaretColor;

        [FormerlySerializedAs("selectionColor")]
        [SerializeField]
        Color m_SelectionColor = new Color(168f / 255f, 206f / 255f, 1f, 192f / 255f);

        [FormerlySerializedAs("mValue")]
        [SerializeField]
        protected string m_Text = string.Empty;

        [SerializeField]
        float m_CaretBlinkRate = 0.85f;

        [SerializeField]
        int m_CaretWidth = 1;

        [SerializeField]
        bool m_ReadOnly;

        protected TouchScreenKeyboard m_Keyboard;
        protected int m_CaretPosition;
        protected int m_CaretSelectPosition;
        RectTransform caretRectTrans;
        protected UIVertex[] m_CursorVerts;
        TextGenerator m_InputTextCache;
        CanvasRenderer m_CachedInputRenderer;
        bool m_PreventFontCallback;
        [NonSerialized]
        protected Mesh m_Mesh;
        bool m_AllowInput;
        bool m_ShouldActivateNextUpdate;
        bool m_UpdateDrag;
        bool m_DragPositionOutOfBounds;
        protected bool m_CaretVisible;
        Coroutine m_BlinkCoroutine;
        float m_BlinkStartTime;
        protected int m_DrawStart;
        protected int m_DrawEnd;
        Coroutine m_DragCoroutine;
        string m_TextBeforeEdit = "";
        bool m_WasCanceled;
        bool m_HasDoneFocusTransition;
        readonly Event m_ProcessingEvent = new Event();

        static readonly char[] kSeparators = { ' ', '.', ',' };

        protected Mesh mesh
        {
            get
            {
                if (m_Mesh == null)
                    m_Mesh = new Mesh();
                return m_Mesh;
            }
        }

        protected TextGenerator cachedInputTextGenerator
        {
            get
            {
                if (m_InputTextCache == null)
                    m_InputTextCache = new TextGenerator();
                return m_InputTextCache;
            }
        }

        // The platform's on-screen keyboard is in use: keys and the
        // clipboard never reach the field.
        static bool keyboardPlatform
        {
            get { return TouchScreenKeyboard.isSupported; }
        }

        // The IME's composition changes only with the input the frame starts
        // from, so it is read once a frame: every position read includes
        // its length, and a native read makes a new string each time.
        static string s_Composition = "";
        static int s_CompositionFrame = -1;

        static string compositionString
        {
            get
            {
                int frame = Time.frameCount;
                if (frame != s_CompositionFrame)
                {
                    s_CompositionFrame = frame;
                    s_Composition = Input.compositionString ?? "";
                }
                return s_Composition;
            }
        }

        // ---- Accessors -------------------------------------------------------------------

        public bool shouldHideMobileInput
        {
            get
            {
                switch ((int)Application.platform)
                {
                    case 8:
                    case 11:
                    case 22:
                    case 23:
                    case 31:
                        return m_HideMobileInput;
                }
                return true;
            }
            set { PropertySetter.SetStruct(ref m_HideMobileInput, value); }
        }

        bool shouldActivateOnSelect
        {
            get { return (int)Application.platform != 31; }
        }

        // The open keyboard's text while it edits this field, else the
        // stored text.
        public string text
        {
            get
            {
                if (m_Keyboard != null && m_Keyboard.active && keyboardPlatform && EventSystem.currentSystem != null &&
                    EventSystem.currentSystem.selectedObject == gameObject)
                    return m_Keyboard.text;
                // Stored data may lack the text; it reads as empty.
                return m_Text ?? string.Empty;
            }
            set
            {
                // Nothing can be shown or edited as null: a null text is the
                // empty text.
                if (value == null)
                    value = "";
                if (text == value)
                    return;
                m_Text = value;
                if (m_Keyboard != null)
                    m_Keyboard.text = m_Text;
                if (m_CaretPosition > m_Text.Length)
                    m_CaretPosition = m_CaretSelectPosition = m_Text.Length;
                // The focus may lie past a shorter text while the anchor does
                // not; a selection reaching past the end would cut beyond it.
                if (m_CaretSelectPosition > m_Text.Length)
                    m_CaretSelectPosition = m_Text.Length;
                SendOnValueChanged();
                UpdateLabel();
            }
        }

        public bool isFocused
        {
            get { return m_AllowInput; }
        }

        public float caretBlinkRate
        {
            get { return m_CaretBlinkRate; }
            set
            {
                if (PropertySetter.SetStruct(ref m_CaretBlinkRate, value) && m_AllowInput)
                    SetCaretActive();
            }
        }

        public int caretWidth
        {
            get { return m_CaretWidth; }
            set
            {
                if (PropertySetter.SetStruct(ref m_CaretWidth, value))
                    MarkGeometryAsDirty();
            }
        }

        public Text textComponent
        {
            get { return m_TextComponent; }
            set { PropertySetter.SetClass(ref m_TextComponent, value); }
        }

        public Graphic placeholder
        {
            get { return m_Placeholder; }
            set { PropertySetter.SetClass(ref m_Placeholder, value); }
        }

        public Color caretColor
        {
            get
            {
                if (m_CustomCaretColor || m_TextComponent == null)
                    return m_CaretColor;
                return m_TextComponent.color;
            }
            set
            {
                if (PropertySetter.SetColor(ref m_CaretColor, value))
                    MarkGeometryAsDirty();
            }
        }

        public bool customCaretColor
        {
            get { return m_CustomCaretColor; }
            set
            {
                if (PropertySetter.SetStruct(ref m_CustomCaretColor, value))
                    MarkGeometryAsDirty();
            }
        }

        public Color selectionColor
        {
            get { return m_SelectionColor; }
            set
            {
                if (PropertySetter.SetColor(ref m_SelectionColor, value))
                    MarkGeometryAsDirty();
            }
        }

        public EndEditEvent onEndEdit
        {
            get { return m_OnEndEdit; }
            set { PropertySetter.SetClass(ref m_OnEndEdit, value); }
        }

        public ValueChangedEvent onValueChanged
        {
            get { return m_OnValueChanged; }
            set { PropertySetter.SetClass(ref m_OnValueChanged, value); }
        }

        [Obsolete("onValueChange has been renamed to onValueChanged")]
        public ValueChangedEvent onValueChange
        {
            get { return onValueChanged; }
            set { onValueChanged = value; }
        }

        public OnValidateInput onValidateInput
        {
            get { return m_OnValidateInput; }
            set { PropertySetter.SetClass(ref m_OnValidateInput, value); }
        }

        // 0 is unlimited; a shorter limit leaves a longer text as it is.
        public int characterLimit
        {
            get { return m_CharacterLimit; }
            set
            {
                if (PropertySetter.SetStruct(ref m_CharacterLimit, Math.Max(0, value)))
                    UpdateLabel();
            }
        }

        public ContentType contentType
        {
            get { return m_ContentType; }
            set
            {
                if (PropertySetter.SetStruct(ref m_ContentType, value))
                    EnforceContentType();
            }
        }

        public LineType lineType
        {
            get { return m_LineType; }
            set
            {
                if (PropertySetter.SetStruct(ref m_LineType, value))
                    SetToCustomIfContentTypeIsNot(ContentType.Standard, ContentType.Autocorrected);
            }
        }

        public InputType inputType
        {
            get { return m_InputType; }
            set
            {
                if (PropertySetter.SetStruct(ref m_InputType, value))
                    SetToCustom();
            }
        }

        public int keyboardType
        {
            get { return m_KeyboardType; }
            set
            {
                if (PropertySetter.SetStruct(ref m_KeyboardType, value))
                    SetToCustom();
            }
        }

        public CharacterValidation characterValidation
        {
            get { return m_CharacterValidation; }
            set
            {
                if (PropertySetter.SetStruct(ref m_CharacterValidation, value))
                    SetToCustom();
            }
        }

        public bool readOnly
        {
            get { return m_ReadOnly; }
            set { m_ReadOnly = value; }
        }

        public char asteriskChar
        {
            get { return m_AsteriskChar; }
            set
            {
                if (PropertySetter.SetStruct(ref m_AsteriskChar, value))
                    UpdateLabel();
            }
        }

        public bool wasCanceled
        {
            get { return m_WasCanceled; }
        }

        public bool multiLine
        {
            get { return m_LineType == LineType.MultiLineNewline || m_LineType == LineType.MultiLineSubmit; }
        }

        // ---- Positions (an IME composition counts as typed at the caret) ---------------------

        protected int caretPositionInternal
        {
            get { return m_CaretPosition + compositionString.Length; }
            set
            {
                m_CaretPosition = value;
                ClampPos(ref m_CaretPosition);
            }
        }

        protected int caretSelectPositionInternal
        {
            get { return m_CaretSelectPosition + compositionString.Length; }
            set
            {
                m_CaretSelectPosition = value;
                ClampPos(ref m_CaretSelectPosition);
            }
        }

        protected void ClampPos(ref int pos)
        {
            if (pos < 0)
                pos = 0;
            else if (pos > text.Length)
                pos = text.Length;
        }

        // A text selection, not the event system's (the control base's
        // hasSelection).
        new bool hasSelection
        {
            get { return caretPositionInternal != caretSelectPositionInternal; }
        }

        public int caretPosition
        {
            get { return m_CaretSelectPosition + compositionString.Length; }
            set
            {
                selectionAnchorPosition = value;
                selectionFocusPosition = value;
            }
        }

        public int selectionAnchorPosition
        {
            get { return m_CaretPosition + compositionString.Length; }
            set
            {
                if (compositionString.Length != 0)
                    return;
                m_CaretPosition = value;
                ClampPos(ref m_CaretPosition);
            }
        }

        public int selectionFocusPosition
        {
            get { return m_CaretSelectPosition + compositionString.Length; }
            set
            {
                if (compositionString.Length != 0)
                    return;
                m_CaretSelectPosition = value;
                ClampPos(ref m_CaretSelectPosition);
            }
        }

        // ---- Editing primitives ------------------------------------------------------------

        // Typed text; on keyboard platforms the keyboard's text is taken
        // whole in LateUpdate instead.
        protected virtual void Append(string input)
        {
            if (m_ReadOnly || keyboardPlatform || input == null)
                return;
            for (int i = 0; i < input.Length; ++i)
            {
                char c = input[i];
                if (c >= ' ' || c == '\t' || c == '\n' || c == '\r')
                    Append(c);
            }
        }

        protected virtual void Append(char input)
        {
            if (m_ReadOnly || keyboardPlatform)
                return;
            if (m_OnValidateInput != null)
                input = m_OnValidateInput(text, caretPositionInternal, input);
            else if (m_CharacterValidation != CharacterValidation.None)
                input = Validate(text, caretPositionInternal, input);
            if (input == 0)
                return;
            Insert(input);
        }

        // The character replaces the selection; a full text keeps the
        // deletion and drops the character.
        void Insert(char c)
        {
            if (m_ReadOnly)
                return;
            Delete();
            if (m_CharacterLimit > 0 && m_Text.Length >= m_CharacterLimit)
                return;
            int at = Math.Min(m_CaretPosition, m_Text.Length);
            m_Text = m_Text.Insert(at, c.ToString());
            caretSelectPositionInternal = caretPositionInternal = caretPositionInternal + 1;
            SendOnValueChanged();
        }

        void Delete()
        {
            if (m_ReadOnly || !hasSelection)
                return;
            int anchor = caretPositionInternal, focus = caretSelectPositionInternal;
            int start = Math.Min(anchor, focus), end = Math.Min(Math.Max(anchor, focus), m_Text.Length);
            start = Math.Min(start, end);
            m_Text = m_Text.Substring(0, start) + m_Text.Substring(end);
            if (anchor < focus)
                caretSelectPositionInternal = caretPositionInternal;
            else
                caretPositionInternal = caretSelectPositionInternal;
        }

        void Backspace()
        {
            if (m_ReadOnly)
                return;
            if (hasSelection)
            {
                Delete();
            }
            else
            {
                int pos = Math.Min(caretPositionInternal, m_Text.Length);
                if (pos <= 0)
                    return;
                m_Text = m_Text.Remove(pos - 1, 1);
                caretSelectPositionInternal = caretPositionInternal = pos - 1;
            }
            SendOnValueChangedAndUpdateLabel();
        }

        // The Delete key.
        void ForwardSpace()
        {
            if (m_ReadOnly)
                return;
            if (hasSelection)
            {
                Delete();
            }
            else
            {
                int pos = caretPositionInternal;
                if (pos >= m_Text.Length)
                    return;
                m_Text = m_Text.Remove(pos, 1);
            }
            SendOnValueChangedAndUpdateLabel();
        }

        string GetSelectedString()
        {
            if (!hasSelection)
                return "";
            int start = Math.Min(caretPositionInternal, caretSelectPositionInternal);
            int end = Math.Min(Math.Max(caretPositionInternal, caretSelectPositionInternal), text.Length);
            return start >= end ? "" : text.Substring(start, end - start);
        }

        protected void SendOnValueChanged()
        {
            if (m_OnValueChanged != null)
                m_OnValueChanged.Invoke(text);
        }

        protected void SendOnSubmit()
        {
            if (m_OnEndEdit != null)
                m_OnEndEdit.Invoke(m_Text);
        }

        protected void SendOnValueChangedAndUpdateLabel()
        {
            SendOnValueChanged();
            UpdateLabel();
        }

        public void ForceLabelUpdate()
        {
            UpdateLabel();
        }

        void MarkGeometryAsDirty()
        {
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(this);
        }

        // ---- Content types -----------------------------------------------------------------

        void EnforceContentType()
        {
            switch (m_ContentType)
            {
                case ContentType.Standard:
                    SetPreset(m_LineType, InputType.Standard, kKeyboardDefault, CharacterValidation.None);
                    break;
                case ContentType.Autocorrected:
                    SetPreset(m_LineType, InputType.AutoCorrect, kKeyboardDefault, CharacterValidation.None);
                    break;
                case ContentType.IntegerNumber:
                    SetPreset(LineType.SingleLine, InputType.Standard, kKeyboardNumberPad, CharacterValidation.Integer);
                    break;
                case ContentType.DecimalNumber:
                    SetPreset(LineType.SingleLine, InputType.Standard, kKeyboardNumbersAndPunctuation,
                              CharacterValidation.Decimal);
                    break;
                case ContentType.Alphanumeric:
                    SetPreset(LineType.SingleLine, InputType.Standard, kKeyboardAscii, CharacterValidation.Alphanumeric);
                    break;
                case ContentType.Name:
                    SetPreset(LineType.SingleLine, InputType.Standard, kKeyboardDefault, CharacterValidation.Name);
                    break;
                case ContentType.EmailAddress:
                    SetPreset(LineType.SingleLine, InputType.Standard, kKeyboardEmail, CharacterValidation.EmailAddress);
                    break;
                case ContentType.Password:
                    SetPreset(LineType.SingleLine, InputType.Password, kKeyboardDefault, CharacterValidation.None);
                    break;
                case ContentType.Pin:
                    SetPreset(LineType.SingleLine, InputType.Password, kKeyboardNumberPad, CharacterValidation.Integer);
                    break;
            }
        }

        // Written directly: a preset is one change, not four.
        void SetPreset(LineType line, InputType input, int keyboard, CharacterValidation validation)
        {
            m_LineType = line;
            m_InputType = input;
            m_KeyboardType = keyboard;
            m_CharacterValidation = validation;
        }

        void SetToCustomIfContentTypeIsNot(params ContentType[] allowedContentTypes)
        {
            if (m_ContentType == ContentType.Custom)
                return;
            for (int i = 0; i < allowedContentTypes.Length; ++i)
            {
                if (m_ContentType == allowedContentTypes[i])
                    return;
            }
            contentType = ContentType.Custom;
        }

        void SetToCustom()
        {
            if (m_ContentType != ContentType.Custom)
                contentType = ContentType.Custom;
        }

        // ---- Validation ----------------------------------------------------------------------

        // What validation reads of a text for an insertion at pos. The
        // keyboard's rebuild keeps one up to date as it appends, so that a
        // long text is validated in one pass.
        struct TextFacts
        {
            public int length;
            public char first;
            // The code units at pos and pos + 1, each clamped into the text;
            // a space and a line feed for the empty text.
            public char atPos, afterPos;
            public bool hasPoint, hasApostrophe, hasAt;

            public static TextFacts Empty()
            {
                TextFacts facts = new TextFacts();
                facts.atPos = ' ';
                facts.afterPos = '\n';
                return facts;
            }

            public static TextFacts Of(string text, int pos)
            {
                TextFacts facts = Empty();
                facts.length = text.Length;
                if (text.Length == 0)
                    return facts;
                facts.first = text[0];
                facts.atPos = text[Mathf.Clamp(pos, 0, text.Length - 1)];
                facts.afterPos = text[Mathf.Clamp(pos + 1, 0, text.Length - 1)];
                facts.hasPoint = text.IndexOf(kDecimalPoint, StringComparison.Ordinal) >= 0;
                facts.hasApostrophe = text.IndexOf(kApostrophe, StringComparison.Ordinal) >= 0;
                facts.hasAt = text.IndexOf('@') >= 0;
                return facts;
            }

            // The text grew by c at its end (an insertion point at the end).
            public void Appended(char c)
            {
                if (length == 0)
                    first = c;
                ++length;
                atPos = afterPos = c;
                hasPoint |= c == '.';
                hasApostrophe |= c == '\'';
                hasAt |= c == '@';
            }
        }

        // The character to insert at pos, or 0 to refuse it.
        protected char Validate(string text, int pos, char ch)
        {
            if (m_CharacterValidation == CharacterValidation.None || !enabled)
                return ch;
            TextFacts facts = TextFacts.Of(text ?? "", pos);
            return Validate(ref facts, pos, ch, caretPositionInternal == 0 || caretSelectPositionInternal == 0);
        }

        // selectionAtStart: the selection reaches the start, so a leading
        // minus may replace it. The keyboard's rebuild passes false: it
        // appends at the end, and the field's own positions are stale there.
        char Validate(ref TextFacts text, int pos, char ch, bool selectionAtStart)
        {
            if (m_CharacterValidation == CharacterValidation.None || !enabled)
                return ch;
            switch (m_CharacterValidation)
            {
                case CharacterValidation.Integer:
                case CharacterValidation.Decimal:
                {
                    bool cursorBeforeDash = pos == 0 && text.length > 0 && text.first == '-';
                    if (cursorBeforeDash)
                        return (char)0;
                    if (ch >= '0' && ch <= '9')
                        return ch;
                    if (ch == '-')
                        return pos == 0 || selectionAtStart ? ch : (char)0;
                    if (ch == '.' && m_CharacterValidation == CharacterValidation.Decimal && !text.hasPoint)
                        return ch;
                    return (char)0;
                }
                case CharacterValidation.Alphanumeric:
                    return IsAsciiLetterOrDigit(ch) ? ch : (char)0;
                case CharacterValidation.Name:
                {
                    char lastChar = text.atPos, nextChar = text.afterPos;
                    if (char.IsLetter(ch))
                    {
                        if (char.IsLower(ch) && lastChar == ' ')
                            return char.ToUpper(ch);
                        if (char.IsUpper(ch) && lastChar != ' ' && lastChar != '\'')
                            return char.ToLower(ch);
                        return ch;
                    }
                    if (ch == '\'')
                    {
                        if (lastChar != ' ' && lastChar != '\'' && nextChar != '\'' && !text.hasApostrophe)
                            return ch;
                        return (char)0;
                    }
                    if (ch == ' ')
                    {
                        if (lastChar != ' ' && lastChar != '\'' && nextChar != ' ' && nextChar != '\'')
                            return ch;
                        return (char)0;
                    }
                    return (char)0;
                }
                case CharacterValidation.EmailAddress:
                {
                    if (IsAsciiLetterOrDigit(ch))
                        return ch;
                    if (ch == '@')
                        return text.hasAt ? (char)0 : ch;
                    if (kEmailSpecialCharacters.IndexOf(ch) >= 0)
                        return ch;
                    if (ch == '.')
                        return text.atPos != '.' && text.afterPos != '.' ? ch : (char)0;
                    return (char)0;
                }
            }
            return (char)0;
        }

        static bool IsAsciiLetterOrDigit(char ch)
        {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        }

        // A key's character is typed only when the font can show it.
        protected bool IsValidChar(char c)
        {
            if (c == 127)
                return false;
            if (c == '\t' || c == '\n')
                return true;
            return m_TextComponent != null && m_TextComponent.font != null && m_TextComponent.font.HasCharacter(c);
        }

        // ---- Life cycle --------------------------------------------------------------------

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_Text == null)
                m_Text = string.Empty;
            m_DrawStart = 0;
            m_DrawEnd = m_Text.Length;
            if (m_CachedInputRenderer != null)
                m_CachedInputRenderer.SetMaterial(Graphic.defaultGraphicMaterial, Texture2D.whiteTexture);
            if (m_TextComponent != null)
            {
                m_TextComponent.RegisterDirtyVerticesCallback(MarkGeometryAsDirty);
                m_TextComponent.RegisterDirtyVerticesCallback(UpdateLabel);
                UpdateLabel();
            }
        }

        protected override void OnDisable()
        {
            m_BlinkCoroutine = null;
            DeactivateInputField();
            if (m_TextComponent != null)
            {
                m_TextComponent.UnregisterDirtyVerticesCallback(MarkGeometryAsDirty);
                m_TextComponent.UnregisterDirtyVerticesCallback(UpdateLabel);
            }
            CanvasUpdateRegistry.UnRegisterCanvasElementForRebuild(this);
            if (m_CachedInputRenderer != null)
                m_CachedInputRenderer.Clear();
            if (m_Mesh != null)
                DestroyImmediate(m_Mesh);
            m_Mesh = null;
            base.OnDisable();
        }

        public virtual void Rebuild(CanvasUpdate update)
        {
            if (update == CanvasUpdate.LatePreRender)
                UpdateGeometry();
        }

        public virtual void LayoutComplete()
        {
        }

        public virtual void GraphicUpdateComplete()
        {
        }
    }
}
