using System;
using System.Collections.Generic;
using System.Text;

namespace TavixEngine
{
    // An ordered container of layout entries laid out in a column (vertical)
    // or a row. Measuring takes all widths first (CalcWidth), then all
    // heights; placing hands each child its rectangle. Neighbouring margins
    // collapse to the larger one; without a style the children's outer
    // margins become the group's own margin, with one they are absorbed by
    // its padding. Mind the crossed option flags: a height option changes
    // how widths treat margins and a width option how heights do.
    internal class LayoutGroup : LayoutEntry
    {
        internal List<LayoutEntry> entries = new List<LayoutEntry>();
        internal bool isVertical = true;
        internal bool resetCoords = false;
        internal float spacing;
        internal bool isWindow = false;
        internal int windowID = -1;
        internal int cursor;
        internal int stretchableCountX = 100;
        internal int stretchableCountY = 100;
        internal bool heightOptionGiven;
        internal bool widthOptionGiven;
        internal float childMinWidth = 100f;
        internal float childMaxWidth = 100f;
        internal float childMinHeight = 100f;
        internal float childMaxHeight = 100f;
        readonly RectOffset m_Margin = new RectOffset();

        internal LayoutGroup()
            : base(0f, 0f, 0f, 0f, GUIStyle.none)
        {
        }

        internal override RectOffset margin
        {
            get { return m_Margin; }
        }

        internal override void ApplyOptions(LayoutOption[] options)
        {
            if (options == null)
                return;
            base.ApplyOptions(options);
            foreach (LayoutOption option in options)
            {
                switch (option.kind)
                {
                    case LayoutOption.kFixedWidth:
                    case LayoutOption.kMinWidth:
                    case LayoutOption.kMaxWidth:
                        widthOptionGiven = true;
                        break;
                    case LayoutOption.kFixedHeight:
                    case LayoutOption.kMinHeight:
                    case LayoutOption.kMaxHeight:
                        heightOptionGiven = true;
                        break;
                    case LayoutOption.kSpacing:
                        spacing = (int)option.value;
                        break;
                }
            }
        }

        internal override void ApplyStyleSettings(GUIStyle style)
        {
            base.ApplyStyleSettings(style);
            RectOffset styleMargin = style.margin;
            m_Margin.left = styleMargin.left;
            m_Margin.right = styleMargin.right;
            m_Margin.top = styleMargin.top;
            m_Margin.bottom = styleMargin.bottom;
        }

        internal void ResetCursor()
        {
            cursor = 0;
        }

        internal override void CalcWidth()
        {
            GUIStyle style = this.style;
            if (entries.Count == 0)
            {
                maxWidth = minWidth = style.padding.horizontal;
                return;
            }
            int leftMarginMin = 0;
            int rightMarginMin = 0;
            childMinWidth = 0f;
            childMaxWidth = 0f;
            stretchableCountX = 0;
            bool first = true;
            if (isVertical)
            {
                for (int e = 0; e < entries.Count; ++e)
                {
                    LayoutEntry entry = entries[e];
                    entry.CalcWidth();
                    if (!entry.isSpace)
                    {
                        int left, right;
                        entry.margin.ReadHorizontal(out left, out right);
                        if (first)
                        {
                            leftMarginMin = left;
                            rightMarginMin = right;
                            first = false;
                        }
                        else
                        {
                            leftMarginMin = Mathf.Min(left, leftMarginMin);
                            rightMarginMin = Mathf.Min(right, rightMarginMin);
                        }
                        // RectOffset.horizontal, without asking for it again.
                        int horizontal = left + right;
                        childMinWidth = Mathf.Max(entry.minWidth + horizontal, childMinWidth);
                        childMaxWidth = Mathf.Max(entry.maxWidth + horizontal, childMaxWidth);
                    }
                    stretchableCountX += entry.stretchWidth;
                }
                childMinWidth -= (float)(leftMarginMin + rightMarginMin);
                childMaxWidth -= (float)(leftMarginMin + rightMarginMin);
            }
            else
            {
                int lastMargin = 0;
                for (int e = 0; e < entries.Count; ++e)
                {
                    LayoutEntry entry = entries[e];
                    entry.CalcWidth();
                    if (!entry.isSpace)
                    {
                        int left, right;
                        entry.margin.ReadHorizontal(out left, out right);
                        int gap;
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                        {
                            gap = lastMargin > left ? lastMargin : left;
                        }
                        childMinWidth += gap + (entry.minWidth + spacing);
                        childMaxWidth += gap + (entry.maxWidth + spacing);
                        lastMargin = right;
                    }
                    else
                    {
                        childMinWidth += entry.minWidth;
                        childMaxWidth += entry.maxWidth;
                    }
                    stretchableCountX += entry.stretchWidth;
                }
                childMinWidth -= spacing;
                childMaxWidth -= spacing;
                leftMarginMin = entries[0].margin.left;
                rightMarginMin = lastMargin;
            }

            float leftPadding;
            float rightPadding;
            if (!ReferenceEquals(style, GUIStyle.none) || heightOptionGiven)
            {
                RectOffset padding = style.padding;
                leftPadding = Mathf.Max(padding.left, leftMarginMin);
                rightPadding = Mathf.Max(padding.right, rightMarginMin);
            }
            else
            {
                m_Margin.left = leftMarginMin;
                m_Margin.right = rightMarginMin;
                leftPadding = 0f;
                rightPadding = 0f;
            }
            minWidth = Mathf.Max(minWidth, childMinWidth + leftPadding + rightPadding);
            if (maxWidth == 0f)
            {
                stretchWidth += stretchableCountX + (style.stretchWidth ? 1 : 0);
                maxWidth = childMaxWidth + leftPadding + rightPadding;
            }
            else
            {
                stretchWidth = 0;
            }
            maxWidth = Mathf.Max(maxWidth, minWidth);
            float fixedWidth = style.fixedWidth;
            if (fixedWidth != 0f)
            {
                maxWidth = minWidth = fixedWidth;
                stretchWidth = 0;
            }
        }

        internal override void CalcHeight()
        {
            GUIStyle style = this.style;
            if (entries.Count == 0)
            {
                maxHeight = minHeight = style.padding.vertical;
                return;
            }
            int topMarginMin = 0;
            int bottomMarginMin = 0;
            childMinHeight = 0f;
            childMaxHeight = 0f;
            stretchableCountY = 0;
            bool first = true;
            if (isVertical)
            {
                int lastMargin = 0;
                for (int e = 0; e < entries.Count; ++e)
                {
                    LayoutEntry entry = entries[e];
                    entry.CalcHeight();
                    if (!entry.isSpace)
                    {
                        int top, bottom;
                        entry.margin.ReadVertical(out top, out bottom);
                        int gap;
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                        {
                            gap = lastMargin > top ? lastMargin : top;
                        }
                        childMinHeight += gap + (entry.minHeight + spacing);
                        childMaxHeight += gap + (entry.maxHeight + spacing);
                        lastMargin = bottom;
                    }
                    else
                    {
                        childMinHeight += entry.minHeight;
                        childMaxHeight += entry.maxHeight;
                    }
                    stretchableCountY += entry.stretchHeight;
                }
                childMinHeight -= spacing;
                childMaxHeight -= spacing;
                topMarginMin = entries[0].margin.top;
                bottomMarginMin = lastMargin;
            }
            else
            {
                for (int e = 0; e < entries.Count; ++e)
                {
                    LayoutEntry entry = entries[e];
                    entry.CalcHeight();
                    if (!entry.isSpace)
                    {
                        int top, bottom;
                        entry.margin.ReadVertical(out top, out bottom);
                        if (first)
                        {
                            topMarginMin = top;
                            bottomMarginMin = bottom;
                            first = false;
                        }
                        else
                        {
                            topMarginMin = Mathf.Min(top, topMarginMin);
                            bottomMarginMin = Mathf.Min(bottom, bottomMarginMin);
                        }
                        childMinHeight = Mathf.Max(entry.minHeight, childMinHeight);
                        childMaxHeight = Mathf.Max(entry.maxHeight, childMaxHeight);
                    }
                    stretchableCountY += entry.stretchHeight;
                }
            }

            float topPadding;
            float bottomPadding;
            if (!ReferenceEquals(style, GUIStyle.none) || widthOptionGiven)
            {
                RectOffset padding = style.padding;
                topPadding = Mathf.Max(padding.top, topMarginMin);
                bottomPadding = Mathf.Max(padding.bottom, bottomMarginMin);
            }
            else
            {
                m_Margin.top = topMarginMin;
                m_Margin.bottom = bottomMarginMin;
                topPadding = 0f;
                bottomPadding = 0f;
            }
            minHeight = Mathf.Max(minHeight, childMinHeight + topPadding + bottomPadding);
            if (maxHeight == 0f)
            {
                stretchHeight += stretchableCountY + (style.stretchHeight ? 1 : 0);
                maxHeight = childMaxHeight + topPadding + bottomPadding;
            }
            else
            {
                stretchHeight = 0;
            }
            maxHeight = Mathf.Max(maxHeight, minHeight);
            float fixedHeight = style.fixedHeight;
            if (fixedHeight != 0f)
            {
                maxHeight = minHeight = fixedHeight;
                stretchHeight = 0;
            }
        }

        internal override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            if (resetCoords)
                x = 0f;
            GUIStyle style = this.style;
            RectOffset padding = style.padding;
            bool styled = !ReferenceEquals(style, GUIStyle.none);
            if (isVertical)
            {
                if (styled)
                {
                    int paddingLeft, paddingRight;
                    padding.ReadHorizontal(out paddingLeft, out paddingRight);
                    for (int e = 0; e < entries.Count; ++e)
                    {
                        LayoutEntry entry = entries[e];
                        int marginLeft, marginRight;
                        entry.margin.ReadHorizontal(out marginLeft, out marginRight);
                        float left = Mathf.Max(paddingLeft, marginLeft);
                        float thisX = x + left;
                        float thisWidth = width - Mathf.Max(paddingRight, marginRight) - left;
                        if (entry.stretchWidth != 0)
                            entry.SetHorizontal(thisX, thisWidth);
                        else
                            entry.SetHorizontal(thisX, Mathf.Clamp(thisWidth, entry.minWidth, entry.maxWidth));
                    }
                }
                else
                {
                    float x0 = x - m_Margin.left;
                    float w0 = width + m_Margin.horizontal;
                    for (int e = 0; e < entries.Count; ++e)
                    {
                        LayoutEntry entry = entries[e];
                        int left, right;
                        entry.margin.ReadHorizontal(out left, out right);
                        float thisWidth = w0 - (left + right);
                        if (entry.stretchWidth != 0)
                            entry.SetHorizontal(x0 + left, thisWidth);
                        else
                            entry.SetHorizontal(x0 + left, Mathf.Clamp(thisWidth, entry.minWidth, entry.maxWidth));
                    }
                }
                return;
            }

            int count = entries.Count;
            if (styled)
            {
                float leftMar = padding.left;
                float rightMar = padding.right;
                if (count != 0)
                {
                    leftMar = Mathf.Max(padding.left, entries[0].margin.left);
                    rightMar = Mathf.Max(padding.right, entries[count - 1].margin.right);
                }
                x += leftMar;
                width -= rightMar + leftMar;
            }
            float toDistribute = width - spacing * (count - 1);
            float scale = 0f;
            if (childMinWidth != childMaxWidth)
                scale = Mathf.Clamp((toDistribute - childMinWidth) / (childMaxWidth - childMinWidth), 0f, 1f);
            float perStretch = 0f;
            if (toDistribute > childMaxWidth && stretchableCountX > 0)
                perStretch = (toDistribute - childMaxWidth) / stretchableCountX;
            int lastMargin = 0;
            bool first = true;
            for (int e = 0; e < count; ++e)
            {
                LayoutEntry entry = entries[e];
                float w = Mathf.Lerp(entry.minWidth, entry.maxWidth, scale) + perStretch * entry.stretchWidth;
                if (!entry.isSpace)
                {
                    int left, right;
                    entry.margin.ReadHorizontal(out left, out right);
                    if (first)
                    {
                        left = 0;
                        first = false;
                    }
                    x += lastMargin > left ? lastMargin : left;
                    lastMargin = right;
                }
                entry.SetHorizontal(GUIStyle.RoundHalfToEven(x), GUIStyle.RoundHalfToEven(w));
                x += w + spacing;
            }
        }

        internal override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            int count = entries.Count;
            if (count == 0)
                return;
            if (resetCoords)
                y = 0f;
            GUIStyle style = this.style;
            RectOffset padding = style.padding;
            bool styled = !ReferenceEquals(style, GUIStyle.none);
            if (!isVertical)
            {
                if (styled)
                {
                    int paddingTop, paddingBottom;
                    padding.ReadVertical(out paddingTop, out paddingBottom);
                    for (int e = 0; e < count; ++e)
                    {
                        LayoutEntry entry = entries[e];
                        int marginTop, marginBottom;
                        entry.margin.ReadVertical(out marginTop, out marginBottom);
                        float top = Mathf.Max(paddingTop, marginTop);
                        float thisY = y + top;
                        float thisHeight = height - Mathf.Max(paddingBottom, marginBottom) - top;
                        if (entry.stretchHeight != 0)
                            entry.SetVertical(thisY, thisHeight);
                        else
                            entry.SetVertical(thisY, Mathf.Clamp(thisHeight, entry.minHeight, entry.maxHeight));
                    }
                }
                else
                {
                    float y0 = y - m_Margin.top;
                    float h0 = height + m_Margin.vertical;
                    for (int e = 0; e < count; ++e)
                    {
                        LayoutEntry entry = entries[e];
                        int top, bottom;
                        entry.margin.ReadVertical(out top, out bottom);
                        float thisHeight = h0 - (top + bottom);
                        if (entry.stretchHeight != 0)
                            entry.SetVertical(y0 + top, thisHeight);
                        else
                            entry.SetVertical(y0 + top, Mathf.Clamp(thisHeight, entry.minHeight, entry.maxHeight));
                    }
                }
                return;
            }

            if (styled)
            {
                float topMar = Mathf.Max(padding.top, entries[0].margin.top);
                float bottomMar = Mathf.Max(padding.bottom, entries[count - 1].margin.bottom);
                y += topMar;
                height -= bottomMar + topMar;
            }
            float toDistribute = height - spacing * (count - 1);
            float scale = 0f;
            if (childMinHeight != childMaxHeight)
                scale = Mathf.Clamp((toDistribute - childMinHeight) / (childMaxHeight - childMinHeight), 0f, 1f);
            float perStretch = 0f;
            if (toDistribute > childMaxHeight && stretchableCountY > 0)
                perStretch = (toDistribute - childMaxHeight) / stretchableCountY;
            int lastMargin = 0;
            bool first = true;
            for (int e = 0; e < count; ++e)
            {
                LayoutEntry entry = entries[e];
                float h = Mathf.Lerp(entry.minHeight, entry.maxHeight, scale) + perStretch * entry.stretchHeight;
                if (!entry.isSpace)
                {
                    int top, bottom;
                    entry.margin.ReadVertical(out top, out bottom);
                    if (first)
                    {
                        top = 0;
                        first = false;
                    }
                    y += lastMargin > top ? lastMargin : top;
                    lastMargin = bottom;
                }
                entry.SetVertical(GUIStyle.RoundHalfToEven(y), GUIStyle.RoundHalfToEven(h));
                y += h + spacing;
            }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            AppendTree(text);
            return text.ToString();
        }

        // Its own line with the children's minimum height, each child indented
        // by 4 more, then a closing line.
        void AppendTree(StringBuilder text)
        {
            text.Append(' ', indent);
            AppendLine(text);
            text.Append(" [children min height ").Append(childMinHeight).Append("]\n");
            int saved = indent;
            indent += 4;
            try
            {
                for (int e = 0; e < entries.Count; ++e)
                {
                    LayoutEntry entry = entries[e];
                    LayoutGroup group = entry as LayoutGroup;
                    if (group != null)
                    {
                        group.AppendTree(text);
                    }
                    else
                    {
                        text.Append(' ', indent);
                        entry.AppendLine(text);
                        text.Append('\n');
                    }
                }
            }
            finally
            {
                indent = saved;
            }
            text.Append(' ', indent).Append("end ").Append(GetType().Name).Append('\n');
        }
    }
}
