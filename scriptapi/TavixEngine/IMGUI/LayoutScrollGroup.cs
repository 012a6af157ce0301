using System;

namespace TavixEngine
{
    // A group whose content may be larger than its viewport: in a direction
    // that may scroll it asks for at most 32 points (or the size it was given
    // before), is placed with the content's own size, and records whether a
    // scrollbar then takes room.
    internal sealed class LayoutScrollGroup : LayoutGroup
    {
        internal float calcMinWidth;
        internal float calcMaxWidth;
        internal float calcMinHeight;
        internal float calcMaxHeight;
        internal float clientWidth;
        internal float clientHeight;
        internal bool allowHorizontalScroll = true;
        internal bool allowVerticalScroll = true;
        internal bool needsHorizontalScrollbar;
        internal bool needsVerticalScrollbar = false;
        internal GUIStyle horizontalScrollbar = null;
        internal GUIStyle verticalScrollbar = null;

        const float kScrolledMinimum = 32f;

        internal override void CalcWidth()
        {
            float minWidthBefore = minWidth;
            float maxWidthBefore = maxWidth;
            if (allowHorizontalScroll)
            {
                minWidth = 0f;
                maxWidth = 0f;
            }
            base.CalcWidth();
            calcMinWidth = minWidth;
            calcMaxWidth = maxWidth;
            if (allowHorizontalScroll)
            {
                if (minWidth > kScrolledMinimum)
                    minWidth = kScrolledMinimum;
                if (minWidthBefore != 0f)
                    minWidth = minWidthBefore;
                if (maxWidthBefore != 0f)
                {
                    maxWidth = maxWidthBefore;
                    stretchWidth = 0;
                }
            }
        }

        internal override void SetHorizontal(float x, float width)
        {
            float clientWidthToUse = width;
            if (needsVerticalScrollbar)
                clientWidthToUse -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
            if (allowHorizontalScroll && clientWidthToUse < calcMinWidth)
            {
                needsHorizontalScrollbar = true;
                minWidth = calcMinWidth;
                maxWidth = calcMaxWidth;
                base.SetHorizontal(x, calcMinWidth);
                rect.width = width;
                clientWidth = calcMinWidth;
            }
            else
            {
                needsHorizontalScrollbar = false;
                if (allowHorizontalScroll)
                {
                    minWidth = calcMinWidth;
                    maxWidth = calcMaxWidth;
                }
                base.SetHorizontal(x, clientWidthToUse);
                rect.width = width;
                clientWidth = clientWidthToUse;
            }
        }

        internal override void CalcHeight()
        {
            float minHeightBefore = minHeight;
            float maxHeightBefore = maxHeight;
            if (allowVerticalScroll)
            {
                minHeight = 0f;
                maxHeight = 0f;
            }
            base.CalcHeight();
            calcMinHeight = minHeight;
            calcMaxHeight = maxHeight;
            if (needsHorizontalScrollbar)
            {
                float scrollbarHeight = horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                minHeight += scrollbarHeight;
                maxHeight += scrollbarHeight;
            }
            if (allowVerticalScroll)
            {
                if (minHeight > kScrolledMinimum)
                    minHeight = kScrolledMinimum;
                if (minHeightBefore != 0f)
                    minHeight = minHeightBefore;
                if (maxHeightBefore != 0f)
                {
                    maxHeight = maxHeightBefore;
                    stretchHeight = 0;
                }
            }
        }

        internal override void SetVertical(float y, float height)
        {
            float clientHeightToUse = height;
            if (needsHorizontalScrollbar)
                clientHeightToUse -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
            if (allowVerticalScroll && clientHeightToUse < calcMinHeight)
            {
                if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
                {
                    // A vertical scrollbar narrows the content, which may make
                    // it taller: place and measure it again at that width.
                    clientWidth = rect.width - verticalScrollbar.fixedWidth - verticalScrollbar.margin.left;
                    if (clientWidth < calcMinWidth)
                        clientWidth = calcMinWidth;
                    float outsideWidth = rect.width;
                    SetHorizontal(rect.x, clientWidth);
                    CalcHeight();
                    rect.width = outsideWidth;
                }
                float savedMinHeight = minHeight;
                float savedMaxHeight = maxHeight;
                minHeight = calcMinHeight;
                maxHeight = calcMaxHeight;
                base.SetVertical(y, calcMinHeight);
                minHeight = savedMinHeight;
                maxHeight = savedMaxHeight;
                rect.height = height;
                clientHeight = calcMinHeight;
            }
            else
            {
                if (allowVerticalScroll)
                {
                    minHeight = calcMinHeight;
                    maxHeight = calcMaxHeight;
                }
                base.SetVertical(y, clientHeightToUse);
                rect.height = height;
                clientHeight = clientHeightToUse;
            }
        }
    }
}
