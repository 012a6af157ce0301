namespace TavixEngine.UI
{
    // The scroll rect's layout work: it answers the layout system as a
    // group that drives its viewport, and keeps its view bounds current
    // through a layout pass.
    public partial class ScrollRect
    {
        public ScrollbarMode horizontalScrollbarVisibility
        {
            get { return m_HorizontalScrollbarVisibility; }
            set
            {
                m_HorizontalScrollbarVisibility = value;
                SetDirtyCaching();
            }
        }

        public ScrollbarMode verticalScrollbarVisibility
        {
            get { return m_VerticalScrollbarVisibility; }
            set
            {
                m_VerticalScrollbarVisibility = value;
                SetDirtyCaching();
            }
        }

        // The gap between the viewport and the bar.
        public float horizontalScrollbarSpacing
        {
            get { return m_HorizontalScrollbarSpacing; }
            set
            {
                m_HorizontalScrollbarSpacing = value;
                SetDirty();
            }
        }

        public float verticalScrollbarSpacing
        {
            get { return m_VerticalScrollbarSpacing; }
            set
            {
                m_VerticalScrollbarSpacing = value;
                SetDirty();
            }
        }

        // The scroll rect has no bars to bind, cache, show or place yet.

        void AddScrollbarListeners()
        {
        }

        void RemoveScrollbarListeners()
        {
        }

        void CacheLayoutFacts()
        {
        }

        void SyncScrollbars(Vector2 offset)
        {
        }

        void ShowOrHideScrollbars()
        {
        }

        void PlaceScrollbars()
        {
        }

        public virtual void SetLayoutHorizontal()
        {
            m_Tracker.Clear();
        }

        public virtual void SetLayoutVertical()
        {
            PlaceScrollbars();
            Rect viewRectangle = viewRect.rect;
            m_ViewBounds = new Bounds(viewRectangle.center, viewRectangle.size);
            m_ContentBounds = ContentBoundsInView();
        }
    }
}
