namespace TavixEngine.UI
{
    // Presses and releases as every pointer module delivers them, and the
    // touch processing the standalone and touch modules share.
    public abstract partial class PointerInputModule
    {
        // Two presses of one object within this many seconds continue a
        // click series.
        const float kMultiClickSeconds = 0.3f;

        protected bool ProcessTouches()
        {
            int count = Input.touchCount;
            for (int i = 0; i < count; ++i)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.type == TouchType.Indirect)
                    continue;
                bool released;
                bool pressed;
                PointerEventData pointer = TouchPointer(touch, out pressed, out released);
                ProcessTouchPress(pointer, pressed, released);
                if (!released)
                {
                    ProcessPointerMove(pointer);
                    ProcessPointerDrag(pointer);
                }
                else
                {
                    ForgetPointer(pointer);
                }
            }
            return count > 0;
        }

        protected void ProcessTouchPress(PointerEventData pointerEvent, bool pressed, bool released)
        {
            GameObject hit = pointerEvent.pointerCurrentRaycast.gameObject;
            if (pressed)
            {
                Press(pointerEvent, hit);
                if (pointerEvent.hoverTarget != hit)
                {
                    UpdateHover(pointerEvent, hit);
                    pointerEvent.hoverTarget = hit;
                }
                PressTargets(pointerEvent, hit);
            }
            if (released)
            {
                Release(pointerEvent, hit);
                EventExecution.ExecuteUpHierarchy(pointerEvent.hoverTarget, pointerEvent,
                                                  EventExecution.pointerExitCall);
                pointerEvent.hoverTarget = null;
            }
        }

        internal void Press(PointerEventData pointerEvent, GameObject hit)
        {
            pointerEvent.clickEligible = true;
            pointerEvent.delta = Vector2.zero;
            pointerEvent.dragging = false;
            pointerEvent.applyDragThreshold = true;
            pointerEvent.pressPosition = pointerEvent.position;
            pointerEvent.pointerPressRaycast = pointerEvent.pointerCurrentRaycast;
            DeselectIfPressElsewhere(hit, pointerEvent);
        }

        internal void PressTargets(PointerEventData pointerEvent, GameObject hit)
        {
            GameObject pressed = EventExecution.ExecuteUpHierarchy(hit, pointerEvent, EventExecution.pointerDownCall);
            if (pressed == null)
                pressed = EventExecution.FindHandlerUpHierarchy<IPointerClickReceiver>(hit);

            float time = Time.unscaledTime;
            if (pressed == pointerEvent.previousPressTarget)
            {
                if (time - pointerEvent.clickTime < kMultiClickSeconds)
                    ++pointerEvent.clickCount;
                else
                    pointerEvent.clickCount = 1;
            }
            else
            {
                pointerEvent.clickCount = 1;
            }

            pointerEvent.pressTarget = pressed;
            pointerEvent.rawPressTarget = hit;
            pointerEvent.clickTime = time;

            pointerEvent.dragTarget = EventExecution.FindHandlerUpHierarchy<IDragReceiver>(hit);
            if (pointerEvent.dragTarget != null)
                EventExecution.Execute(pointerEvent.dragTarget, pointerEvent, EventExecution.potentialDragCall);
        }

        // Up to the pressed object; a click only when released over the
        // object that took the press, a drop only after a drag.
        internal void Release(PointerEventData pointerEvent, GameObject hit)
        {
            EventExecution.Execute(pointerEvent.pressTarget, pointerEvent, EventExecution.pointerUpCall);
            GameObject clickHandler = EventExecution.FindHandlerUpHierarchy<IPointerClickReceiver>(hit);
            if (pointerEvent.pressTarget == clickHandler && pointerEvent.clickEligible)
                EventExecution.Execute(pointerEvent.pressTarget, pointerEvent, EventExecution.pointerClickCall);
            else if (pointerEvent.dragTarget != null && pointerEvent.dragging)
                EventExecution.ExecuteUpHierarchy(hit, pointerEvent, EventExecution.dropCall);

            pointerEvent.clickEligible = false;
            pointerEvent.pressTarget = null;
            pointerEvent.rawPressTarget = null;

            if (pointerEvent.dragTarget != null && pointerEvent.dragging)
                EventExecution.Execute(pointerEvent.dragTarget, pointerEvent, EventExecution.endDragCall);
            pointerEvent.dragging = false;
            pointerEvent.dragTarget = null;
        }
    }
}
