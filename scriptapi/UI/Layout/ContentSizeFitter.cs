namespace TavixEngine.UI
{
    // Sizes its own rectangle, per axis, to the minimum or preferred size the
    // layout elements on its object report (a text's preferred width, a
    // group's total height). It only asks for a layout pass; the size is
    // written when the rebuilder reaches it, so every size query of a frame
    // is answered in one bottom-up pass.
    [ComponentMenuPath("Layout/Content Size Fitter", 141)]
    public class ContentSizeFitter : UIBehaviour, ILayoutSelfController
    {
        public enum FitMode
        {
            Unconstrained = 0,
            MinSize = 1,
            PreferredSize = 2
        }

        [SerializeField]
        protected FitMode m_HorizontalFit = FitMode.Unconstrained;

        [SerializeField]
        protected FitMode m_VerticalFit = FitMode.Unconstrained;

        [System.NonSerialized]
        RectTransform m_Rect;

        DrivenRectTransformTracker m_Tracker;

        protected ContentSizeFitter()
        {
        }

        public FitMode horizontalFit
        {
            get { return m_HorizontalFit; }
            set
            {
                if (PropertySetter.SetStruct(ref m_HorizontalFit, value))
                    SetDirty();
            }
        }

        public FitMode verticalFit
        {
            get { return m_VerticalFit; }
            set
            {
                if (PropertySetter.SetStruct(ref m_VerticalFit, value))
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

        protected override void OnEnable()
        {
            base.OnEnable();
            SetDirty();
        }

        // Straight to the rebuilder: the layout is redone without the fitter
        // although it is no longer active.
        protected override void OnDisable()
        {
            m_Tracker.Clear();
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            SetDirty();
        }

        public virtual void SetLayoutHorizontal()
        {
            m_Tracker.Clear();
            HandleSelfFittingAlongAxis(0);
        }

        public virtual void SetLayoutVertical()
        {
            HandleSelfFittingAlongAxis(1);
        }

        void HandleSelfFittingAlongAxis(int axis)
        {
            FitMode fit = axis == 0 ? m_HorizontalFit : m_VerticalFit;
            if (fit == FitMode.Unconstrained)
                return;
            RectTransform rect = rectTransform;
            if (rect == null)
                return;
            m_Tracker.Add(this, rect, DrivenTransformProperties.None);
            float size = fit == FitMode.MinSize ? LayoutUtility.GetMinSize(rect, axis)
                                                : LayoutUtility.GetPreferredSize(rect, axis);
            rect.SetSizeWithCurrentAnchors((RectTransform.Axis)axis, size);
        }

        protected void SetDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }
    }
}
