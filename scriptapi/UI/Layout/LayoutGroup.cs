using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The base of the groups that lay out their children. It keeps the
    // padding and the children's alignment, collects the children to lay out
    // in each horizontal calculation pass, stores the group's own total sizes
    // (what it reports to its parent as a layout element) and places a child
    // along an axis. Positions along y run down from the top edge.
    public abstract class LayoutGroup : UIBehaviour, ILayoutElement, ILayoutGroup
    {
        [SerializeField]
        protected RectOffset m_Padding = new RectOffset();

        [FormerlySerializedAs("m_Alignment")]
        [SerializeField]
        protected TextAnchor m_ChildAlignment = TextAnchor.UpperLeft;

        [System.NonSerialized]
        RectTransform m_Rect;

        protected DrivenRectTransformTracker m_Tracker;

        Vector2 m_TotalMinSize = Vector2.zero;
        Vector2 m_TotalPreferredSize = Vector2.zero;
        Vector2 m_TotalFlexibleSize = Vector2.zero;

        [System.NonSerialized]
        readonly List<RectTransform> m_RectChildren = new List<RectTransform>();

        protected LayoutGroup()
        {
        }

        public RectOffset padding
        {
            get { return m_Padding; }
            set
            {
                // Every pass reads the margins: a missing offset is refused
                // rather than failing each layout pass after it.
                if (value == null)
                {
                    Debug.LogError(LayoutTexts.kNullPadding, this);
                    return;
                }
                SetProperty(ref m_Padding, value);
            }
        }

        public TextAnchor childAlignment
        {
            get { return m_ChildAlignment; }
            set { SetProperty(ref m_ChildAlignment, value); }
        }

        protected RectTransform rectTransform
        {
            get
            {
                if (m_Rect == null)
                    m_Rect = GetComponent<RectTransform>();
                return m_Rect;
            }
        }

        protected List<RectTransform> rectChildren
        {
            get { return m_RectChildren; }
        }

        // Collects the children to lay out: active RectTransforms, less those
        // whose every ignorer (enabled or not) says to ignore them. The
        // concrete groups run this before their own horizontal work.
        public virtual void CalculateLayoutInputHorizontal()
        {
            m_RectChildren.Clear();
            RectTransform rect = rectTransform;
            if (rect == null)
                return;
            List<Component> ignorers = ListPool<Component>.Get();
            int childCount = rect.childCount;
            for (int i = 0; i < childCount; ++i)
            {
                RectTransform child = rect.GetChild(i) as RectTransform;
                if (child == null || !child.gameObject.activeInHierarchy)
                    continue;
                child.GetComponents(typeof(ILayoutIgnorer), ignorers);
                bool add = ignorers.Count == 0;
                for (int j = 0; j < ignorers.Count && !add; ++j)
                    add = !((ILayoutIgnorer)ignorers[j]).ignoreLayout;
                if (add)
                    m_RectChildren.Add(child);
            }
            ListPool<Component>.Release(ignorers);
            m_Tracker.Clear();
        }

        public abstract void CalculateLayoutInputVertical();

        public virtual float minWidth { get { return GetTotalMinSize(0); } }
        public virtual float preferredWidth { get { return GetTotalPreferredSize(0); } }
        public virtual float flexibleWidth { get { return GetTotalFlexibleSize(0); } }
        public virtual float minHeight { get { return GetTotalMinSize(1); } }
        public virtual float preferredHeight { get { return GetTotalPreferredSize(1); } }
        public virtual float flexibleHeight { get { return GetTotalFlexibleSize(1); } }
        public virtual int layoutPriority { get { return 0; } }

        public abstract void SetLayoutHorizontal();
        public abstract void SetLayoutVertical();

        protected float GetTotalMinSize(int axis)
        {
            return m_TotalMinSize[axis];
        }

        protected float GetTotalPreferredSize(int axis)
        {
            return m_TotalPreferredSize[axis];
        }

        protected float GetTotalFlexibleSize(int axis)
        {
            return m_TotalFlexibleSize[axis];
        }

        // Where a block of the given size starts inside the padded rectangle
        // under the child alignment (it may start before the padding when the
        // block is larger than the room).
        protected float GetStartOffset(int axis, float requiredSpaceWithoutPadding)
        {
            float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal : padding.vertical);
            float available = rectTransform.rect.size[axis];
            float surplus = available - required;
            float alignment = axis == 0 ? ((int)childAlignment % 3) * 0.5f : ((int)childAlignment / 3) * 0.5f;
            return (axis == 0 ? padding.left : padding.top) + surplus * alignment;
        }

        protected void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis)
        {
            m_TotalMinSize[axis] = totalMin;
            m_TotalPreferredSize[axis] = totalPreferred;
            m_TotalFlexibleSize[axis] = totalFlexible;
        }

        // Places the child inset pos from the group's left (axis 0) or top
        // (axis 1) edge with the given size.
        protected void SetChildAlongAxis(RectTransform rect, int axis, float pos, float size)
        {
            if (rect == null)
                return;
            m_Tracker.Add(this, rect, DrivenTransformProperties.None);
            rect.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform.Edge.Left : RectTransform.Edge.Top, pos, size);
        }

        // No group above takes this one's size from it.
        bool isRootLayoutGroup
        {
            get
            {
                Transform parent = transform.parent;
                if (parent == null)
                    return true;
                return parent.GetComponent(typeof(ILayoutGroup)) == null;
            }
        }

        protected void SetDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }

        // Stores a changed setting and asks for a layout pass. A RectOffset
        // compares by reference: another offset with the same margins is a
        // change.
        protected void SetProperty<T>(ref T currentValue, T newValue)
        {
            if ((currentValue == null && newValue == null) ||
                (currentValue != null && EqualityComparer<T>.Default.Equals(currentValue, newValue)))
                return;
            currentValue = newValue;
            SetDirty();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            SetDirty();
        }

        // Straight to the rebuilder: the group is already inactive here, and
        // the layout above must be redone without it.
        protected override void OnDisable()
        {
            m_Tracker.Clear();
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            base.OnDisable();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            SetDirty();
        }

        // A nested group's size is its parent group's business.
        protected override void OnRectTransformDimensionsChange()
        {
            base.OnRectTransformDimensionsChange();
            if (isRootLayoutGroup)
                SetDirty();
        }

        protected virtual void OnTransformChildrenChanged()
        {
            SetDirty();
        }
    }
}
