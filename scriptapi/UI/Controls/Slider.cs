using System;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // A value between a minimum and a maximum, shown by a fill and a handle
    // that the slider places through their anchors (or, for a filled fill
    // image, its fill amount). A press or drag along the slider's axis and
    // move events change it; every change goes to onValueChanged.
    //
    // Main thread only.
    [ComponentMenuPath("UI/Slider", 33)]
    [DependsOnComponent(typeof(RectTransform))]
    public class Slider : Selectable, IDragReceiver, IPotentialDragReceiver, ICanvasElement
    {
        [SerializeField]
        RectTransform m_FillRect;

        [SerializeField]
        RectTransform m_HandleRect;

        [SerializeField]
        SliderDirection m_Direction = SliderDirection.LeftToRight;

        [SerializeField]
        float m_MinValue;

        [SerializeField]
        float m_MaxValue = 1f;

        [SerializeField]
        bool m_WholeNumbers;

        [SerializeField]
        float m_Value;

        [SerializeField]
        SliderValueEvent m_OnValueChanged = new SliderValueEvent();

        // The parts and their tracks, found again whenever a part changes.
        [NonSerialized]
        Image m_FillImage;

        [NonSerialized]
        Transform m_FillTransform;

        [NonSerialized]
        RectTransform m_FillParent;

        [NonSerialized]
        Transform m_HandleTransform;

        [NonSerialized]
        RectTransform m_HandleParent;

        // Where the press grabbed the handle, in the handle's space; zero
        // when the press was beside it.
        Vector2 m_GrabOffset = Vector2.zero;

        DrivenRectTransformTracker m_Tracker;

        protected Slider()
        {
        }

        public RectTransform fillRect
        {
            get { return m_FillRect; }
            set
            {
                if (PropertySetter.SetClass(ref m_FillRect, value))
                {
                    FindParts();
                    LayoutParts();
                }
            }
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

        public SliderDirection direction
        {
            get { return m_Direction; }
            set
            {
                if (PropertySetter.SetStruct(ref m_Direction, value))
                    LayoutParts();
            }
        }

        // A new limit can clamp the value, which is then reported.
        public float minValue
        {
            get { return m_MinValue; }
            set
            {
                if (PropertySetter.SetStruct(ref m_MinValue, value))
                {
                    SetValue(m_Value, true);
                    LayoutParts();
                }
            }
        }

        public float maxValue
        {
            get { return m_MaxValue; }
            set
            {
                if (PropertySetter.SetStruct(ref m_MaxValue, value))
                {
                    SetValue(m_Value, true);
                    LayoutParts();
                }
            }
        }

        public bool wholeNumbers
        {
            get { return m_WholeNumbers; }
            set
            {
                if (PropertySetter.SetStruct(ref m_WholeNumbers, value))
                {
                    SetValue(m_Value, true);
                    LayoutParts();
                }
            }
        }

        // Rounded (halves to even) with whole numbers.
        public virtual float value
        {
            get { return m_WholeNumbers ? Mathf.Round(m_Value) : m_Value; }
            set { SetValue(value, true); }
        }

        // 0 when the limits are (about) equal.
        public float normalizedValue
        {
            get
            {
                if (Mathf.Approximately(m_MinValue, m_MaxValue))
                    return 0f;
                return Mathf.InverseLerp(m_MinValue, m_MaxValue, value);
            }
            set { this.value = Mathf.Lerp(m_MinValue, m_MaxValue, value); }
        }

        public SliderValueEvent onValueChanged
        {
            get { return m_OnValueChanged; }
            set { m_OnValueChanged = value; }
        }

        // One with whole numbers, else a tenth of the range.
        public float keyStep
        {
            get { return m_WholeNumbers ? 1f : (m_MaxValue - m_MinValue) * 0.1f; }
        }

        int axis
        {
            get { return m_Direction == SliderDirection.LeftToRight || m_Direction == SliderDirection.RightToLeft ? 0 : 1; }
        }

        bool reversed
        {
            get { return m_Direction == SliderDirection.RightToLeft || m_Direction == SliderDirection.TopToBottom; }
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

        // Only a change lays out and, when asked, notifies.
        protected virtual void SetValue(float input, bool notify)
        {
            float newValue = ClampToRange(input);
            if (m_Value == newValue)
                return;

            m_Value = newValue;
            LayoutParts();
            if (notify)
                m_OnValueChanged.Invoke(newValue);
        }

        // Below the minimum gives the minimum, else above the maximum the
        // maximum, in that order (with min > max every input is a limit);
        // then rounded with whole numbers. A NaN counts as below the minimum:
        // a value that is not a number would place the parts nowhere.
        float ClampToRange(float input)
        {
            float clamped = !(input >= m_MinValue) ? m_MinValue : input > m_MaxValue ? m_MaxValue : input;
            if (m_WholeNumbers)
                clamped = Mathf.Round(clamped);
            return clamped;
        }

        void FindParts()
        {
            if (m_FillRect != null)
            {
                m_FillTransform = m_FillRect.transform;
                m_FillImage = m_FillRect.GetComponent<Image>();
                Transform parent = m_FillTransform.parent;
                m_FillParent = parent != null ? parent.GetComponent<RectTransform>() : null;
            }
            else
            {
                m_FillParent = null;
                m_FillImage = null;
            }

            if (m_HandleRect != null)
            {
                m_HandleTransform = m_HandleRect.transform;
                Transform parent = m_HandleTransform.parent;
                m_HandleParent = parent != null ? parent.GetComponent<RectTransform>() : null;
            }
            else
            {
                m_HandleParent = null;
            }
        }

        bool FillIsFilledImage
        {
            get { return m_FillImage != null && m_FillImage.type == Image.Type.Filled; }
        }

        // The fill spans the track up to the value (a filled image keeps the
        // whole track and fills that far); the handle is pinned to the value
        // on the axis and stretched across it, sized by its own offsets.
        void LayoutParts()
        {
            m_Tracker.Clear();
            float n = normalizedValue;
            int a = axis;

            if (m_FillParent != null)
            {
                m_Tracker.Add(this, m_FillRect, DrivenTransformProperties.None);
                Vector2 anchorMin = Vector2.zero;
                Vector2 anchorMax = Vector2.one;
                if (FillIsFilledImage)
                    m_FillImage.fillAmount = n;
                else if (reversed)
                    anchorMin[a] = 1f - n;
                else
                    anchorMax[a] = n;
                m_FillRect.anchorMin = anchorMin;
                m_FillRect.anchorMax = anchorMax;
            }

            if (m_HandleParent != null)
            {
                m_Tracker.Add(this, m_HandleRect, DrivenTransformProperties.None);
                Vector2 anchorMin = Vector2.zero;
                Vector2 anchorMax = Vector2.one;
                anchorMin[a] = anchorMax[a] = reversed ? 1f - n : n;
                m_HandleRect.anchorMin = anchorMin;
                m_HandleRect.anchorMax = anchorMax;
            }
        }

        bool CanDrag(PointerEventData eventData)
        {
            return IsActive() && IsInteractable() && eventData.button == PointerButton.Left;
        }

        // A press on the handle remembers where it grabbed and keeps the
        // value; a press beside it moves the value to the pointer at once.
        public override void OnPointerDown(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;

            base.OnPointerDown(eventData);
            m_GrabOffset = Vector2.zero;
            if (m_HandleParent != null &&
                RectTransformUtility.RectangleContainsScreenPoint(m_HandleRect, eventData.position, eventData.hoverCamera))
            {
                Vector2 local;
                if (RectTransformUtility.ScreenPointToLocalPointInRectangle(m_HandleRect, eventData.position,
                                                                            eventData.pressCamera, out local))
                    m_GrabOffset = local;
            }
            else
            {
                DragTo(eventData, eventData.pressCamera);
            }
        }

        public virtual void OnDrag(PointerEventData eventData)
        {
            if (CanDrag(eventData))
                DragTo(eventData, eventData.pressCamera);
        }

        // A drag starts with the first movement.
        public virtual void OnPotentialDrag(PointerEventData eventData)
        {
            eventData.applyDragThreshold = false;
        }

        // The value where the pointer is on the handle's track (the fill's
        // without a handle), less the grab offset. A track of no length, or a
        // point off its plane, changes nothing.
        void DragTo(PointerEventData eventData, Camera cam)
        {
            RectTransform track = (object)m_HandleParent != null ? m_HandleParent : m_FillParent;
            if (track == null)
                return;
            int a = axis;
            Rect trackRect = track.rect;
            float length = trackRect.size[a];
            if (!(length > 0f))
                return;

            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointInRectangle(track, eventData.position, cam, out local))
                return;

            Vector2 fromStart = local - trackRect.position;
            float t = Mathf.Clamp01((fromStart - m_GrabOffset)[a] / length);
            normalizedValue = reversed ? 1f - t : t;
        }

        // A move along the slider's own axis with no navigation target that
        // way steps the value; every other move navigates.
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
                        SetValue(reversed ? value + step : value - step, true);
                    else
                        base.OnMove(eventData);
                    break;
                case NavDirection.Right:
                    if (axis == 0 && FindRight() == null)
                        SetValue(reversed ? value - step : value + step, true);
                    else
                        base.OnMove(eventData);
                    break;
                case NavDirection.Up:
                    if (axis == 1 && FindUp() == null)
                        SetValue(reversed ? value - step : value + step, true);
                    else
                        base.OnMove(eventData);
                    break;
                case NavDirection.Down:
                    if (axis == 1 && FindDown() == null)
                        SetValue(reversed ? value + step : value - step, true);
                    else
                        base.OnMove(eventData);
                    break;
                default:
                    base.OnMove(eventData);
                    break;
            }
        }

        // In Automatic navigation the slider keeps its own axis's moves.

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

        // With mirrorLayout the slider's own layout follows: its axes swap
        // when the axis changes, and it mirrors on the new axis when the
        // reversal changes, positions kept, children included.
        public void ChangeDirection(SliderDirection newDirection, bool mirrorLayout)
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

        // An animation wrote the slider's fields: lay the parts out again and
        // report the value when what the parts showed changes. This replaces
        // the selectable's reaction.
        protected override void OnDidApplyAnimationProperties()
        {
            m_Value = ClampToRange(m_Value);
            float shown = normalizedValue;
            int a = axis;
            if (m_FillParent != null)
            {
                if (FillIsFilledImage)
                    shown = m_FillImage.fillAmount;
                else
                    shown = reversed ? 1f - m_FillRect.anchorMin[a] : m_FillRect.anchorMax[a];
            }
            else if (m_HandleParent != null)
            {
                shown = reversed ? 1f - m_HandleRect.anchorMin[a] : m_HandleRect.anchorMin[a];
            }

            LayoutParts();
            if (shown != normalizedValue)
                m_OnValueChanged.Invoke(m_Value);
        }

        // A loaded value is clamped and rounded without a report.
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
    }
}
