using System;
using System.Collections;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // A value from 0 to 1 placing a handle, a given fraction of the track
    // long, inside its track. The handle is dragged; a press beside it pages
    // the value towards the pointer once per frame while held; move events
    // step it. With two or more steps the value reads quantised. Scroll rects
    // use scrollbars both to show their position and to take it.
    //
    // Main thread only; the page-repeat runs in the engine's coroutine step
    // at the end of each frame.
    [ComponentMenuPath("UI/Scrollbar", 34)]
    [DependsOnComponent(typeof(RectTransform))]
    public class Scrollbar : Selectable, IBeginDragReceiver, IDragReceiver, IPotentialDragReceiver, ICanvasElement
    {
        // One wait serves every round of every page-repeat: the instruction
        // carries no state, and a new one per frame would be garbage.
        static readonly WaitForEndOfFrame s_EndOfFrame = new WaitForEndOfFrame();

        [SerializeField]
        RectTransform m_HandleRect;

        [SerializeField]
        ScrollbarDirection m_Direction = ScrollbarDirection.LeftToRight;

        [ValueRange(0f, 1f)]
        [SerializeField]
        float m_Value;

        [ValueRange(0f, 1f)]
        [SerializeField]
        float m_Size = 0.2f;

        [ValueRange(0f, 11f)]
        [SerializeField]
        int m_NumberOfSteps;

        [SerializeField]
        ScrollbarValueEvent m_OnValueChanged = new ScrollbarValueEvent();

        // The handle's parent: the track.
        [NonSerialized]
        RectTransform m_HandleParent;

        // Where the handle was grabbed, from its rectangle's centre.
        Vector2 m_GrabOffset = Vector2.zero;

        DrivenRectTransformTracker m_Tracker;

        [NonSerialized]
        Coroutine m_RepeatRoutine;

        // A press is held and no drag has begun: the page-repeat goes on.
        bool m_PressedNotDragging;

        protected Scrollbar()
        {
        }

        public RectTransform handleRect
        {
            get { return m_HandleRect; }
            set
            {
                if (PropertySetter.SetClass(ref m_HandleRect, value))
                {
                    FindParts();
                    LayoutParts();
                }
            }
        }

        public ScrollbarDirection direction
        {
            get { return m_Direction; }
            set
            {
                if (PropertySetter.SetStruct(ref m_Direction, value))
                    LayoutParts();
            }
        }

        // The raw value, or with two or more steps the nearest step (halves
        // to the even step).
        public float value
        {
            get
            {
                float stepped = m_Value;
                if (m_NumberOfSteps > 1)
                    stepped = Mathf.Round(stepped * (m_NumberOfSteps - 1)) / (m_NumberOfSteps - 1);
                return stepped;
            }
            set { SetValue(value, true); }
        }

        public float size
        {
            get { return m_Size; }
            set
            {
                if (PropertySetter.SetStruct(ref m_Size, ClampToUnit(value)))
                    LayoutParts();
            }
        }

        // 0 and 1 mean continuous.
        public int numberOfSteps
        {
            get { return m_NumberOfSteps; }
            set
            {
                if (PropertySetter.SetStruct(ref m_NumberOfSteps, value))
                {
                    SetValue(m_Value, true);
                    LayoutParts();
                }
            }
        }

        public ScrollbarValueEvent onValueChanged
        {
            get { return m_OnValueChanged; }
            set { m_OnValueChanged = value; }
        }

        // One step, or a tenth when continuous.
        public float keyStep
        {
            get { return m_NumberOfSteps > 1 ? 1f / (m_NumberOfSteps - 1) : 0.1f; }
        }

        int axis
        {
            get { return m_Direction == ScrollbarDirection.LeftToRight || m_Direction == ScrollbarDirection.RightToLeft ? 0 : 1; }
        }

        bool reversed
        {
            get { return m_Direction == ScrollbarDirection.RightToLeft || m_Direction == ScrollbarDirection.TopToBottom; }
        }

        // 0..1, a NaN counting as 0: a value that is not a number would put
        // the handle's anchors nowhere.
        static float ClampToUnit(float input)
        {
            return input > 0f ? (input < 1f ? input : 1f) : 0f;
        }

        // The previous raw value is compared with the new stepped one, so
        // with steps a set within the same step still lays out and notifies
        // when the raw value was off the step.
        protected void SetValue(float input, bool notify)
        {
            float previous = m_Value;
            m_Value = ClampToUnit(input);
            if (previous == value)
                return;

            LayoutParts();
            if (notify)
                m_OnValueChanged.Invoke(value);
        }

        void FindParts()
        {
            if (m_HandleRect != null && m_HandleRect.parent != null)
                m_HandleParent = m_HandleRect.parent.GetComponent<RectTransform>();
            else
                m_HandleParent = null;
        }

        // The handle spans the size's fraction of the track along the axis
        // and the whole track across it.
        void LayoutParts()
        {
            m_Tracker.Clear();
            if (m_HandleParent == null)
                return;

            m_Tracker.Add(this, m_HandleRect, DrivenTransformProperties.None);
            Vector2 anchorMin = Vector2.zero;
            Vector2 anchorMax = Vector2.one;
            float movement = value * (1f - m_Size);
            if (reversed)
            {
                anchorMin[axis] = 1f - movement - m_Size;
                anchorMax[axis] = 1f - movement;
            }
            else
            {
                anchorMin[axis] = movement;
                anchorMax[axis] = movement + m_Size;
            }
            m_HandleRect.anchorMin = anchorMin;
            m_HandleRect.anchorMax = anchorMax;
        }

        bool CanDrag(PointerEventData eventData)
        {
            return IsActive() && IsInteractable() && eventData.button == PointerButton.Left;
        }

        // A drag ends the page-repeat.
        public virtual void OnBeginDrag(PointerEventData eventData)
        {
            m_PressedNotDragging = false;
            if (!CanDrag(eventData) || m_HandleParent == null)
                return;

            m_GrabOffset = Vector2.zero;
            Vector2 local;
            if (RectTransformUtility.RectangleContainsScreenPoint(m_HandleRect, eventData.position, eventData.hoverCamera) &&
                RectTransformUtility.ScreenPointToLocalPointInRectangle(m_HandleRect, eventData.position,
                                                                        eventData.pressCamera, out local))
                m_GrabOffset = local - m_HandleRect.rect.center;
        }

        public virtual void OnDrag(PointerEventData eventData)
        {
            if (CanDrag(eventData) && m_HandleParent != null)
                DragTo(eventData);
        }

        void DragTo(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left || m_HandleParent == null)
                return;

            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointInRectangle(m_HandleParent, eventData.position,
                                                                         eventData.pressCamera, out local))
                return;

            // The wanted handle centre from the track's lower left corner,
            // then where the handle's anchor box would start: the handle's
            // size less its size offset is the part its anchors give it.
            Rect track = m_HandleParent.rect;
            Vector2 centre = local - m_GrabOffset - track.position;
            Vector2 corner = centre - (m_HandleRect.rect.size - m_HandleRect.sizeDelta) * 0.5f;

            // A full-size handle has no room to move.
            float remaining = (axis == 0 ? track.width : track.height) * (1f - m_Size);
            if (remaining <= 0f)
                return;

            switch (m_Direction)
            {
                case ScrollbarDirection.LeftToRight:
                    SetValue(corner.x / remaining, true);
                    break;
                case ScrollbarDirection.RightToLeft:
                    SetValue(1f - corner.x / remaining, true);
                    break;
                case ScrollbarDirection.BottomToTop:
                    SetValue(corner.y / remaining, true);
                    break;
                case ScrollbarDirection.TopToBottom:
                    SetValue(1f - corner.y / remaining, true);
                    break;
            }
        }

        // Pages towards a press beside the handle, at once and then once a
        // frame. A press while an earlier repeat still runs (press, release
        // and press within one frame) stops that one first, so one runs.
        public override void OnPointerDown(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;

            base.OnPointerDown(eventData);
            m_PressedNotDragging = true;
            if (m_RepeatRoutine != null)
                StopCoroutine(m_RepeatRoutine);
            m_RepeatRoutine = StartCoroutine(RepeatPageJump(eventData));
        }

        public override void OnPointerUp(PointerEventData eventData)
        {
            base.OnPointerUp(eventData);
            m_PressedNotDragging = false;
        }

        // Until the press ends or a drag begins: one handle size towards the
        // pointer, then a wait for the frame's end. Once the handle reaches
        // the pointer nothing more happens. Without a handle there is nothing
        // to page towards, so nothing changes and nothing is raised.
        IEnumerator RepeatPageJump(PointerEventData eventData)
        {
            while (m_PressedNotDragging)
            {
                Vector2 local;
                if (m_HandleRect != null &&
                    !RectTransformUtility.RectangleContainsScreenPoint(m_HandleRect, eventData.position,
                                                                       eventData.hoverCamera) &&
                    RectTransformUtility.ScreenPointToLocalPointInRectangle(m_HandleRect, eventData.position,
                                                                            eventData.pressCamera, out local))
                {
                    // The pointer's side of the handle's pivot.
                    float side = axis == 0 ? local.x : local.y;
                    bool down = side < 0f != reversed;
                    value = down ? value - m_Size : value + m_Size;
                }
                yield return s_EndOfFrame;
            }
            m_RepeatRoutine = null;
        }

        public override void OnMove(AxisEventData eventData)
        {
            if (!IsActive() || !IsInteractable())
            {
                base.OnMove(eventData);
                return;
            }

            float step = keyStep;
            switch (eventData.moveDirection)
            {
                case NavDirection.Left:
                    if (axis == 0 && FindLeft() == null)
                        value = reversed ? value + step : value - step;
                    else
                        base.OnMove(eventData);
                    break;
                case NavDirection.Right:
                    if (axis == 0 && FindRight() == null)
                        value = reversed ? value - step : value + step;
                    else
                        base.OnMove(eventData);
                    break;
                case NavDirection.Up:
                    if (axis == 1 && FindUp() == null)
                        value = reversed ? value - step : value + step;
                    else
                        base.OnMove(eventData);
                    break;
                case NavDirection.Down:
                    if (axis == 1 && FindDown() == null)
                        value = reversed ? value + step : value - step;
                    else
                        base.OnMove(eventData);
                    break;
                default:
                    base.OnMove(eventData);
                    break;
            }
        }

        // In Automatic navigation the bar keeps its own axis's moves.

        public override Selectable FindLeft()
        {
            if (navigation.mode == NavigationMode.Automatic && axis == 0)
                return null;
            return base.FindLeft();
        }

        public override Selectable FindRight()
        {
            if (navigation.mode == NavigationMode.Automatic && axis == 0)
                return null;
            return base.FindRight();
        }

        public override Selectable FindUp()
        {
            if (navigation.mode == NavigationMode.Automatic && axis == 1)
                return null;
            return base.FindUp();
        }

        public override Selectable FindDown()
        {
            if (navigation.mode == NavigationMode.Automatic && axis == 1)
                return null;
            return base.FindDown();
        }

        // A drag starts with the first movement.
        public virtual void OnPotentialDrag(PointerEventData eventData)
        {
            eventData.applyDragThreshold = false;
        }

        // With mirrorLayout the bar's own layout follows: its axes swap when
        // the axis changes, and it mirrors on the new axis when the reversal
        // changes, positions kept, children included.
        public void ChangeDirection(ScrollbarDirection newDirection, bool mirrorLayout)
        {
            int oldAxis = axis;
            bool oldReversed = reversed;
            direction = newDirection;
            if (!mirrorLayout)
                return;

            RectTransform own = transform as RectTransform;
            if (axis != oldAxis)
                RectTransformUtility.FlipLayoutAxes(own, true, true);
            if (reversed != oldReversed)
                RectTransformUtility.FlipLayoutOnAxis(own, axis, true, true);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            FindParts();
            SetValue(m_Value, false);
            LayoutParts();
        }

        protected override void OnDisable()
        {
            m_Tracker.Clear();
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            base.OnRectTransformDimensionsChange();
            if (!IsActive())
                return;
            LayoutParts();
        }

        public virtual void Rebuild(CanvasUpdate executing)
        {
        }

        public virtual void LayoutComplete()
        {
        }

        public virtual void GraphicUpdateComplete()
        {
        }
    }
}
