namespace TavixEngine.UI
{
    // Children lined up along one axis (the main axis), spacing between them.
    // Along it each child gets a size between its minimum and preferred size,
    // shrinking by the same fraction when room is short, and the room beyond
    // the total preferred size is shared by flexible size; with no flexible
    // child the row is aligned as a block instead. Across it each child is as
    // large as the inner size allows up to its preferred size (all of it when
    // flexible) and aligned.
    public abstract class HorizontalOrVerticalLayoutGroup : LayoutGroup
    {
        [SerializeField]
        protected float m_Spacing = 0f;

        [SerializeField]
        protected bool m_ChildForceExpandWidth = true;

        [SerializeField]
        protected bool m_ChildForceExpandHeight = true;

        public float spacing
        {
            get { return m_Spacing; }
            set { SetProperty(ref m_Spacing, value); }
        }

        // Every child's flexible width counts as at least 1.
        public bool childForceExpandWidth
        {
            get { return m_ChildForceExpandWidth; }
            set { SetProperty(ref m_ChildForceExpandWidth, value); }
        }

        public bool childForceExpandHeight
        {
            get { return m_ChildForceExpandHeight; }
            set { SetProperty(ref m_ChildForceExpandHeight, value); }
        }

        // The child's minimum, preferred and flexible sizes along the axis,
        // the flexible one at least 1 when the axis forces expansion.
        void SizesOf(RectTransform child, int axis, out float min, out float preferred, out float flexible)
        {
            LayoutUtility.GetSizes(child, axis, out min, out preferred, out flexible);
            bool forceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
            if (forceExpand)
                flexible = Mathf.Max(flexible, 1f);
        }

        // The group's own totals along the axis.
        protected void CalcAlongAxis(int axis, bool isVertical)
        {
            float combinedPadding = axis == 0 ? padding.horizontal : padding.vertical;
            float totalMin = combinedPadding;
            float totalPreferred = combinedPadding;
            float totalFlexible = 0f;
            bool alongOtherAxis = isVertical ^ (axis == 1);
            int count = rectChildren.Count;
            for (int i = 0; i < count; ++i)
            {
                RectTransform child = rectChildren[i];
                float min, preferred, flexible;
                SizesOf(child, axis, out min, out preferred, out flexible);
                if (alongOtherAxis)
                {
                    totalMin = Mathf.Max(min + combinedPadding, totalMin);
                    totalPreferred = Mathf.Max(preferred + combinedPadding, totalPreferred);
                    totalFlexible = Mathf.Max(flexible, totalFlexible);
                }
                else
                {
                    totalMin += min + m_Spacing;
                    totalPreferred += preferred + m_Spacing;
                    totalFlexible += flexible;
                }
            }
            // Spacing sits only between children.
            if (!alongOtherAxis && count > 0)
            {
                totalMin -= m_Spacing;
                totalPreferred -= m_Spacing;
            }
            totalPreferred = Mathf.Max(totalMin, totalPreferred);
            SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
        }

        // Sizes and places the children along the axis from the totals this
        // frame's calculation pass stored.
        protected void SetChildrenAlongAxis(int axis, bool isVertical)
        {
            float size = rectTransform.rect.size[axis];
            bool alongOtherAxis = isVertical ^ (axis == 1);
            float combinedPadding = axis == 0 ? padding.horizontal : padding.vertical;
            int count = rectChildren.Count;
            if (alongOtherAxis)
            {
                float innerSize = size - combinedPadding;
                for (int i = 0; i < count; ++i)
                {
                    RectTransform child = rectChildren[i];
                    float min, preferred, flexible;
                    SizesOf(child, axis, out min, out preferred, out flexible);
                    float required = Mathf.Clamp(innerSize, min, flexible > 0f ? size : preferred);
                    SetChildAlongAxis(child, axis, GetStartOffset(axis, required), required);
                }
                return;
            }

            float pos = axis == 0 ? padding.left : padding.top;
            float totalMin = GetTotalMinSize(axis);
            float totalPreferred = GetTotalPreferredSize(axis);
            float totalFlexible = GetTotalFlexibleSize(axis);
            if (totalFlexible == 0f && totalPreferred < size)
                pos = GetStartOffset(axis, totalPreferred - combinedPadding);

            float minMaxLerp = 0f;
            if (totalMin != totalPreferred)
                minMaxLerp = Mathf.Clamp01((size - totalMin) / (totalPreferred - totalMin));

            float itemFlexibleMultiplier = 0f;
            if (size > totalPreferred && totalFlexible > 0f)
                itemFlexibleMultiplier = (size - totalPreferred) / totalFlexible;

            for (int i = 0; i < count; ++i)
            {
                RectTransform child = rectChildren[i];
                float min, preferred, flexible;
                SizesOf(child, axis, out min, out preferred, out flexible);
                float childSize = Mathf.Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
                SetChildAlongAxis(child, axis, pos, childSize);
                pos += childSize + m_Spacing;
            }
        }
    }
}
