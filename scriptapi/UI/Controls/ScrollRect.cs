using System;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // Makes a content rectangle larger than its viewport scrollable: dragged
    // by the pointer, moved by the wheel, coasting with inertia after a drag
    // and, at the viewport's edges, springing back, stopping or moving on as
    // the movement type says. The position reads and writes as a normalized
    // 2D position (0 to 1 per axis), reported through onValueChanged.
    //
    // Only the content moves, always through its anchored position (its
    // local position when set through the normalized position); the viewport
    // stays put. Bounds are recomputed from the transforms whenever they are
    // needed; only the state last reported is kept, to see what changed.
    // The scrollbars, their visibility and the layout work that hands their
    // space back to the viewport are in ScrollRectLayout.cs.
    //
    // Main thread only: receivers run in the event system's update,
    // LateUpdate in the player loop, Rebuild in the canvas update pass.
    [ComponentMenuPath("UI/Scroll Rect", 37)]
    [DependsOnComponent(typeof(RectTransform))]
    public partial class ScrollRect : UIBehaviour, IPotentialDragReceiver, IBeginDragReceiver, IEndDragReceiver,
                                      IDragReceiver, IScrollReceiver, ICanvasElement, ILayoutElement, ILayoutGroup
    {
        // A spring-back or coasting axis stops below this speed (units per second).
        const float kStopSpeed = 1f;
        // How strongly the rubber band resists a pull past the edge.
        const float kRubberStiffness = 0.55f;
        // The drag velocity follows the measured one over about a tenth of a second.
        const float kDragVelocitySmoothing = 10f;
        // Moves of the normalized position smaller than this are ignored.
        const float kNormalizedMoveEpsilon = 0.01f;

        [SerializeField]
        RectTransform m_Content;

        [SerializeField]
        bool m_Horizontal = true;

        [SerializeField]
        bool m_Vertical = true;

        [SerializeField]
        ContentLimit m_MovementType = ContentLimit.Elastic;

        [SerializeField]
        float m_Elasticity = 0.1f;

        [SerializeField]
        bool m_Inertia = true;

        [SerializeField]
        float m_DecelerationRate = 0.135f;

        [SerializeField]
        float m_ScrollSensitivity = 1f;

        [SerializeField]
        RectTransform m_Viewport;

        [SerializeField]
        Scrollbar m_HorizontalScrollbar;

        [SerializeField]
        Scrollbar m_VerticalScrollbar;

        [SerializeField]
        ScrollbarMode m_HorizontalScrollbarVisibility;

        [SerializeField]
        ScrollbarMode m_VerticalScrollbarVisibility;

        [SerializeField]
        float m_HorizontalScrollbarSpacing;

        [SerializeField]
        float m_VerticalScrollbarSpacing;

        [SerializeField]
        ScrollRectValueEvent m_OnValueChanged = new ScrollRectValueEvent();

        // Where the pointer and the content were when the drag began, the
        // pointer in the viewport's local plane.
        Vector2 m_DragStartCursor = Vector2.zero;
        Vector2 m_DragStartContent = Vector2.zero;

        [NonSerialized]
        RectTransform m_ViewRectCache;

        // The content's extent in the viewport's space, grown to at least
        // the viewport's size; and the viewport's own rectangle.
        Bounds m_ContentBounds;
        Bounds m_ViewBounds;

        Vector2 m_Velocity;
        bool m_Dragging;

        // What was last reported, to report only changes.
        Vector2 m_LastContentPos = Vector2.zero;
        Bounds m_LastContentBounds;
        Bounds m_LastViewBounds;

        // The post-layout rebuild has run since the component was enabled.
        bool m_LayoutDone;

        // Facts of the bars read at each Prelayout (ScrollRectLayout.cs).
        bool m_HBarExpands;
        bool m_VBarExpands;
        float m_HBarHeight;
        float m_VBarWidth;

        [NonSerialized]
        RectTransform m_RectCache;

        [NonSerialized]
        RectTransform m_HBarRect;

        [NonSerialized]
        RectTransform m_VBarRect;

        // The viewport and bar properties this component drives; the player
        // records nothing, so it is only cleared and filled.
        DrivenRectTransformTracker m_Tracker;

        // The content's world corners, reused so that no frame allocates.
        readonly Vector3[] m_CornerScratch = new Vector3[4];

        protected ScrollRect()
        {
        }

        public RectTransform content
        {
            get { return m_Content; }
            set { m_Content = value; }
        }

        public bool horizontal
        {
            get { return m_Horizontal; }
            set { m_Horizontal = value; }
        }

        public bool vertical
        {
            get { return m_Vertical; }
            set { m_Vertical = value; }
        }

        public ContentLimit movementType
        {
            get { return m_MovementType; }
            set { m_MovementType = value; }
        }

        public float elasticity
        {
            get { return m_Elasticity; }
            set { m_Elasticity = value; }
        }

        public bool inertia
        {
            get { return m_Inertia; }
            set { m_Inertia = value; }
        }

        public float decelerationRate
        {
            get { return m_DecelerationRate; }
            set { m_DecelerationRate = value; }
        }

        public float scrollSensitivity
        {
            get { return m_ScrollSensitivity; }
            set { m_ScrollSensitivity = value; }
        }

        // A new viewport is used from the next bounds on: the cached view
        // rectangle goes with the old one.
        public RectTransform viewport
        {
            get { return m_Viewport; }
            set
            {
                m_Viewport = value;
                m_ViewRectCache = null;
                SetDirtyCaching();
            }
        }

        public ScrollRectValueEvent onValueChanged
        {
            get { return m_OnValueChanged; }
            set { m_OnValueChanged = value; }
        }

        public Vector2 velocity
        {
            get { return m_Velocity; }
            set { m_Velocity = value; }
        }

        // The viewport in use: the viewport, else this component's own rectangle.
        protected RectTransform viewRect
        {
            get
            {
                if (m_ViewRectCache == null)
                    m_ViewRectCache = m_Viewport;
                if (m_ViewRectCache == null)
                    m_ViewRectCache = (RectTransform)transform;
                return m_ViewRectCache;
            }
        }

        // Looked up while enabled, so that OnDisable of an object being
        // destroyed, no longer able to search its components, still has it.
        RectTransform rectTransform
        {
            get
            {
                if ((object)m_RectCache == null)
                    m_RectCache = GetComponent<RectTransform>();
                return m_RectCache;
            }
        }

        // The virtual operations, in their slot order.

        public virtual void Rebuild(CanvasUpdate executing)
        {
            if (executing == CanvasUpdate.Prelayout)
                CacheLayoutFacts();

            if (executing == CanvasUpdate.PostLayout)
            {
                RefreshBounds();
                SyncScrollbars(Vector2.zero);
                RememberState();
                m_LayoutDone = true;
            }
        }

        public virtual void LayoutComplete()
        {
        }

        public virtual void GraphicUpdateComplete()
        {
        }

        public virtual void StopMovement()
        {
            m_Velocity = Vector2.zero;
        }

        // The wheel moves the content at once, past the edge when elastic (the
        // spring-back follows in LateUpdate); the velocity is left alone.
        public virtual void OnScroll(PointerEventData data)
        {
            if (!IsActive())
                return;

            EnsureLayoutDone();
            RefreshBounds();

            // Wheel down moves the content up.
            Vector2 delta = data.scrollDelta;
            delta.y *= -1f;
            // A list that scrolls one way only takes either wheel.
            if (m_Vertical && !m_Horizontal)
            {
                if (Mathf.Abs(delta.x) > Mathf.Abs(delta.y))
                    delta.y = delta.x;
                delta.x = 0f;
            }
            if (m_Horizontal && !m_Vertical)
            {
                if (Mathf.Abs(delta.y) > Mathf.Abs(delta.x))
                    delta.x = delta.y;
                delta.y = 0f;
            }

            Vector2 anchored = m_Content.anchoredPosition;
            Vector2 position = anchored + delta * m_ScrollSensitivity;
            if (m_MovementType == ContentLimit.Clamped)
                position += OffsetToLimits(position - anchored);

            MoveContentTo(position);
            RefreshBounds();
        }

        // A press stops the coasting content at once.
        public virtual void OnPotentialDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            m_Velocity = Vector2.zero;
        }

        public virtual void OnBeginDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left || !IsActive())
                return;

            RefreshBounds();
            // A point off the viewport's plane starts the drag from (0, 0).
            RectTransformUtility.ScreenPointToLocalPointInRectangle(viewRect, eventData.position,
                                                                    eventData.pressCamera, out m_DragStartCursor);
            m_DragStartContent = m_Content.anchoredPosition;
            m_Dragging = true;
        }

        public virtual void OnEndDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            m_Dragging = false;
        }

        // Clamped stops at the edge, elastic follows with growing resistance
        // past it, free follows the pointer exactly.
        public virtual void OnDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left || !IsActive())
                return;

            Vector2 localCursor;
            if (!RectTransformUtility.ScreenPointToLocalPointInRectangle(viewRect, eventData.position,
                                                                         eventData.pressCamera, out localCursor))
                return;

            RefreshBounds();

            Vector2 position = m_DragStartContent + (localCursor - m_DragStartCursor);
            Vector2 offset = OffsetToLimits(position - m_Content.anchoredPosition);
            position += offset;
            if (m_MovementType == ContentLimit.Elastic)
            {
                if (offset.x != 0f)
                    position.x -= Rubber(offset.x, m_ViewBounds.size.x);
                if (offset.y != 0f)
                    position.y -= Rubber(offset.y, m_ViewBounds.size.y);
            }

            MoveContentTo(position);
        }

        // An axis that does not scroll keeps its coordinate.
        protected virtual void MoveContentTo(Vector2 position)
        {
            Vector2 anchored = m_Content.anchoredPosition;
            if (!m_Horizontal)
                position.x = anchored.x;
            if (!m_Vertical)
                position.y = anchored.y;

            if (position != anchored)
            {
                m_Content.anchoredPosition = position;
                RefreshBounds();
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_RectCache = rectTransform;
            AddScrollbarListeners();
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(this);
        }

        protected override void OnDisable()
        {
            CanvasUpdateRegistry.UnRegisterCanvasElementForRebuild(this);
            RemoveScrollbarListeners();
            m_LayoutDone = false;
            m_Tracker.Clear();
            m_Velocity = Vector2.zero;
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            base.OnDisable();
        }

        // Without content there is nothing to scroll.
        public override bool IsActive()
        {
            return base.IsActive() && m_Content != null;
        }

        protected override void OnRectTransformDimensionsChange()
        {
            SetDirty();
        }

        void EnsureLayoutDone()
        {
            // The first frame after enabling may read bounds before the
            // canvas pass has laid anything out: run it now, once.
            if (!m_LayoutDone && !CanvasUpdateRegistry.IsRebuildingLayout())
                Canvas.ForceUpdateCanvases();
        }

        // The spring-back, inertia and change report of every frame.
        protected virtual void LateUpdate()
        {
            if (m_Content == null)
                return;

            EnsureLayoutDone();
            ShowOrHideScrollbars();
            RefreshBounds();

            // Menus scroll while the game's time scale is 0.
            float deltaTime = Time.unscaledDeltaTime;
            Vector2 offset = OffsetToLimits(Vector2.zero);
            if (!m_Dragging && (offset != Vector2.zero || m_Velocity != Vector2.zero))
            {
                Vector2 anchored = m_Content.anchoredPosition;
                Vector2 position = anchored;
                for (int axis = 0; axis < 2; axis++)
                {
                    if (m_MovementType == ContentLimit.Elastic && offset[axis] != 0f)
                    {
                        float speed = m_Velocity[axis];
                        position[axis] = Mathf.SmoothDamp(anchored[axis], anchored[axis] + offset[axis], ref speed,
                                                          m_Elasticity, float.PositiveInfinity, deltaTime);
                        m_Velocity[axis] = speed;
                    }
                    else if (m_Inertia)
                    {
                        m_Velocity[axis] *= Mathf.Pow(m_DecelerationRate, deltaTime);
                        if (Mathf.Abs(m_Velocity[axis]) < kStopSpeed)
                            m_Velocity[axis] = 0f;
                        position[axis] += m_Velocity[axis] * deltaTime;
                    }
                    else
                    {
                        m_Velocity[axis] = 0f;
                    }
                }

                if (m_Velocity != Vector2.zero)
                {
                    if (m_MovementType == ContentLimit.Clamped)
                    {
                        offset = OffsetToLimits(position - anchored);
                        position += offset;
                    }
                    MoveContentTo(position);
                }
            }

            // A frame that took no time gives no velocity to measure.
            if (m_Dragging && m_Inertia && deltaTime > 0f)
            {
                Vector3 newVelocity = (m_Content.anchoredPosition - m_LastContentPos) / deltaTime;
                m_Velocity = Vector3.Lerp(m_Velocity, newVelocity, deltaTime * kDragVelocitySmoothing);
            }

            if (m_ViewBounds != m_LastViewBounds || m_ContentBounds != m_LastContentBounds ||
                m_Content.anchoredPosition != m_LastContentPos)
            {
                // The bounds are current: refreshed above, and by any move a
                // bar's listener made.
                SyncScrollbars(offset);
                m_OnValueChanged.Invoke(new Vector2(NormalizedFromBounds(0), NormalizedFromBounds(1)));
                RememberState();
            }
        }

        void RememberState()
        {
            m_LastContentPos = m_Content != null ? m_Content.anchoredPosition : Vector2.zero;
            m_LastViewBounds = m_ViewBounds;
            m_LastContentBounds = m_ContentBounds;
        }

        // Both axes from one look at the bounds.
        public Vector2 normalizedPosition
        {
            get
            {
                RefreshBounds();
                return new Vector2(NormalizedFromBounds(0), NormalizedFromBounds(1));
            }
            set
            {
                SetNormalized(value.x, 0);
                SetNormalized(value.y, 1);
            }
        }

        // 0: the content's left edge at the viewport's; 1: its right edge at
        // the viewport's. Content no wider than the viewport reads 1 when it
        // sticks out on the left, else 0.
        public float horizontalNormalizedPosition
        {
            get { return NormalizedOnAxis(0); }
            set { SetNormalized(value, 0); }
        }

        // 0: the content's bottom edge at the viewport's; 1: top at top.
        public float verticalNormalizedPosition
        {
            get { return NormalizedOnAxis(1); }
            set { SetNormalized(value, 1); }
        }

        float NormalizedOnAxis(int axis)
        {
            RefreshBounds();
            return NormalizedFromBounds(axis);
        }

        float NormalizedFromBounds(int axis)
        {
            float contentSize = m_ContentBounds.size[axis];
            float viewSize = m_ViewBounds.size[axis];
            float viewMin = m_ViewBounds.min[axis];
            float contentMin = m_ContentBounds.min[axis];
            if (contentSize <= viewSize)
                return viewMin > contentMin ? 1f : 0f;
            return (viewMin - contentMin) / (contentSize - viewSize);
        }

        // Values outside 0..1 place the content past its limits (an elastic
        // rect then springs back); moves below 0.01 units are ignored.
        protected virtual void SetNormalized(float value, int axis)
        {
            EnsureLayoutDone();
            RefreshBounds();
            float hidden = m_ContentBounds.size[axis] - m_ViewBounds.size[axis];
            float wantedMin = m_ViewBounds.min[axis] - value * hidden;
            Vector3 localPosition = m_Content.localPosition;
            float newLocal = localPosition[axis] + wantedMin - m_ContentBounds.min[axis];
            if (Mathf.Abs(localPosition[axis] - newLocal) > kNormalizedMoveEpsilon)
            {
                localPosition[axis] = newLocal;
                m_Content.localPosition = localPosition;
                m_Velocity[axis] = 0f;
                RefreshBounds();
            }
        }

        // Stays below viewSize however far the pull goes; sign(0) is +1.
        static float Rubber(float overshoot, float viewSize)
        {
            return (1f - 1f / (Mathf.Abs(overshoot) * kRubberStiffness / viewSize + 1f)) * viewSize *
                   Mathf.Sign(overshoot);
        }

        protected void RefreshBounds()
        {
            Rect viewRectangle = viewRect.rect;
            m_ViewBounds = new Bounds(viewRectangle.center, viewRectangle.size);
            m_ContentBounds = ContentBoundsInView();
            if (m_Content == null)
                return;

            // Content smaller than the viewport counts as the viewport's
            // size, grown away from its pivot: pivoted at the top, it grows
            // downwards.
            Vector3 size = m_ContentBounds.size;
            Vector3 excess = m_ViewBounds.size - size;
            if (excess.x <= 0f && excess.y <= 0f)
                return;

            Vector3 centre = m_ContentBounds.center;
            Vector2 pivot = m_Content.pivot;
            if (excess.x > 0f)
            {
                centre.x -= excess.x * (pivot.x - 0.5f);
                size.x = m_ViewBounds.size.x;
            }
            if (excess.y > 0f)
            {
                centre.y -= excess.y * (pivot.y - 0.5f);
                size.y = m_ViewBounds.size.y;
            }
            m_ContentBounds.size = size;
            m_ContentBounds.center = centre;
        }

        // The content's corners in the viewport's space. Bounds are taken
        // several times a frame, so the world corners cost three engine
        // calls, not a component lookup and four: the content's transform is
        // affine, so the fourth corner completes the parallelogram of the
        // other three.
        Bounds ContentBoundsInView()
        {
            if (m_Content == null)
                return new Bounds();

            m_Content.GetLocalCorners(m_CornerScratch);
            m_CornerScratch[0] = m_Content.TransformPoint(m_CornerScratch[0]);
            m_CornerScratch[1] = m_Content.TransformPoint(m_CornerScratch[1]);
            m_CornerScratch[3] = m_Content.TransformPoint(m_CornerScratch[3]);
            m_CornerScratch[2] = m_CornerScratch[1] + m_CornerScratch[3] - m_CornerScratch[0];
            Matrix4x4 toView = viewRect.worldToLocalMatrix;
            var min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
            var max = new Vector3(float.MinValue, float.MinValue, float.MinValue);
            for (int i = 0; i < 4; i++)
            {
                Vector3 corner = toView.MultiplyPoint3x4(m_CornerScratch[i]);
                min = Vector3.Min(corner, min);
                max = Vector3.Max(corner, max);
            }
            var bounds = new Bounds();
            bounds.SetMinMax(min, max);
            return bounds;
        }

        // The move that brings the content, shifted by delta, back inside the
        // viewport: left edge tested first, then right; top first, then bottom.
        Vector2 OffsetToLimits(Vector2 delta)
        {
            Vector2 offset = Vector2.zero;
            if (m_MovementType == ContentLimit.Free)
                return offset;

            Vector2 min = m_ContentBounds.min;
            Vector2 max = m_ContentBounds.max;
            Vector2 viewMin = m_ViewBounds.min;
            Vector2 viewMax = m_ViewBounds.max;
            if (m_Horizontal)
            {
                min.x += delta.x;
                max.x += delta.x;
                if (min.x > viewMin.x)
                    offset.x = viewMin.x - min.x;
                else if (max.x < viewMax.x)
                    offset.x = viewMax.x - max.x;
            }
            if (m_Vertical)
            {
                min.y += delta.y;
                max.y += delta.y;
                if (max.y < viewMax.y)
                    offset.y = viewMax.y - max.y;
                else if (min.y > viewMin.y)
                    offset.y = viewMin.y - min.y;
            }
            return offset;
        }

        protected void SetDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }

        // Also re-reads the bars and viewport before the next layout.
        protected void SetDirtyCaching()
        {
            if (!IsActive())
                return;
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(this);
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }

        // A scroll rect never asks its parent layout for a size.

        public void CalculateLayoutInputHorizontal()
        {
        }

        public void CalculateLayoutInputVertical()
        {
        }

        public float minWidth
        {
            get { return -1f; }
        }

        public float preferredWidth
        {
            get { return -1f; }
        }

        public float flexibleWidth
        {
            get { return -1f; }
        }

        public float minHeight
        {
            get { return -1f; }
        }

        public float preferredHeight
        {
            get { return -1f; }
        }

        public float flexibleHeight
        {
            get { return -1f; }
        }

        public int layoutPriority
        {
            get { return -1; }
        }
    }
}
