namespace TavixEngine.UI
{
    // Keeps its own rectangle at a width-to-height ratio: one side follows
    // the other, or the rectangle fits inside or covers its parent's. It
    // writes the size at once, on every change of its settings or of its
    // rectangle, outside the layout pass (its controller calls do nothing).
    // Its own write sends one more dimension change, which computes the same
    // size and changes nothing.
    [ComponentMenuPath("Layout/Aspect Ratio Fitter", 142)]
    public class AspectRatioFitter : UIBehaviour, ILayoutSelfController
    {
        public enum AspectMode
        {
            None = 0,
            WidthControlsHeight = 1,
            HeightControlsWidth = 2,
            FitInParent = 3,
            EnvelopeParent = 4
        }

        [SerializeField]
        AspectMode m_AspectMode = AspectMode.None;

        // Width divided by height.
        [SerializeField]
        float m_AspectRatio = 1f;

        [System.NonSerialized]
        RectTransform m_Rect;

        DrivenRectTransformTracker m_Tracker;

        protected AspectRatioFitter()
        {
        }

        public AspectMode aspectMode
        {
            get { return m_AspectMode; }
            set
            {
                if (PropertySetter.SetStruct(ref m_AspectMode, value))
                    SetDirty();
            }
        }

        public float aspectRatio
        {
            get { return m_AspectRatio; }
            set
            {
                if (!IsUsableRatio(value))
                    Debug.LogError(string.Format(LayoutTexts.kUnusableAspectRatio, value), this);
                if (PropertySetter.SetStruct(ref m_AspectRatio, value))
                    SetDirty();
            }
        }

        RectTransform rectTransform
        {
            get
            {
                if (m_Rect == null)
                    m_Rect = GetComponent<RectTransform>();
                return m_Rect;
            }
        }

        // A ratio of 0 or one that is not finite gives an infinite or
        // undefined side.
        static bool IsUsableRatio(float ratio)
        {
            return ratio != 0f && !float.IsNaN(ratio) && !float.IsInfinity(ratio);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            SetDirty();
        }

        protected override void OnDisable()
        {
            m_Tracker.Clear();
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            UpdateRect();
        }

        void UpdateRect()
        {
            if (!IsActive())
                return;
            m_Tracker.Clear();
            RectTransform rect = rectTransform;
            // An unusable ratio leaves the rectangle as it is rather than
            // writing an infinite or undefined size into it.
            if (rect == null || !IsUsableRatio(m_AspectRatio))
                return;
            switch (m_AspectMode)
            {
                case AspectMode.HeightControlsWidth:
                    m_Tracker.Add(this, rect, DrivenTransformProperties.None);
                    rect.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, rect.rect.height * m_AspectRatio);
                    break;
                case AspectMode.WidthControlsHeight:
                    m_Tracker.Add(this, rect, DrivenTransformProperties.None);
                    rect.SetSizeWithCurrentAnchors(RectTransform.Axis.Vertical, rect.rect.width / m_AspectRatio);
                    break;
                case AspectMode.FitInParent:
                case AspectMode.EnvelopeParent:
                {
                    m_Tracker.Add(this, rect, DrivenTransformProperties.None);
                    rect.anchorMin = Vector2.zero;
                    rect.anchorMax = Vector2.one;
                    rect.anchoredPosition = Vector2.zero;
                    Vector2 sizeDelta = Vector2.zero;
                    Vector2 parentSize = GetParentSize();
                    // Fit: the parent is at least as narrow as the ratio, so
                    // its width decides; envelope: the parent is wider.
                    if ((parentSize.y * m_AspectRatio < parentSize.x) ^ (m_AspectMode == AspectMode.FitInParent))
                        sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1);
                    else
                        sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0);
                    rect.sizeDelta = sizeDelta;
                    break;
                }
            }
        }

        float GetSizeDeltaToProduceSize(float size, int axis)
        {
            return size - GetParentSize()[axis] * (rectTransform.anchorMax[axis] - rectTransform.anchorMin[axis]);
        }

        Vector2 GetParentSize()
        {
            RectTransform parent = rectTransform.parent as RectTransform;
            if (parent == null)
                return Vector2.zero;
            return parent.rect.size;
        }

        public virtual void SetLayoutHorizontal()
        {
        }

        public virtual void SetLayoutVertical()
        {
        }

        protected void SetDirty()
        {
            if (!IsActive())
                return;
            UpdateRect();
        }
    }
}
