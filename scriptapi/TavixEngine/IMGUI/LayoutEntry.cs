using System;
using System.Text;

namespace TavixEngine
{
    // One rectangle-requesting element of the automatic layout: its width and
    // height ranges (a maximum of 0 is unlimited while a group measures),
    // stretch weights, the rectangle the last placement gave it and the style
    // whose margin it keeps to.
    internal class LayoutEntry
    {
        internal float minWidth;
        internal float maxWidth;
        internal float minHeight;
        internal float maxHeight;
        internal Rect rect = new Rect(0f, 0f, 0f, 0f);
        internal int stretchWidth;
        internal int stretchHeight;
        GUIStyle m_Style = GUIStyle.none;

        // Indentation of the diagnostic text only.
        internal static int indent;

        internal LayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            if (style == null)
                style = GUIStyle.none;
            this.style = style;
        }

        internal GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value;
                ApplyStyleSettings(value);
            }
        }

        // A space contributes its size but no margins and no margin collapse.
        internal bool isSpace
        {
            get { return ReferenceEquals(m_Style, GUILayoutUtility.s_SpaceStyle); }
        }

        internal virtual RectOffset margin
        {
            get { return style.margin; }
        }

        internal virtual void CalcWidth()
        {
        }

        internal virtual void CalcHeight()
        {
        }

        internal virtual void SetHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        internal virtual void SetVertical(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        internal virtual void ApplyStyleSettings(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0f && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0f && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        // Options in order; a value of the wrong boxed type raises
        // InvalidCastException (a null one NullReferenceException) with the
        // options before it applied.
        internal virtual void ApplyOptions(LayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (LayoutOption option in options)
            {
                switch (option.kind)
                {
                    case LayoutOption.kFixedWidth:
                        minWidth = maxWidth = (float)option.value;
                        stretchWidth = 0;
                        break;
                    case LayoutOption.kFixedHeight:
                        minHeight = maxHeight = (float)option.value;
                        stretchHeight = 0;
                        break;
                    case LayoutOption.kMinWidth:
                        minWidth = (float)option.value;
                        if (minWidth > maxWidth)
                            maxWidth = minWidth;
                        break;
                    case LayoutOption.kMaxWidth:
                        maxWidth = (float)option.value;
                        if (maxWidth < minWidth)
                            minWidth = maxWidth;
                        stretchWidth = 0;
                        break;
                    case LayoutOption.kMinHeight:
                        minHeight = (float)option.value;
                        if (minHeight > maxHeight)
                            maxHeight = minHeight;
                        break;
                    case LayoutOption.kMaxHeight:
                        maxHeight = (float)option.value;
                        if (maxHeight < minHeight)
                            minHeight = maxHeight;
                        stretchHeight = 0;
                        break;
                    case LayoutOption.kStretchWidth:
                        stretchWidth = (int)option.value;
                        break;
                    case LayoutOption.kStretchHeight:
                        stretchHeight = (int)option.value;
                        break;
                }
            }
            if (maxWidth != 0f && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0f && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.Append(' ', indent);
            AppendLine(text);
            return text.ToString();
        }

        // "<style> <class> x..xMax, y..yMax (w min..max[ stretch], h min..max[ stretch])"
        internal void AppendLine(StringBuilder text)
        {
            text.Append(style != null ? style.name : "").Append(' ').Append(GetType().Name).Append(' ');
            text.Append(rect.x).Append("..").Append(rect.x + rect.width).Append(", ");
            text.Append(rect.y).Append("..").Append(rect.y + rect.height);
            text.Append(" (w ").Append(minWidth).Append("..").Append(maxWidth);
            if (stretchWidth != 0)
                text.Append(" stretch");
            text.Append(", h ").Append(minHeight).Append("..").Append(maxHeight);
            if (stretchHeight != 0)
                text.Append(" stretch");
            text.Append(')');
        }
    }
}
