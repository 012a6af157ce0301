using System;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The general input module: touches, the mouse's three buttons and wheel,
    // and navigation of the selected object by axes and buttons. A frame
    // with touches ignores the mouse.
    [ComponentMenuPath("Event/Standalone Input Module")]
    public class StandaloneInputModule : PointerInputModule
    {
        float m_LastMoveTime;
        Vector2 m_LastMove;
        int m_RepeatCount;
        Vector2 m_PrevMousePosition;
        Vector2 m_MousePosition;

        [SerializeField]
        string m_HorizontalAxisName = "Horizontal";

        [SerializeField]
        string m_VerticalAxisName = "Vertical";

        [SerializeField]
        string m_SubmitButtonName = "Submit";

        [SerializeField]
        string m_CancelButtonName = "Cancel";

        [SerializeField]
        float m_MovesPerSecond = 10f;

        [SerializeField]
        float m_FirstRepeatDelay = 0.5f;

        [SerializeField]
        [FormerlySerializedAs("m_AllowActivationOnMobileDevice")]
        bool m_ForceModuleActive;

        protected StandaloneInputModule()
        {
        }

        [Obsolete("Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.", false)]
        public int inputMode
        {
            get { return 0; }
        }

        [Obsolete("allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (TavixUpgradable) -> forceModuleActive")]
        public bool allowActivationOnMobileDevice
        {
            get { return m_ForceModuleActive; }
            set { m_ForceModuleActive = value; }
        }

        public bool forceModuleActive
        {
            get { return m_ForceModuleActive; }
            set { m_ForceModuleActive = value; }
        }

        public float movesPerSecond
        {
            get { return m_MovesPerSecond; }
            set { m_MovesPerSecond = value; }
        }

        public float firstRepeatDelay
        {
            get { return m_FirstRepeatDelay; }
            set { m_FirstRepeatDelay = value; }
        }

        public string horizontalAxisName
        {
            get { return m_HorizontalAxisName; }
            set { m_HorizontalAxisName = value; }
        }

        public string verticalAxisName
        {
            get { return m_VerticalAxisName; }
            set { m_VerticalAxisName = value; }
        }

        public string submitButtonName
        {
            get { return m_SubmitButtonName; }
            set { m_SubmitButtonName = value; }
        }

        public string cancelButtonName
        {
            get { return m_CancelButtonName; }
            set { m_CancelButtonName = value; }
        }

        static Vector2 MousePosition()
        {
            Vector3 mouse = Input.mousePosition;
            return new Vector2(mouse.x, mouse.y);
        }

        public override void Tick()
        {
            m_PrevMousePosition = m_MousePosition;
            m_MousePosition = MousePosition();
        }

        public override bool IsSupported()
        {
            return m_ForceModuleActive || Input.mousePresent || Input.touchSupported;
        }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            if (m_ForceModuleActive || Input.GetButtonDown(m_SubmitButtonName) ||
                Input.GetButtonDown(m_CancelButtonName) ||
                !Mathf.Approximately(Input.GetAxisRaw(m_HorizontalAxisName), 0f) ||
                !Mathf.Approximately(Input.GetAxisRaw(m_VerticalAxisName), 0f) ||
                (m_MousePosition - m_PrevMousePosition).sqrMagnitude > 0f || Input.GetMouseButtonDown(0))
                return true;
            int count = Input.touchCount;
            for (int i = 0; i < count; ++i)
            {
                TouchPhase phase = Input.GetTouch(i).phase;
                if (phase == TouchPhase.Began || phase == TouchPhase.Moved || phase == TouchPhase.Stationary)
                    return true;
            }
            return false;
        }

        public override void Activate()
        {
            base.Activate();
            m_MousePosition = MousePosition();
            m_PrevMousePosition = m_MousePosition;
            GameObject toSelect = eventSystem.selectedObject;
            if (toSelect == null)
                toSelect = eventSystem.initialSelection;
            eventSystem.SetSelection(toSelect, BaseData());
        }

        public override void Deactivate()
        {
            base.Deactivate();
            ClearPointersAndSelection();
        }

        public override void Process()
        {
            bool usedEvent = SendSelectedUpdate();
            if (eventSystem.navigationEnabled)
            {
                if (!usedEvent)
                    usedEvent |= SendMove();
                if (!usedEvent)
                    SendSubmitAndCancel();
            }
            if (!ProcessTouches())
                ProcessMouse();
        }

        protected bool SendSubmitAndCancel()
        {
            if (eventSystem.selectedObject == null)
                return false;
            BaseEventData data = BaseData();
            if (Input.GetButtonDown(m_SubmitButtonName))
                EventExecution.Execute(eventSystem.selectedObject, data, EventExecution.submitCall);
            // A submit receiver may have moved the selection.
            if (Input.GetButtonDown(m_CancelButtonName))
                EventExecution.Execute(eventSystem.selectedObject, data, EventExecution.cancelCall);
            return data.IsUsed();
        }

        Vector2 RawMoveVector()
        {
            var move = new Vector2(Input.GetAxisRaw(m_HorizontalAxisName), Input.GetAxisRaw(m_VerticalAxisName));
            if (Input.GetButtonDown(m_HorizontalAxisName))
            {
                if (move.x < 0)
                    move.x = -1f;
                if (move.x > 0)
                    move.x = 1f;
            }
            if (Input.GetButtonDown(m_VerticalAxisName))
            {
                if (move.y < 0)
                    move.y = -1f;
                if (move.y > 0)
                    move.y = 1f;
            }
            return move;
        }

        // One move at the press, the first repeat after the first repeat
        // delay, then movesPerSecond while the direction is held.
        protected bool SendMove()
        {
            float time = Time.unscaledTime;
            Vector2 movement = RawMoveVector();
            if (Mathf.Approximately(movement.x, 0f) && Mathf.Approximately(movement.y, 0f))
            {
                m_RepeatCount = 0;
                return false;
            }

            bool allow = Input.GetButtonDown(m_HorizontalAxisName) || Input.GetButtonDown(m_VerticalAxisName);
            bool similarDir = Vector2.Dot(movement, m_LastMove) > 0;
            if (!allow)
            {
                if (similarDir && m_RepeatCount == 1)
                    allow = time > m_LastMoveTime + m_FirstRepeatDelay;
                else
                    allow = time > m_LastMoveTime + 1f / m_MovesPerSecond;
            }
            if (!allow)
                return false;

            AxisEventData axisEventData = AxisData(movement.x, movement.y, 0.6f);
            if (axisEventData.moveDirection != NavDirection.None)
            {
                EventExecution.Execute(eventSystem.selectedObject, axisEventData, EventExecution.moveCall);
                if (!similarDir)
                    m_RepeatCount = 0;
                ++m_RepeatCount;
                m_LastMoveTime = time;
                m_LastMove = movement;
            }
            else
            {
                m_RepeatCount = 0;
            }
            return axisEventData.IsUsed();
        }

        protected bool SendSelectedUpdate()
        {
            if (eventSystem.selectedObject == null)
                return false;
            BaseEventData data = BaseData();
            EventExecution.Execute(eventSystem.selectedObject, data, EventExecution.selectedUpdateCall);
            return data.IsUsed();
        }

        protected void ProcessMouse()
        {
            ProcessMouse(0);
        }

        protected void ProcessMouse(int id)
        {
            MouseSnapshot mouseData = MousePointers(id);
            ButtonFrameData left = mouseData.ButtonEntry(PointerButton.Left).data;

            ProcessButtonPress(left);
            ProcessPointerMove(left.pointer);
            ProcessPointerDrag(left.pointer);

            ButtonFrameData right = mouseData.ButtonEntry(PointerButton.Right).data;
            ProcessButtonPress(right);
            ProcessPointerDrag(right.pointer);
            ButtonFrameData middle = mouseData.ButtonEntry(PointerButton.Middle).data;
            ProcessButtonPress(middle);
            ProcessPointerDrag(middle.pointer);

            if (!Mathf.Approximately(left.pointer.scrollDelta.sqrMagnitude, 0f))
            {
                GameObject scrollHandler =
                    EventExecution.FindHandlerUpHierarchy<IScrollReceiver>(left.pointer.pointerCurrentRaycast.gameObject);
                EventExecution.ExecuteUpHierarchy(scrollHandler, left.pointer, EventExecution.scrollCall);
            }
        }

        protected void ProcessButtonPress(ButtonFrameData data)
        {
            PointerEventData pointerEvent = data.pointer;
            GameObject hit = pointerEvent.pointerCurrentRaycast.gameObject;
            if (data.WasPressed())
            {
                Press(pointerEvent, hit);
                PressTargets(pointerEvent, hit);
            }
            if (data.WasReleased())
            {
                Release(pointerEvent, hit);
                if (hit != pointerEvent.hoverTarget)
                {
                    UpdateHover(pointerEvent, null);
                    UpdateHover(pointerEvent, hit);
                }
            }
        }
    }
}
