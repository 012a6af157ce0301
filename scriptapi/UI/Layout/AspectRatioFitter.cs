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

        [System.NonSerialized]
        bool m_ReportedUnusableSize;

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
                {
                    m_Tracker.Add(this, rect, DrivenTransformProperties.None);
                    float width = rect.rect.height * m_AspectRatio;
                    if (IsWritable(width, "width"))
                        rect.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, width);
                    break;
                }
                case AspectMode.WidthControlsHeight:
                {
                    m_Tracker.Add(this, rect, DrivenTransformProperties.None);
                    float height = rect.rect.width / m_AspectRatio;
                    if (IsWritable(height, "height"))
                        rect.SetSizeWithCurrentAnchors(RectTransform.Axis.Vertical, height);
                    break;
                }
                case AspectMode.FitInParent:
                case AspectMode.EnvelopeParent:
                {
                    m_Tracker.Add(this, rect, DrivenTransformProperties.None);
                    // The size is worked out under the anchors it is written
                    // with (spanning the parent), before anything is written.
                    Vector2 parentSize = GetParentSize();
                    // Fit: the parent is at least as narrow as the ratio, so
                    // its width decides; envelope: the parent is wider.
                    int axis;
                    float delta;
                    if ((parentSize.y * m_AspectRatio < parentSize.x) ^ (m_AspectMode == AspectMode.FitInParent))
                    {
                        axis = 1;
                        delta = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1, 1f);
                    }
                    else
                    {
                        axis = 0;
                        delta = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0, 1f);
                    }
                    if (!IsWritable(delta, axis == 0 ? "width" : "height"))
                        break;
                    Vector2 sizeDelta = Vector2.zero;
                    sizeDelta[axis] = delta;
                    rect.anchorMin = Vector2.zero;
                    rect.anchorMax = Vector2.one;
                    rect.anchoredPosition = Vector2.zero;
                    rect.sizeDelta = sizeDelta;
                    break;
                }
            }
        }

        // A size that is not finite (a NaN or infinite size of the rectangle
        // or of its parent) is not written: each write would change the
        // rectangle again and bring the fitter back. Logged once until a
        // finite size is written again.
        bool IsWritable(float value, string what)
        {
            if (float.IsNaN(value) || float.IsInfinity(value))
            {
                if (!m_ReportedUnusableSize)
                    Debug.LogError(string.Format(LayoutTexts.kUnusableFittedSize, value, what), this);
                m_ReportedUnusableSize = true;
                return false;
            }
            m_ReportedUnusableSize = false;
            return true;
        }

        // The size delta that gives the rectangle that size on the axis under
        // anchors spanning anchorSpan of the parent.
        float GetSizeDeltaToProduceSize(float size, int axis, float anchorSpan)
        {
            return size - GetParentSize()[axis] * anchorSpan;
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
