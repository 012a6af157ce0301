using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // Fixed sizes for its object that override what the graphics and groups
    // on it report (its priority 1 beats their 0), or the object taken out of
    // its parent group's layout. A size below 0 is not set: the other
    // elements' answer shows through.
    [ComponentMenuPath("Layout/Layout Element")]
    public class LayoutElement : UIBehaviour, ILayoutElement, ILayoutIgnorer
    {
        [SerializeField]
        bool m_IgnoreLayout = false;

        [SerializeField]
        float m_MinWidth = -1f;

        [SerializeField]
        float m_MinHeight = -1f;

        [SerializeField]
        float m_PreferredWidth = -1f;

        [SerializeField]
        float m_PreferredHeight = -1f;

        [SerializeField]
        float m_FlexibleWidth = -1f;

        [SerializeField]
        float m_FlexibleHeight = -1f;

        protected LayoutElement()
        {
        }

        public virtual bool ignoreLayout
        {
            get { return m_IgnoreLayout; }
            set
            {
                if (PropertySetter.SetStruct(ref m_IgnoreLayout, value))
                    SetDirty();
            }
        }

        public virtual float minWidth
        {
            get { return m_MinWidth; }
            set
            {
                if (PropertySetter.SetStruct(ref m_MinWidth, value))
                    SetDirty();
            }
        }

        public virtual float minHeight
        {
            get { return m_MinHeight; }
            set
            {
                if (PropertySetter.SetStruct(ref m_MinHeight, value))
                    SetDirty();
            }
        }

        public virtual float preferredWidth
        {
            get { return m_PreferredWidth; }
            set
            {
                if (PropertySetter.SetStruct(ref m_PreferredWidth, value))
                    SetDirty();
            }
        }

        public virtual float preferredHeight
        {
            get { return m_PreferredHeight; }
            set
            {
                if (PropertySetter.SetStruct(ref m_PreferredHeight, value))
                    SetDirty();
            }
        }

        public virtual float flexibleWidth
        {
            get { return m_FlexibleWidth; }
            set
            {
                if (PropertySetter.SetStruct(ref m_FlexibleWidth, value))
                    SetDirty();
            }
        }

        public virtual float flexibleHeight
        {
            get { return m_FlexibleHeight; }
            set
            {
                if (PropertySetter.SetStruct(ref m_FlexibleHeight, value))
                    SetDirty();
            }
        }

        public virtual int layoutPriority
        {
            get { return 1; }
        }

        // The values are stored, not computed.
        public virtual void CalculateLayoutInputHorizontal()
        {
        }

        public virtual void CalculateLayoutInputVertical()
        {
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            SetDirty();
        }

        protected override void OnTransformParentChanged()
        {
            SetDirty();
        }

        protected override void OnDisable()
        {
            SetDirty();
            base.OnDisable();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            SetDirty();
        }

        protected override void OnBeforeTransformParentChanged()
        {
            SetDirty();
        }

        // A transform that is no RectTransform marks nothing.
        protected void SetDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuilder.MarkLayoutForRebuild(transform as RectTransform);
        }
    }
}
