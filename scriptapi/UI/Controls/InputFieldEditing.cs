using System;
using System.Collections;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    // Focus, the on-screen keyboard, keys, the clipboard, caret movement,
    // the pointer and the caret's blink.
    public partial class InputField
    {
        // GUI key codes and modifier bits.
        const int kBackspace = 8, kReturn = 13, kEscape = 27, kKeyA = 97, kKeyC = 99, kKeyV = 118, kKeyX = 120;
        const int kDelete = 127, kKeypadEnter = 271, kUpArrow = 273, kDownArrow = 274, kRightArrow = 275;
        const int kLeftArrow = 276, kHome = 278, kEnd = 279;
        const int kShift = 1, kControl = 2, kAlt = 4, kCommand = 8;

        const string kSelectAllCommand = "SelectAll";
        const int kSelectAllCommandId = 0;
        static Dictionary<string, int> s_Commands;

        // The keyboard text's rebuild, reused from frame to frame.
        [NonSerialized]
        char[] m_Rebuilt;

        static string clipboard
        {
            get { return GUIUtility.systemCopyBuffer; }
            set { GUIUtility.systemCopyBuffer = value; }
        }

        // ---- Focus -----------------------------------------------------------------------------

        // Focus comes in the next LateUpdate, after this frame's events.
        public void ActivateInputField()
        {
            if (m_TextComponent == null || m_TextComponent.font == null || !IsActive() || !IsInteractable())
                return;
            if (isFocused && m_Keyboard != null && !m_Keyboard.active)
            {
                m_Keyboard.active = true;
                m_Keyboard.text = m_Text;
            }
            m_ShouldActivateNextUpdate = true;
        }

        void ActivateInputFieldInternal()
        {
            EventSystem system = EventSystem.currentSystem;
            if (system != null && system.selectedObject != gameObject)
                system.SetSelection(gameObject);
            if (keyboardPlatform)
            {
                // Touch input is always available on keyboard platforms.
                TouchScreenKeyboard.hideInput = shouldHideMobileInput;
                // A secret is never autocorrected: the correction service
                // would see it.
                if (m_InputType == InputType.Password)
                    m_Keyboard = TouchScreenKeyboard.Open(m_Text, m_KeyboardType, false, multiLine, true);
                else
                    m_Keyboard = TouchScreenKeyboard.Open(m_Text, m_KeyboardType, m_InputType == InputType.AutoCorrect,
                                                          multiLine);
                MoveTextEnd(false);
            }
            else
            {
                Input.imeCompositionMode = (IMECompositionMode)1;
                OnFocus();
            }
            m_AllowInput = true;
            m_TextBeforeEdit = text;
            m_WasCanceled = false;
            SetCaretVisible();
            UpdateLabel();
        }

        // Ends editing; the end-edit event is raised on every loss of focus
        // of an interactable field, with the restored text after a cancel.
        public void DeactivateInputField()
        {
            if (!m_AllowInput)
                return;
            m_HasDoneFocusTransition = false;
            m_AllowInput = false;
            if (m_Placeholder != null)
                m_Placeholder.enabled = string.IsNullOrEmpty(m_Text);
            if (m_TextComponent != null && IsInteractable())
            {
                if (m_WasCanceled)
                    text = m_TextBeforeEdit;
                if (m_Keyboard != null)
                {
                    m_Keyboard.active = false;
                    m_Keyboard = null;
                }
                m_CaretPosition = m_CaretSelectPosition = 0;
                SendOnSubmit();
                Input.imeCompositionMode = (IMECompositionMode)0;
            }
            MarkGeometryAsDirty();
        }

        public override void OnSelect(BaseEventData eventData)
        {
            base.OnSelect(eventData);
            if (shouldActivateOnSelect)
                ActivateInputField();
        }

        public override void OnDeselect(BaseEventData eventData)
        {
            DeactivateInputField();
            base.OnDeselect(eventData);
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            ActivateInputField();
        }

        public virtual void OnSubmit(BaseEventData eventData)
        {
            if (!IsActive() || !IsInteractable())
                return;
            if (!isFocused)
                m_ShouldActivateNextUpdate = true;
        }

        // A focused field shows itself highlighted, not pressed, until it
        // loses focus.
        protected override void ApplyState(SelectionState state, bool instant)
        {
            if (m_HasDoneFocusTransition)
                state = SelectionState.Highlighted;
            else if (state == SelectionState.Pressed)
                m_HasDoneFocusTransition = true;
            base.ApplyState(state, instant);
        }

        protected virtual void OnFocus()
        {
            SelectAll();
        }

        // ---- Per frame -------------------------------------------------------------------------

        protected virtual void LateUpdate()
        {
            if (m_ShouldActivateNextUpdate)
            {
                if (!isFocused)
                {
                    ActivateInputFieldInternal();
                    m_ShouldActivateNextUpdate = false;
                    return;
                }
                m_ShouldActivateNextUpdate = false;
            }
            if (!keyboardPlatform || !isFocused)
                return;
            AssignPositioningIfNeeded();
            if (m_Keyboard == null || !m_Keyboard.active)
            {
                if (m_Keyboard != null)
                {
                    if (!m_ReadOnly)
                        text = m_Keyboard.text;
                    if (m_Keyboard.wasCanceled)
                        m_WasCanceled = true;
                }
                OnDeselect(null);
                return;
            }
            string val = m_Keyboard.text;
            if (m_Text != val)
            {
                if (m_ReadOnly)
                {
                    m_Keyboard.text = m_Text;
                }
                else
                {
                    if (!TakeKeyboardText(val))
                        return;
                    // Both at the new end, which needs no clamp: the rebuild
                    // never lengthens the keyboard's text, and the text the
                    // setters would clamp to is that or the rebuilt one. Each
                    // clamp would read the text again (a native string while
                    // the keyboard edits the selected field).
                    m_CaretPosition = m_CaretSelectPosition = m_Text.Length;
                    if (m_Text != val)
                        m_Keyboard.text = m_Text;
                    SendOnValueChangedAndUpdateLabel();
                }
            }
            if (m_Keyboard.done)
            {
                if (m_Keyboard.wasCanceled)
                    m_WasCanceled = true;
                OnDeselect(null);
            }
        }

        // Rebuilds m_Text from the keyboard's text, each code unit filtered
        // as if typed at the end; false when a line break ended editing of a
        // MultiLineSubmit field. The code units gather in a buffer the field
        // keeps, so a frame allocates only the new text; a text that no
        // filter can change is taken as it is, neither copied nor allocated.
        bool TakeKeyboardText(string val)
        {
            if (m_OnValidateInput == null && m_CharacterValidation == CharacterValidation.None &&
                PassesUnfiltered(val, m_LineType == LineType.MultiLineSubmit))
            {
                m_Text = m_CharacterLimit > 0 && val.Length > m_CharacterLimit ? val.Substring(0, m_CharacterLimit) : val;
                return true;
            }
            if (m_Rebuilt == null || m_Rebuilt.Length < val.Length)
                m_Rebuilt = new char[Math.Max(val.Length, 64)];
            char[] rebuilt = m_Rebuilt;
            int length = 0;
            bool validate = m_CharacterValidation != CharacterValidation.None;
            TextFacts facts = TextFacts.Empty();
            for (int i = 0; i < val.Length; ++i)
            {
                char c = val[i];
                if (c == '\r' || c == (char)3)
                    c = '\n';
                if (m_OnValidateInput != null)
                    c = m_OnValidateInput(new string(rebuilt, 0, length), length, c);
                else if (validate)
                    c = Validate(ref facts, length, c, false);
                if (c == '\n' && m_LineType == LineType.MultiLineSubmit)
                {
                    // The text submitted keeps the limit as the text typed on does.
                    if (m_CharacterLimit > 0 && length > m_CharacterLimit)
                        length = m_CharacterLimit;
                    m_Text = new string(rebuilt, 0, length);
                    m_Keyboard.text = m_Text;
                    OnDeselect(null);
                    return false;
                }
                if (c == 0)
                    continue;
                rebuilt[length++] = c;
                if (validate)
                    facts.Appended(c);
            }
            if (m_CharacterLimit > 0 && length > m_CharacterLimit)
                length = m_CharacterLimit;
            m_Text = new string(rebuilt, 0, length);
            return true;
        }

        // Without a validation callback or rule, the rebuild changes only the
        // code units this finds: 3 and 13 (made line breaks), 0 (dropped) and
        // a line break that submits.
        static bool PassesUnfiltered(string val, bool lineBreakSubmits)
        {
            for (int i = 0; i < val.Length; ++i)
            {
                char c = val[i];
                if (c <= '\r' && (c == '\r' || c == (char)3 || c == (char)0 || (c == '\n' && lineBreakSubmits)))
                    return false;
            }
            return true;
        }

        public virtual void OnSelectedUpdate(BaseEventData eventData)
        {
            if (!isFocused)
                return;
            bool consumed = false;
            while (Event.PopEvent(m_ProcessingEvent))
            {
                if (m_ProcessingEvent.rawType == EventType.KeyDown)
                {
                    consumed = true;
                    if (KeyPressed(m_ProcessingEvent) == EditState.Finish)
                    {
                        DeactivateInputField();
                        break;
                    }
                }
                EventType type = m_ProcessingEvent.type;
                if ((type == EventType.CommandEvent13 || type == EventType.CommandEvent14) &&
                    m_ProcessingEvent.commandName != null)
                {
                    if (s_Commands == null)
                        s_Commands = new Dictionary<string, int> { { kSelectAllCommand, kSelectAllCommandId } };
                    int command;
                    if (s_Commands.TryGetValue(m_ProcessingEvent.commandName, out command) &&
                        command == kSelectAllCommandId)
                    {
                        SelectAll();
                        consumed = true;
                    }
                }
            }
            if (consumed)
                UpdateLabel();
            if (eventData != null)
                eventData.MarkUsed();
        }

        public void ProcessEvent(Event e)
        {
            KeyPressed(e);
        }

        // ---- Keys ------------------------------------------------------------------------------

        protected EditState KeyPressed(Event evt)
        {
            int modifiers = (int)evt.modifiers;
            int platform = (int)Application.platform;
            int commandBit = platform == 0 || platform == 1 || platform == 3 ? kCommand : kControl;
            bool command = (modifiers & commandBit) != 0;
            bool shift = (modifiers & kShift) != 0;
            bool alt = (modifiers & kAlt) != 0;
            bool commandOnly = command && !alt && !shift;

            switch ((int)evt.keyCode)
            {
                case kBackspace:
                    Backspace();
                    return EditState.Continue;
                case kDelete:
                    ForwardSpace();
                    return EditState.Continue;
                case kHome:
                    MoveTextStart(shift);
                    return EditState.Continue;
                case kEnd:
                    MoveTextEnd(shift);
                    return EditState.Continue;
                case kKeyA:
                    if (commandOnly)
                    {
                        SelectAll();
                        return EditState.Continue;
                    }
                    break;
                case kKeyC:
                    if (commandOnly)
                    {
                        clipboard = m_InputType != InputType.Password ? GetSelectedString() : "";
                        return EditState.Continue;
                    }
                    break;
                case kKeyV:
                    if (commandOnly)
                    {
                        Append(clipboard);
                        return EditState.Continue;
                    }
                    break;
                case kKeyX:
                    if (commandOnly)
                    {
                        clipboard = m_InputType != InputType.Password ? GetSelectedString() : "";
                        Delete();
                        SendOnValueChanged();
                        UpdateLabel();
                        return EditState.Continue;
                    }
                    break;
                case kLeftArrow:
                    MoveLeft(shift, command);
                    return EditState.Continue;
                case kRightArrow:
                    MoveRight(shift, command);
                    return EditState.Continue;
                case kUpArrow:
                    MoveUp(shift);
                    return EditState.Continue;
                case kDownArrow:
                    MoveDown(shift);
                    return EditState.Continue;
                case kReturn:
                case kKeypadEnter:
                    if (m_LineType != LineType.MultiLineNewline)
                        return EditState.Finish;
                    break;
                case kEscape:
                    m_WasCanceled = true;
                    return EditState.Finish;
            }

            char c = evt.character;
            if (!multiLine && (c == '\t' || c == '\r' || c == '\n'))
                return EditState.Continue;
            if (c == '\r' || c == (char)3)
                c = '\n';
            if (IsValidChar(c))
                Append(c);
            if (c == 0 && compositionString.Length > 0)
                UpdateLabel();
            return EditState.Continue;
        }

        // ---- Caret and selection movement ------------------------------------------------------

        protected void SelectAll()
        {
            caretPositionInternal = text.Length;
            caretSelectPositionInternal = 0;
        }

        public void MoveTextEnd(bool shift)
        {
            int position = text.Length;
            if (shift)
            {
                caretSelectPositionInternal = position;
            }
            else
            {
                caretPositionInternal = position;
                caretSelectPositionInternal = caretPositionInternal;
            }
            UpdateLabel();
        }

        public void MoveTextStart(bool shift)
        {
            if (shift)
            {
                caretSelectPositionInternal = 0;
            }
            else
            {
                caretPositionInternal = 0;
                caretSelectPositionInternal = caretPositionInternal;
            }
            UpdateLabel();
        }

        void MoveLeft(bool shift, bool ctrl)
        {
            if (hasSelection && !shift)
            {
                caretPositionInternal = caretSelectPositionInternal =
                    Math.Min(caretPositionInternal, caretSelectPositionInternal);
                return;
            }
            int position = ctrl ? FindPrevWordBegin() : caretSelectPositionInternal - 1;
            if (shift)
                caretSelectPositionInternal = position;
            else
                caretSelectPositionInternal = caretPositionInternal = position;
        }

        void MoveRight(bool shift, bool ctrl)
        {
            if (hasSelection && !shift)
            {
                caretPositionInternal = caretSelectPositionInternal =
                    Math.Max(caretPositionInternal, caretSelectPositionInternal);
                return;
            }
            int position = ctrl ? FindNextWordBegin() : caretSelectPositionInternal + 1;
            if (shift)
                caretSelectPositionInternal = position;
            else
                caretSelectPositionInternal = caretPositionInternal = position;
        }

        void MoveUp(bool shift)
        {
            MoveUp(shift, true);
        }

        void MoveUp(bool shift, bool goToFirstChar)
        {
            if (hasSelection && !shift)
                caretPositionInternal = caretSelectPositionInternal =
                    Math.Min(caretPositionInternal, caretSelectPositionInternal);
            int position = multiLine ? LineUpCharacterPosition(caretSelectPositionInternal, goToFirstChar) : 0;
            if (shift)
                caretSelectPositionInternal = position;
            else
                caretPositionInternal = caretSelectPositionInternal = position;
        }

        void MoveDown(bool shift)
        {
            MoveDown(shift, true);
        }

        void MoveDown(bool shift, bool goToLastChar)
        {
            if (hasSelection && !shift)
                caretPositionInternal = caretSelectPositionInternal =
                    Math.Max(caretPositionInternal, caretSelectPositionInternal);
            int position = multiLine ? LineDownCharacterPosition(caretSelectPositionInternal, goToLastChar)
                                     : text.Length;
            if (shift)
                caretSelectPositionInternal = position;
            else
                caretPositionInternal = caretSelectPositionInternal = position;
        }

        int FindNextWordBegin()
        {
            string current = text;
            if (caretSelectPositionInternal + 1 >= current.Length)
                return current.Length;
            int separator = current.IndexOfAny(kSeparators, caretSelectPositionInternal + 1);
            return separator == -1 ? current.Length : separator + 1;
        }

        int FindPrevWordBegin()
        {
            string current = text;
            int from = caretSelectPositionInternal - 2;
            if (from < 0)
                return 0;
            if (from >= current.Length)
                from = current.Length - 1;
            if (from < 0)
                return 0;
            int separator = current.LastIndexOfAny(kSeparators, from);
            return separator == -1 ? 0 : separator + 1;
        }

        // ---- Lines of a layout -------------------------------------------------------------------

        int DetermineCharacterLine(int charPos, TextGenerator generator)
        {
            IList<UILineInfo> lines = generator.lines;
            for (int i = 0; i < lines.Count - 1; ++i)
            {
                if (lines[i + 1].startCharIdx > charPos)
                    return i;
            }
            return lines.Count - 1;
        }

        static int GetLineStartPosition(TextGenerator generator, int line)
        {
            IList<UILineInfo> lines = generator.lines;
            line = Mathf.Clamp(line, 0, lines.Count - 1);
            return lines[line].startCharIdx;
        }

        // Exclusive: the line's last character is one before it.
        static int GetLineEndPosition(TextGenerator generator, int line)
        {
            line = Math.Max(line, 0);
            IList<UILineInfo> lines = generator.lines;
            if (line + 1 < lines.Count)
                return lines[line + 1].startCharIdx;
            return generator.characterCountVisible;
        }

        int LineUpCharacterPosition(int originalPos, bool goToFirstChar)
        {
            TextGenerator generator = cachedInputTextGenerator;
            if (originalPos >= generator.characterCountVisible)
                return 0;
            IList<UICharInfo> characters = generator.characters;
            IList<UILineInfo> lines = generator.lines;
            float originX = characters[originalPos].cursorPos.x;
            int originLine = DetermineCharacterLine(originalPos, generator);
            if (originLine <= 0)
                return goToFirstChar ? 0 : originalPos;
            int endCharIdx = lines[originLine].startCharIdx - 1;
            for (int i = lines[originLine - 1].startCharIdx; i < endCharIdx && i < characters.Count; ++i)
            {
                if (characters[i].cursorPos.x >= originX)
                    return i;
            }
            return endCharIdx;
        }

        int LineDownCharacterPosition(int originalPos, bool goToLastChar)
        {
            TextGenerator generator = cachedInputTextGenerator;
            if (originalPos >= generator.characterCountVisible)
                return text.Length;
            IList<UICharInfo> characters = generator.characters;
            IList<UILineInfo> lines = generator.lines;
            float originX = characters[originalPos].cursorPos.x;
            int originLine = DetermineCharacterLine(originalPos, generator);
            if (originLine + 1 >= lines.Count)
                return goToLastChar ? text.Length : originalPos;
            int endCharIdx = GetLineEndPosition(generator, originLine + 1);
            for (int i = lines[originLine + 1].startCharIdx; i < endCharIdx && i < characters.Count; ++i)
            {
                if (characters[i].cursorPos.x >= originX)
                    return i;
            }
            return endCharIdx;
        }

        // ---- Pointer and drag ----------------------------------------------------------------------

        bool MayDrag(PointerEventData eventData)
        {
            return IsActive() && IsInteractable() && eventData.button == PointerButton.Left &&
                   m_TextComponent != null && m_Keyboard == null;
        }

        public virtual void OnBeginDrag(PointerEventData eventData)
        {
            if (MayDrag(eventData))
                m_UpdateDrag = true;
        }

        public virtual void OnEndDrag(PointerEventData eventData)
        {
            if (MayDrag(eventData))
                m_UpdateDrag = false;
        }

        public virtual void OnDrag(PointerEventData eventData)
        {
            if (!MayDrag(eventData))
                return;
            Vector2 local;
            RectTransformUtility.ScreenPointToLocalPointInRectangle(m_TextComponent.rectTransform, eventData.position,
                                                                    eventData.pressCamera, out local);
            caretSelectPositionInternal = GetCharacterIndexFromPosition(local) + m_DrawStart;
            MarkGeometryAsDirty();
            m_DragPositionOutOfBounds = !RectTransformUtility.RectangleContainsScreenPoint(
                m_TextComponent.rectTransform, eventData.position, eventData.pressCamera);
            if (m_DragPositionOutOfBounds && m_DragCoroutine == null)
                m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
            eventData.MarkUsed();
        }

        // While a drag stays outside the text, the selection grows towards
        // it a step at a time.
        IEnumerator MouseDragOutsideRect(PointerEventData eventData)
        {
            while (m_UpdateDrag && m_DragPositionOutOfBounds && m_TextComponent != null)
            {
                Vector2 local;
                RectTransformUtility.ScreenPointToLocalPointInRectangle(m_TextComponent.rectTransform,
                                                                        eventData.position, eventData.pressCamera,
                                                                        out local);
                Rect rect = m_TextComponent.rectTransform.rect;
                if (multiLine)
                {
                    if (local.y > rect.yMax)
                        MoveUp(true, true);
                    else if (local.y < rect.yMin)
                        MoveDown(true, true);
                }
                else
                {
                    if (local.x < rect.xMin)
                        MoveLeft(true, false);
                    else if (local.x > rect.xMax)
                        MoveRight(true, false);
                }
                UpdateLabel();
                yield return new WaitForSeconds(multiLine ? 0.1f : 0.05f);
            }
            m_DragCoroutine = null;
        }

        public override void OnPointerDown(PointerEventData eventData)
        {
            if (!MayDrag(eventData))
                return;
            if (EventSystem.currentSystem != null)
                EventSystem.currentSystem.SetSelection(gameObject, eventData);
            bool hadFocus = m_AllowInput;
            base.OnPointerDown(eventData);
            if (keyboardPlatform && (m_Keyboard == null || !m_Keyboard.active))
            {
                OnSelect(eventData);
                return;
            }
            if (hadFocus)
            {
                Vector2 local = ScreenToLocal(eventData.position);
                caretSelectPositionInternal = caretPositionInternal = GetCharacterIndexFromPosition(local) + m_DrawStart;
            }
            UpdateLabel();
            eventData.MarkUsed();
        }

        // A screen point in the text graphic's space: overlay canvases map
        // screen to canvas directly, the others through their camera's ray
        // onto the text's plane.
        public Vector2 ScreenToLocal(Vector2 screen)
        {
            if (m_TextComponent == null)
                return screen;
            Canvas canvas = m_TextComponent.canvas;
            if (canvas == null)
                return screen;
            Transform textTransform = m_TextComponent.transform;
            Vector3 position = Vector3.zero;
            if (canvas.renderMode == RenderMode.ScreenSpaceOverlay)
            {
                position = textTransform.InverseTransformPoint(new Vector3(screen.x, screen.y, 0f));
            }
            else if (canvas.worldCamera != null)
            {
                Ray ray = canvas.worldCamera.ScreenPointToRay(new Vector3(screen.x, screen.y, 0f));
                Plane plane = new Plane(textTransform.forward, textTransform.position);
                float distance;
                plane.Raycast(ray, out distance);
                position = textTransform.InverseTransformPoint(ray.GetPoint(distance));
            }
            return new Vector2(position.x, position.y);
        }

        // The index, in the shown string, nearest a point of the text
        // graphic's space.
        protected int GetCharacterIndexFromPosition(Vector2 pos)
        {
            TextGenerator generator = m_TextComponent.cachedTextGenerator;
            IList<UILineInfo> lines = generator.lines;
            if (lines.Count == 0)
                return 0;
            int line = GetUnclampedCharacterLineFromPosition(pos, generator);
            if (line < 0)
                return 0;
            if (line >= lines.Count)
                return generator.characterCountVisible;
            IList<UICharInfo> characters = generator.characters;
            float pixelsPerUnit = m_TextComponent.pixelsPerUnit;
            int end = GetLineEndPosition(generator, line);
            for (int i = lines[line].startCharIdx; i < end && i < generator.characterCountVisible; ++i)
            {
                UICharInfo info = characters[i];
                float charX = info.cursorPos.x / pixelsPerUnit;
                float width = info.charWidth / pixelsPerUnit;
                if (pos.x - charX < charX + width - pos.x)
                    return i;
            }
            return end;
        }

        int GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator generator)
        {
            if (!multiLine)
                return 0;
            float y = pos.y * m_TextComponent.pixelsPerUnit;
            float lastBottom = 0f;
            IList<UILineInfo> lines = generator.lines;
            for (int i = 0; i < lines.Count; ++i)
            {
                float top = lines[i].topY;
                float bottom = top - lines[i].height;
                if (y > top)
                {
                    float leading = top - lastBottom;
                    return y > top - 0.5f * leading ? i - 1 : i;
                }
                if (y > bottom)
                    return i;
                lastBottom = bottom;
            }
            return lines.Count;
        }

        // ---- Caret blink --------------------------------------------------------------------------

        void SetCaretVisible()
        {
            if (!m_AllowInput)
                return;
            m_CaretVisible = true;
            m_BlinkStartTime = Time.unscaledTime;
            SetCaretActive();
        }

        void SetCaretActive()
        {
            if (!m_AllowInput)
                return;
            if (m_CaretBlinkRate > 0f)
            {
                if (m_BlinkCoroutine == null)
                    m_BlinkCoroutine = StartCoroutine(CaretBlink());
            }
            else
            {
                m_CaretVisible = true;
            }
        }

        IEnumerator CaretBlink()
        {
            m_CaretVisible = true;
            yield return null;
            while (isFocused && m_CaretBlinkRate > 0f)
            {
                float period = 1f / m_CaretBlinkRate;
                bool on = (Time.unscaledTime - m_BlinkStartTime) % period < period * 0.5f;
                if (m_CaretVisible != on)
                {
                    m_CaretVisible = on;
                    if (!hasSelection)
                        MarkGeometryAsDirty();
                }
                yield return null;
            }
            m_BlinkCoroutine = null;
        }
    }
}
