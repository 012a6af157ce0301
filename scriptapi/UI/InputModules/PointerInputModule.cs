using System.Collections.Generic;
using System.Text;

namespace TavixEngine.UI
{
    // What every pointer-driven module needs: one pointer data per pointer id
    // kept across frames, the mouse snapshot, hover and drag processing.
    public abstract partial class PointerInputModule : BaseInputModule
    {
        public const int kMouseLeftPointer = -1;
        public const int kMouseRightPointer = -2;
        public const int kMouseMiddlePointer = -3;

        protected Dictionary<int, PointerEventData> m_Pointers = new Dictionary<int, PointerEventData>();
        readonly MouseSnapshot m_Mouse = new MouseSnapshot();

        protected bool LookupPointer(int id, out PointerEventData data, bool create)
        {
            if (m_Pointers.TryGetValue(id, out data))
                return false;
            data = null;
            if (!create)
                return false;
            data = new PointerEventData(eventSystem) { pointerId = id };
            m_Pointers.Add(id, data);
            return true;
        }

        protected PointerEventData LastPointer(int id)
        {
            PointerEventData data;
            LookupPointer(id, out data, false);
            return data;
        }

        protected void ForgetPointer(PointerEventData data)
        {
            m_Pointers.Remove(data.pointerId);
        }

        protected PointerEventData TouchPointer(Touch input, out bool pressed, out bool released)
        {
            PointerEventData data;
            bool created = LookupPointer(input.fingerId, out data, true);
            data.ClearUsed();
            pressed = created || input.phase == TouchPhase.Began;
            released = input.phase == TouchPhase.Canceled || input.phase == TouchPhase.Ended;
            if (created)
                data.position = input.position;
            data.delta = pressed ? Vector2.zero : input.position - data.position;
            data.position = input.position;
            data.button = PointerButton.Left;
            eventSystem.RaycastAll(data, m_RaycastResults);
            data.pointerCurrentRaycast = FirstValidRaycast(m_RaycastResults);
            m_RaycastResults.Clear();
            return data;
        }

        protected void CopyPointerState(PointerEventData from, PointerEventData to)
        {
            to.position = from.position;
            to.delta = from.delta;
            to.scrollDelta = from.scrollDelta;
            to.pointerCurrentRaycast = from.pointerCurrentRaycast;
            to.hoverTarget = from.hoverTarget;
        }

        protected static ButtonFrameState MouseButtonFrameState(int buttonId)
        {
            bool pressed = Input.GetMouseButtonDown(buttonId);
            bool released = Input.GetMouseButtonUp(buttonId);
            if (pressed && released)
                return ButtonFrameState.PressedAndReleased;
            if (pressed)
                return ButtonFrameState.Pressed;
            if (released)
                return ButtonFrameState.Released;
            return ButtonFrameState.NotChanged;
        }

        protected virtual MouseSnapshot MousePointers()
        {
            return MousePointers(0);
        }

        // The right and middle data follow the left one's position and hit;
        // only the left data's used flag is cleared.
        protected virtual MouseSnapshot MousePointers(int id)
        {
            PointerEventData leftData;
            bool created = LookupPointer(kMouseLeftPointer, out leftData, true);
            leftData.ClearUsed();
            Vector3 mouse = Input.mousePosition;
            var position = new Vector2(mouse.x, mouse.y);
            if (created)
                leftData.position = position;
            leftData.delta = position - leftData.position;
            leftData.position = position;
            leftData.scrollDelta = Input.mouseScrollDelta;
            leftData.button = PointerButton.Left;
            eventSystem.RaycastAll(leftData, m_RaycastResults);
            leftData.pointerCurrentRaycast = FirstValidRaycast(m_RaycastResults);
            m_RaycastResults.Clear();

            PointerEventData rightData;
            LookupPointer(kMouseRightPointer, out rightData, true);
            CopyPointerState(leftData, rightData);
            rightData.button = PointerButton.Right;

            PointerEventData middleData;
            LookupPointer(kMouseMiddlePointer, out middleData, true);
            CopyPointerState(leftData, middleData);
            middleData.button = PointerButton.Middle;

            m_Mouse.SetButton(PointerButton.Left, MouseButtonFrameState(0), leftData);
            m_Mouse.SetButton(PointerButton.Right, MouseButtonFrameState(1), rightData);
            m_Mouse.SetButton(PointerButton.Middle, MouseButtonFrameState(2), middleData);
            return m_Mouse;
        }

        static bool ShouldBeginDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
        {
            if (!useDragThreshold)
                return true;
            return (pressPos - currentPos).sqrMagnitude >= threshold * threshold;
        }

        protected virtual void ProcessPointerMove(PointerEventData pointer)
        {
            UpdateHover(pointer, pointer.pointerCurrentRaycast.gameObject);
        }

        // Begin-drag and the first drag come in the same frame; a drag that
        // starts away from the press target ends that press without a click.
        protected virtual void ProcessPointerDrag(PointerEventData pointer)
        {
            if (!pointer.IsMoving())
                return;
            if (pointer.dragTarget != null && !pointer.dragging &&
                ShouldBeginDrag(pointer.pressPosition, pointer.position, eventSystem.dragThresholdPixels,
                                pointer.applyDragThreshold))
            {
                EventExecution.Execute(pointer.dragTarget, pointer, EventExecution.beginDragCall);
                pointer.dragging = true;
            }
            if (pointer.dragging && pointer.dragTarget != null)
            {
                if (pointer.pressTarget != pointer.dragTarget)
                {
                    EventExecution.Execute(pointer.pressTarget, pointer, EventExecution.pointerUpCall);
                    pointer.clickEligible = false;
                    pointer.pressTarget = null;
                    pointer.rawPressTarget = null;
                }
                EventExecution.Execute(pointer.dragTarget, pointer, EventExecution.dragCall);
            }
        }

        public override bool IsPointerOverObject(int pointerId)
        {
            PointerEventData lastPointer = LastPointer(pointerId);
            return lastPointer != null && lastPointer.hoverTarget != null;
        }

        protected void ClearPointersAndSelection()
        {
            BaseEventData baseEventData = BaseData();
            foreach (PointerEventData pointer in m_Pointers.Values)
                UpdateHover(pointer, null);
            m_Pointers.Clear();
            eventSystem.SetSelection(null, baseEventData);
        }

        // Pressing on the selected object, or on a child of it without a
        // select receiver of its own, keeps the selection.
        protected void DeselectIfPressElsewhere(GameObject currentOverGo, BaseEventData pointerEvent)
        {
            GameObject selectHandler = EventExecution.FindHandlerUpHierarchy<ISelectReceiver>(currentOverGo);
            if (selectHandler != eventSystem.selectedObject)
                eventSystem.SetSelection(null, pointerEvent);
        }

        public override string ToString()
        {
            var text = new StringBuilder("<b>Pointer Input Module of type: </b>" + GetType());
            text.AppendLine();
            foreach (KeyValuePair<int, PointerEventData> pointer in m_Pointers)
            {
                if (pointer.Value == null)
                    continue;
                text.AppendLine("<B>Pointer:</b> " + pointer.Key);
                text.AppendLine(pointer.Value.ToString());
            }
            return text.ToString();
        }
    }
}
