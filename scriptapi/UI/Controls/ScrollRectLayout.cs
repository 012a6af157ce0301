namespace TavixEngine.UI
{
    // The scroll rect's scrollbars and layout work. The position and the
    // bars' values are bound both ways: a bar's value event moves the
    // content, and a moved content sets the bars (their handles shrinking
    // while the content is pulled past a limit). Bars that auto-hide are
    // switched in the per-frame step; bars that also expand give their space
    // back to the viewport when the layout system drives the scroll rect,
    // and only where the viewport and the bars are its direct children.
    public partial class ScrollRect
    {
        public Scrollbar horizontalScrollbar
        {
            get { return m_HorizontalScrollbar; }
            set
            {
                if (m_HorizontalScrollbar != null)
                    m_HorizontalScrollbar.onValueChanged.RemoveListener(SetHorizontalNormalized);
                m_HorizontalScrollbar = value;
                if (m_HorizontalScrollbar != null)
                    m_HorizontalScrollbar.onValueChanged.AddListener(SetHorizontalNormalized);
                SetDirtyCaching();
            }
        }

        public Scrollbar verticalScrollbar
        {
            get { return m_VerticalScrollbar; }
            set
            {
                if (m_VerticalScrollbar != null)
                    m_VerticalScrollbar.onValueChanged.RemoveListener(SetVerticalNormalized);
                m_VerticalScrollbar = value;
                if (m_VerticalScrollbar != null)
                    m_VerticalScrollbar.onValueChanged.AddListener(SetVerticalNormalized);
                SetDirtyCaching();
            }
        }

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

        // The bars' listeners: a bar's value is a normalized position.

        void SetHorizontalNormalized(float value)
        {
            SetNormalized(value, 0);
        }

        void SetVerticalNormalized(float value)
        {
            SetNormalized(value, 1);
        }

        // Something is hidden on the axis (more than 0.01 units).
        bool HNeeded
        {
            get { return m_ContentBounds.size.x > m_ViewBounds.size.x + 0.01f; }
        }

        bool VNeeded
        {
            get { return m_ContentBounds.size.y > m_ViewBounds.size.y + 0.01f; }
        }

        void AddScrollbarListeners()
        {
            if (m_HorizontalScrollbar != null)
                m_HorizontalScrollbar.onValueChanged.AddListener(SetHorizontalNormalized);
            if (m_VerticalScrollbar != null)
                m_VerticalScrollbar.onValueChanged.AddListener(SetVerticalNormalized);
        }

        void RemoveScrollbarListeners()
        {
            if (m_HorizontalScrollbar != null)
                m_HorizontalScrollbar.onValueChanged.RemoveListener(SetHorizontalNormalized);
            if (m_VerticalScrollbar != null)
                m_VerticalScrollbar.onValueChanged.RemoveListener(SetVerticalNormalized);
        }

        // The Prelayout phase: which bars may resize the viewport, and their
        // thickness. Resizing is allowed only when the viewport and every
        // bar present are direct children; otherwise expanding acts as
        // hiding.
        void CacheLayoutFacts()
        {
            m_HBarRect = m_HorizontalScrollbar != null ? m_HorizontalScrollbar.transform as RectTransform : null;
            m_VBarRect = m_VerticalScrollbar != null ? m_VerticalScrollbar.transform as RectTransform : null;

            Transform own = transform;
            bool viewIsChild = viewRect.parent == own;
            bool hIsChild = m_HBarRect == null || m_HBarRect.parent == own;
            bool vIsChild = m_VBarRect == null || m_VBarRect.parent == own;
            bool all = viewIsChild && hIsChild && vIsChild;

            m_HBarExpands = all && m_HBarRect != null &&
                            m_HorizontalScrollbarVisibility == ScrollbarMode.AutoHideAndExpand;
            m_VBarExpands = all && m_VBarRect != null &&
                            m_VerticalScrollbarVisibility == ScrollbarMode.AutoHideAndExpand;
            m_HBarHeight = m_HBarRect == null ? 0f : m_HBarRect.rect.height;
            m_VBarWidth = m_VBarRect == null ? 0f : m_VBarRect.rect.width;
        }

        // The handles show the visible fraction, less the overshoot past a
        // limit; the values are set with notification, so a stepped bar
        // snaps the content to its steps. Both callers have just refreshed
        // the bounds, and a bar's listener here refreshes them after any
        // move it makes, so the positions are read from them as they are.
        void SyncScrollbars(Vector2 offset)
        {
            if (m_HorizontalScrollbar != null)
            {
                float width = m_ContentBounds.size.x;
                m_HorizontalScrollbar.size = width > 0f
                    ? Mathf.Clamp01((m_ViewBounds.size.x - Mathf.Abs(offset.x)) / width)
                    : 1f;
                m_HorizontalScrollbar.value = NormalizedFromBounds(0);
            }

            if (m_VerticalScrollbar != null)
            {
                float height = m_ContentBounds.size.y;
                m_VerticalScrollbar.size = height > 0f
                    ? Mathf.Clamp01((m_ViewBounds.size.y - Mathf.Abs(offset.y)) / height)
                    : 1f;
                m_VerticalScrollbar.value = NormalizedFromBounds(1);
            }
        }

        // The first step of every frame: an auto-hiding bar is active exactly
        // while its axis has something to scroll. Vertical first.
        void ShowOrHideScrollbars()
        {
            if (m_VerticalScrollbar != null && m_VerticalScrollbarVisibility != ScrollbarMode.Always &&
                m_VerticalScrollbar.gameObject.activeSelf != VNeeded)
                m_VerticalScrollbar.gameObject.SetActive(VNeeded);

            if (m_HorizontalScrollbar != null && m_HorizontalScrollbarVisibility != ScrollbarMode.Always &&
                m_HorizontalScrollbar.gameObject.activeSelf != HNeeded)
                m_HorizontalScrollbar.gameObject.SetActive(HNeeded);
        }

        void RefreshLayoutBounds()
        {
            Rect viewRectangle = viewRect.rect;
            m_ViewBounds = new Bounds(viewRectangle.center, viewRectangle.size);
            m_ContentBounds = ContentBoundsInView();
        }

        // Called by the layout system before SetLayoutVertical. Expanding
        // bars first give the viewport the whole scroll rect, then take back
        // what the bars that are needed cover.
        public virtual void SetLayoutHorizontal()
        {
            m_Tracker.Clear();
            RectTransform view = viewRect;

            if (m_HBarExpands || m_VBarExpands)
            {
                m_Tracker.Add(this, view, DrivenTransformProperties.None);
                view.anchorMin = Vector2.zero;
                view.anchorMax = Vector2.one;
                view.sizeDelta = Vector2.zero;
                view.anchoredPosition = Vector2.zero;
                LayoutRebuilder.ForceRebuildLayoutImmediate(m_Content);
                RefreshLayoutBounds();
            }

            if (m_VBarExpands && VNeeded)
            {
                view.sizeDelta = new Vector2(-(m_VBarWidth + m_VerticalScrollbarSpacing), view.sizeDelta.y);
                LayoutRebuilder.ForceRebuildLayoutImmediate(m_Content);
                RefreshLayoutBounds();
            }

            if (m_HBarExpands && HNeeded)
            {
                view.sizeDelta = new Vector2(view.sizeDelta.x, -(m_HBarHeight + m_HorizontalScrollbarSpacing));
                RefreshLayoutBounds();
            }

            // The vertical bar became needed only because the horizontal one
            // took height.
            if (m_VBarExpands && VNeeded && view.sizeDelta.x == 0f && view.sizeDelta.y < 0f)
                view.sizeDelta = new Vector2(-(m_VBarWidth + m_VerticalScrollbarSpacing), view.sizeDelta.y);
        }

        public virtual void SetLayoutVertical()
        {
            PlaceScrollbars();
            RefreshLayoutBounds();
        }

        // An expanding bar makes the other span the whole side, less itself
        // and its gap while it is shown.
        void PlaceScrollbars()
        {
            if (m_VBarExpands && m_HorizontalScrollbar != null)
            {
                m_Tracker.Add(this, m_HBarRect, DrivenTransformProperties.None);
                m_HBarRect.anchorMin = new Vector2(0f, m_HBarRect.anchorMin.y);
                m_HBarRect.anchorMax = new Vector2(1f, m_HBarRect.anchorMax.y);
                m_HBarRect.anchoredPosition = new Vector2(0f, m_HBarRect.anchoredPosition.y);
                float width = VNeeded ? -(m_VBarWidth + m_VerticalScrollbarSpacing) : 0f;
                m_HBarRect.sizeDelta = new Vector2(width, m_HBarRect.sizeDelta.y);
            }

            if (m_HBarExpands && m_VerticalScrollbar != null)
            {
                m_Tracker.Add(this, m_VBarRect, DrivenTransformProperties.None);
                m_VBarRect.anchorMin = new Vector2(m_VBarRect.anchorMin.x, 0f);
                m_VBarRect.anchorMax = new Vector2(m_VBarRect.anchorMax.x, 1f);
                m_VBarRect.anchoredPosition = new Vector2(m_VBarRect.anchoredPosition.x, 0f);
                float height = HNeeded ? -(m_HBarHeight + m_HorizontalScrollbarSpacing) : 0f;
                m_VBarRect.sizeDelta = new Vector2(m_VBarRect.sizeDelta.x, height);
            }
        }
    }
}
