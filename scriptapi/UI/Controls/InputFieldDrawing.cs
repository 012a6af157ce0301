using System;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    // What the field shows: the window of its text that fits (scrolling with
    // the caret), the caret object over the text graphic, and the caret or
    // selection quads drawn into it.
    //
    // Two layouts are in play: cachedInputTextGenerator lays out the whole
    // display string (the window and line-wise movement use it), the text
    // graphic's own generator the windowed string it shows (caret, highlight
    // and pointer hits use it, so their indices are relative to m_DrawStart).
    public partial class InputField
    {
        const string kCaretSuffix = " Caret";
        // Not saved with the scene, kept while unreferenced.
        const HideFlags kCaretHideFlags = (HideFlags)52;

        protected void UpdateLabel()
        {
            if (m_TextComponent == null || m_TextComponent.font == null || m_PreventFontCallback)
                return;
            m_PreventFontCallback = true;
            string current = text;
            string composition = compositionString;
            string fullText = current;
            if (composition.Length > 0)
            {
                int at = Mathf.Clamp(m_CaretPosition, 0, current.Length);
                fullText = current.Substring(0, at) + composition + current.Substring(at);
            }
            string display = m_InputType == InputType.Password ? new string(m_AsteriskChar, fullText.Length) : fullText;
            bool isEmpty = string.IsNullOrEmpty(fullText);
            if (m_Placeholder != null)
                m_Placeholder.enabled = isEmpty && !isFocused;
            if (!m_AllowInput)
            {
                m_DrawStart = 0;
                m_DrawEnd = m_Text.Length;
            }
            bool shownAlready = false;
            if (!isEmpty)
            {
                TextGenerationSettings settings = m_TextComponent.GetGenerationSettings(m_TextComponent.rectTransform.rect.size);
                settings.generateOutOfBounds = true;
                cachedInputTextGenerator.Populate(display, settings);
                SetDrawRangeToContainCaretPosition(caretSelectPositionInternal);
                int start = Mathf.Clamp(m_DrawStart, 0, display.Length);
                int end = Mathf.Clamp(m_DrawEnd, start, display.Length);
                // A window that shows what it showed already (the text
                // changed outside it, or only the caret moved) makes no
                // string: the plain text graphic's setter would drop it.
                if (start != 0 || end != display.Length)
                {
                    shownAlready = ShowsAlready(display, start, end - start);
                    if (!shownAlready)
                        display = display.Substring(start, end - start);
                }
                SetCaretVisible();
            }
            if (!shownAlready)
                m_TextComponent.text = isEmpty ? string.Empty : display;
            MarkGeometryAsDirty();
            m_PreventFontCallback = false;
        }

        // The text graphic, of the plain text class (a derived one may do more
        // on every set), holds exactly these code units of display.
        bool ShowsAlready(string display, int start, int length)
        {
            if (m_TextComponent.GetType() != typeof(Text))
                return false;
            string shown = m_TextComponent.text;
            return shown != null && shown.Length == length && string.CompareOrdinal(display, start, shown, 0, length) == 0;
        }

        // Both ends of the selection are inside the shown window.
        bool IsSelectionVisible()
        {
            if (m_DrawStart > caretPositionInternal || m_DrawStart > caretSelectPositionInternal)
                return false;
            if (m_DrawEnd < caretPositionInternal || m_DrawEnd < caretSelectPositionInternal)
                return false;
            return true;
        }

        // Moves the window [m_DrawStart, m_DrawEnd) only as far as it must to
        // hold the caret: whole lines in a multi-line field, characters of a
        // single line by their advances.
        void SetDrawRangeToContainCaretPosition(int caretPos)
        {
            TextGenerator generator = cachedInputTextGenerator;
            // A single line needs no line records: their copy is left unmade.
            if (generator.lineCount <= 0)
                return;
            Vector2 extents = generator.rectExtents.size;
            if (multiLine)
            {
                IList<UILineInfo> lines = generator.lines;
                int caretLine = DetermineCharacterLine(caretPos, generator);
                int height = (int)extents.y;
                if (m_DrawEnd <= caretPos)
                {
                    // The caret's line is the last shown; as many whole lines
                    // above it as fit.
                    m_DrawEnd = GetLineEndPosition(generator, caretLine);
                    for (int i = caretLine; i >= 0 && i < lines.Count; --i)
                    {
                        height -= lines[i].height;
                        if (height < 0)
                            break;
                        m_DrawStart = GetLineStartPosition(generator, i);
                    }
                }
                else
                {
                    if (m_DrawStart > caretPos)
                        m_DrawStart = GetLineStartPosition(generator, caretLine);
                    int startLine = DetermineCharacterLine(m_DrawStart, generator);
                    int endLine = startLine;
                    m_DrawEnd = GetLineEndPosition(generator, endLine);
                    height -= lines[endLine].height;
                    // Grow downward first, upward only when nothing is left below.
                    while (true)
                    {
                        if (endLine < lines.Count - 1)
                        {
                            ++endLine;
                            if (height < lines[endLine].height)
                                break;
                            m_DrawEnd = GetLineEndPosition(generator, endLine);
                            height -= lines[endLine].height;
                        }
                        else if (startLine > 0)
                        {
                            --startLine;
                            if (height < lines[startLine].height)
                                break;
                            m_DrawStart = GetLineStartPosition(generator, startLine);
                            height -= lines[startLine].height;
                        }
                        else
                        {
                            break;
                        }
                    }
                }
                return;
            }

            // The generator's own list (it hands out no other kind; anything
            // else would be copied): each width is then one call, not an
            // interface dispatch, and is read once.
            IList<UICharInfo> listed = generator.characters;
            List<UICharInfo> characters = listed as List<UICharInfo> ?? new List<UICharInfo>(listed);
            int visible = Math.Min(generator.characterCountVisible, characters.Count);
            float maxWidth = extents.x;
            int drawStart = m_DrawStart;
            int drawEnd = m_DrawEnd;
            if (drawEnd > visible)
                drawEnd = visible;
            float width = 0f;
            if (caretPos > drawEnd || (caretPos == drawEnd && drawStart > 0))
            {
                // The caret at the right edge: the window ends there and
                // reaches left as far as the characters fit.
                drawEnd = caretPos;
                for (drawStart = Math.Min(drawEnd, characters.Count) - 1; drawStart >= 0; --drawStart)
                {
                    float charWidth = characters[drawStart].charWidth;
                    if (width + charWidth > maxWidth)
                        break;
                    width += charWidth;
                }
                ++drawStart;
            }
            else
            {
                if (caretPos < drawStart)
                    drawStart = caretPos;
                drawEnd = drawStart;
            }
            while (drawEnd < visible)
            {
                width += characters[drawEnd].charWidth;
                if (width > maxWidth)
                    break;
                ++drawEnd;
            }
            m_DrawStart = drawStart;
            m_DrawEnd = drawEnd;
        }

        protected virtual void UpdateGeometry()
        {
            // Where the keyboard shows its own text line the field draws no caret.
            if (!shouldHideMobileInput)
                return;
            if (m_CachedInputRenderer == null && m_TextComponent != null)
                CreateCaretObject();
            if (m_CachedInputRenderer == null)
                return;
            FillCaretMesh(mesh);
            m_CachedInputRenderer.SetMesh(mesh);
        }

        // The caret draws on an object of its own, first among the text's
        // siblings so that it lies under the text, kept out of any layout.
        void CreateCaretObject()
        {
            GameObject go = new GameObject(transform.name + kCaretSuffix);
            go.hideFlags = kCaretHideFlags;
            caretRectTrans = go.AddComponent<RectTransform>();
            go.transform.SetParent(m_TextComponent.transform.parent, true);
            go.transform.SetAsFirstSibling();
            go.layer = gameObject.layer;
            m_CachedInputRenderer = go.AddComponent<CanvasRenderer>();
            m_CachedInputRenderer.SetMaterial(Graphic.defaultGraphicMaterial, Texture2D.whiteTexture);
            go.AddComponent<LayoutElement>().ignoreLayout = true;
            AssignPositioningIfNeeded();
        }

        void AssignPositioningIfNeeded()
        {
            if (m_TextComponent == null || caretRectTrans == null)
                return;
            RectTransform source = m_TextComponent.rectTransform;
            if (caretRectTrans.localPosition != source.localPosition ||
                caretRectTrans.localRotation != source.localRotation ||
                caretRectTrans.localScale != source.localScale || caretRectTrans.anchorMin != source.anchorMin ||
                caretRectTrans.anchorMax != source.anchorMax ||
                caretRectTrans.anchoredPosition != source.anchoredPosition ||
                caretRectTrans.sizeDelta != source.sizeDelta || caretRectTrans.pivot != source.pivot)
            {
                caretRectTrans.localPosition = source.localPosition;
                caretRectTrans.localRotation = source.localRotation;
                caretRectTrans.localScale = source.localScale;
                caretRectTrans.anchorMin = source.anchorMin;
                caretRectTrans.anchorMax = source.anchorMax;
                caretRectTrans.anchoredPosition = source.anchoredPosition;
                caretRectTrans.sizeDelta = source.sizeDelta;
                caretRectTrans.pivot = source.pivot;
            }
        }

        void FillCaretMesh(Mesh vbo)
        {
            using (VertexHelper helper = new VertexHelper())
            {
                if (isFocused && m_TextComponent != null)
                {
                    Rect rect = m_TextComponent.rectTransform.rect;
                    Vector2 size = rect.size;
                    Vector2 pivot = Text.GetTextAnchorPivot(m_TextComponent.alignment);
                    Vector2 reference = new Vector2(Mathf.Lerp(rect.xMin, rect.xMax, pivot.x),
                                                    Mathf.Lerp(rect.yMin, rect.yMax, pivot.y));
                    Vector2 rounded = m_TextComponent.PixelAdjustPoint(reference);
                    // The fraction of a pixel by which the text mesh is shifted.
                    Vector2 offset = rounded - reference + new Vector2(size.x * pivot.x, size.y * pivot.y);
                    offset.x -= Mathf.Floor(0.5f + offset.x);
                    offset.y -= Mathf.Floor(0.5f + offset.y);
                    if (!hasSelection)
                        GenerateCaret(helper, offset);
                    else
                        GenerateHighlight(helper, offset);
                }
                helper.FillMesh(vbo);
            }
        }

        void CreateCursorVerts()
        {
            m_CursorVerts = new UIVertex[4];
            for (int i = 0; i < m_CursorVerts.Length; ++i)
            {
                m_CursorVerts[i] = UIVertex.simpleVert;
                m_CursorVerts[i].uv0 = Vector2.zero;
            }
        }

        void GenerateCaret(VertexHelper vbo, Vector2 offset)
        {
            if (!m_CaretVisible)
                return;
            if (m_CursorVerts == null)
                CreateCursorVerts();
            float width = m_CaretWidth;
            int pos = Math.Max(0, caretPositionInternal - m_DrawStart);
            TextGenerator generator = m_TextComponent.cachedTextGenerator;
            if (generator == null)
                return;
            IList<UILineInfo> lines = generator.lines;
            if (lines.Count == 0)
                return;
            float pixelsPerUnit = m_TextComponent.pixelsPerUnit;
            IList<UICharInfo> characters = generator.characters;
            float x = 0f;
            if ((pos == 0 || pos <= generator.characterCountVisible) && pos < characters.Count)
                x = characters[pos].cursorPos.x;
            x /= pixelsPerUnit;
            float xMax = m_TextComponent.rectTransform.rect.xMax;
            if (x > xMax)
                x = xMax;
            int line = DetermineCharacterLine(pos, generator);
            float top = lines[line].topY / pixelsPerUnit;
            float height = lines[line].height / pixelsPerUnit;
            Color32 color = caretColor;
            for (int i = 0; i < m_CursorVerts.Length; ++i)
                m_CursorVerts[i].color = color;
            m_CursorVerts[0].position = new Vector3(x, top - height, 0f);
            m_CursorVerts[1].position = new Vector3(x + width, top - height, 0f);
            m_CursorVerts[2].position = new Vector3(x + width, top, 0f);
            m_CursorVerts[3].position = new Vector3(x, top, 0f);
            for (int i = 0; i < m_CursorVerts.Length; ++i)
            {
                m_CursorVerts[i].position.x += offset.x;
                m_CursorVerts[i].position.y += offset.y;
            }
            vbo.AddUIVertexQuad(m_CursorVerts);
            Input.compositionCursorPos = new Vector2(x, Screen.height - top);
        }

        // One quad per line the selection touches, from its first selected
        // character's left edge to its last one's right edge.
        void GenerateHighlight(VertexHelper vbo, Vector2 offset)
        {
            int a = Math.Max(0, caretPositionInternal - m_DrawStart);
            int b = Math.Max(0, caretSelectPositionInternal - m_DrawStart);
            int start = Math.Min(a, b);
            int last = Math.Max(a, b) - 1;
            TextGenerator generator = m_TextComponent.cachedTextGenerator;
            IList<UILineInfo> lines = generator.lines;
            if (lines.Count <= 0)
                return;
            IList<UICharInfo> characters = generator.characters;
            float pixelsPerUnit = m_TextComponent.pixelsPerUnit;
            Rect rect = m_TextComponent.rectTransform.rect;
            int line = DetermineCharacterLine(start, generator);
            int lineEnd = GetLineEndPosition(generator, line);
            UIVertex vert = UIVertex.simpleVert;
            vert.uv0 = Vector2.zero;
            vert.color = m_SelectionColor;
            int visible = Math.Min(generator.characterCountVisible, characters.Count);
            for (int i = start; i <= last && i < visible && line < lines.Count; ++i)
            {
                if (i + 1 != lineEnd && i != last)
                    continue;
                UICharInfo first = characters[start], end = characters[i];
                float left = first.cursorPos.x / pixelsPerUnit;
                float top = lines[line].topY / pixelsPerUnit;
                float right = (end.cursorPos.x + end.charWidth) / pixelsPerUnit;
                float bottom = top - lines[line].height / pixelsPerUnit;
                if (right > rect.xMax || right < rect.xMin)
                    right = rect.xMax;
                int k = vbo.currentVertCount;
                AddShifted(vbo, ref vert, left, bottom, offset);
                AddShifted(vbo, ref vert, right, bottom, offset);
                AddShifted(vbo, ref vert, right, top, offset);
                AddShifted(vbo, ref vert, left, top, offset);
                vbo.AddTriangle(k, k + 1, k + 2);
                vbo.AddTriangle(k + 2, k + 3, k);
                start = i + 1;
                ++line;
                lineEnd = GetLineEndPosition(generator, line);
            }
        }

        static void AddShifted(VertexHelper vbo, ref UIVertex vert, float x, float y, Vector2 offset)
        {
            vert.position = new Vector3(x + offset.x, y + offset.y, 0f);
            vbo.AddVert(vert);
        }
    }
}
