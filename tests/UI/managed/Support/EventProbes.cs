using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // Receives all seventeen events and logs each as "<event> <object>" into
    // one shared record (cleared by each fixture).
    public class RecordingReceiver : MonoBehaviour, IPointerEnterReceiver, IPointerExitReceiver,
                                     IPointerDownReceiver, IPointerUpReceiver, IPointerClickReceiver,
                                     IPotentialDragReceiver, IBeginDragReceiver, IDragReceiver, IEndDragReceiver,
                                     IDropReceiver, IScrollReceiver, ISelectedUpdateReceiver, ISelectReceiver,
                                     IDeselectReceiver, IMoveReceiver, ISubmitReceiver, ICancelReceiver
    {
        public static readonly List<string> record = new List<string>();

        // Run after logging, for receivers that act or throw.
        public Action<string, BaseEventData> onEvent;

        // Deliveries that reached this receiver while it was switched off.
        public static int inactiveDeliveries;

        void Log(string name, BaseEventData data)
        {
            if (!isActiveAndEnabled)
                ++inactiveDeliveries;
            record.Add(name + " " + gameObject.name);
            if (onEvent != null)
                onEvent(name, data);
        }

        public static string Take()
        {
            string text = string.Join("|", record);
            record.Clear();
            return text;
        }

        public void OnPointerEnter(PointerEventData eventData) { Log("enter", eventData); }
        public void OnPointerExit(PointerEventData eventData) { Log("exit", eventData); }
        public void OnPointerDown(PointerEventData eventData) { Log("down", eventData); }
        public void OnPointerUp(PointerEventData eventData) { Log("up", eventData); }
        public void OnPointerClick(PointerEventData eventData) { Log("click", eventData); }
        public void OnPotentialDrag(PointerEventData eventData) { Log("potentialdrag", eventData); }
        public void OnBeginDrag(PointerEventData eventData) { Log("begindrag", eventData); }
        public void OnDrag(PointerEventData eventData) { Log("drag", eventData); }
        public void OnEndDrag(PointerEventData eventData) { Log("enddrag", eventData); }
        public void OnDrop(PointerEventData eventData) { Log("drop", eventData); }
        public void OnScroll(PointerEventData eventData) { Log("scroll", eventData); }
        public void OnSelectedUpdate(BaseEventData eventData) { Log("selectedupdate", eventData); }
        public void OnSelect(BaseEventData eventData) { Log("select", eventData); }
        public void OnDeselect(BaseEventData eventData) { Log("deselect", eventData); }
        public void OnMove(AxisEventData eventData) { Log("move " + eventData.moveDirection, eventData); }
        public void OnSubmit(BaseEventData eventData) { Log("submit", eventData); }
        public void OnCancel(BaseEventData eventData) { Log("cancel", eventData); }
    }

    // Only clicks, to build objects that handle some events and not others.
    public class ClickOnlyReceiver : MonoBehaviour, IPointerClickReceiver
    {
        public void OnPointerClick(PointerEventData eventData)
        {
            RecordingReceiver.record.Add("click " + gameObject.name + " (click only)");
        }
    }

    // A module whose wish to be active and whose calls the tests see.
    public class ProbeInputModule : BaseInputModule
    {
        public static readonly List<string> calls = new List<string>();
        public bool wantsActivation = true;
        public bool supported = true;
        public string label = "";

        public override void Process() { calls.Add("Process " + label); }
        public override bool WantsActivation() { return wantsActivation; }
        public override bool IsSupported() { return supported; }
        public override void Activate() { calls.Add("Activate " + label); }
        public override void Deactivate() { calls.Add("Deactivate " + label); }
        public override void Tick() { calls.Add("Tick " + label); }
    }

    // A raycaster that hands out fixed hits.
    public class FixedRaycaster : BaseRaycaster
    {
        public Camera camera;
        public int sortPriority = int.MinValue;
        public readonly List<RaycastResult> hits = new List<RaycastResult>();

        public override Camera eventCamera { get { return camera; } }
        public override int sortOrderPriority { get { return sortPriority; } }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList)
        {
            for (int i = 0; i < hits.Count; ++i)
            {
                RaycastResult hit = hits[i];
                hit.raycaster = this;
                hit.index = resultAppendList.Count;
                resultAppendList.Add(hit);
            }
        }
    }
}

namespace TavixEngine.Tests
{
    // Hands out the objects whose screen rectangles hold the pointer; a
    // later region lies on top (greater depth).
    public class RegionRaycaster : BaseRaycaster
    {
        public readonly List<KeyValuePair<Rect, GameObject>> regions = new List<KeyValuePair<Rect, GameObject>>();

        public override Camera eventCamera { get { return null; } }

        public void Add(GameObject target, float x, float y, float width, float height)
        {
            regions.Add(new KeyValuePair<Rect, GameObject>(new Rect(x, y, width, height), target));
        }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList)
        {
            for (int i = 0; i < regions.Count; ++i)
            {
                if (regions[i].Value == null || !regions[i].Value.activeInHierarchy ||
                    !regions[i].Key.Contains(eventData.position))
                    continue;
                resultAppendList.Add(new RaycastResult
                {
                    gameObject = regions[i].Value, raycaster = this, depth = i, index = resultAppendList.Count,
                    screenPosition = eventData.position
                });
            }
        }
    }

    public class PressReceiver : MonoBehaviour, IPointerDownReceiver, IPointerUpReceiver, IPointerClickReceiver
    {
        public void OnPointerDown(PointerEventData eventData) { RecordingReceiver.record.Add("down " + name); }
        public void OnPointerUp(PointerEventData eventData) { RecordingReceiver.record.Add("up " + name); }
        public void OnPointerClick(PointerEventData eventData) { RecordingReceiver.record.Add("click " + name); }
    }

    public class DragOnlyReceiver : MonoBehaviour, IPotentialDragReceiver, IBeginDragReceiver, IDragReceiver,
                                    IEndDragReceiver
    {
        public void OnPotentialDrag(PointerEventData eventData) { RecordingReceiver.record.Add("potentialdrag " + name); }
        public void OnBeginDrag(PointerEventData eventData) { RecordingReceiver.record.Add("begindrag " + name); }
        public void OnDrag(PointerEventData eventData) { RecordingReceiver.record.Add("drag " + name); }
        public void OnEndDrag(PointerEventData eventData) { RecordingReceiver.record.Add("enddrag " + name); }
    }

    public class DropOnlyReceiver : MonoBehaviour, IDropReceiver
    {
        public void OnDrop(PointerEventData eventData) { RecordingReceiver.record.Add("drop " + name); }
    }

    // Clicks logged with the pointer's click count: "click <object> x<count>".
    public class ClickCountReceiver : MonoBehaviour, IPointerClickReceiver
    {
        public void OnPointerClick(PointerEventData eventData)
        {
            RecordingReceiver.record.Add("click " + name + " x" + eventData.clickCount);
        }
    }
}

namespace TavixEngine.Tests
{
    // Counts pointer events without allocating, for allocation checks.
    public class CountingReceiver : MonoBehaviour, IPointerDownReceiver, IPointerUpReceiver, IPointerClickReceiver,
                                    IPointerEnterReceiver, IPointerExitReceiver, IDragReceiver, IScrollReceiver
    {
        public static int events;

        public void OnPointerDown(PointerEventData eventData) { ++events; }
        public void OnPointerUp(PointerEventData eventData) { ++events; }
        public void OnPointerClick(PointerEventData eventData) { ++events; }
        public void OnPointerEnter(PointerEventData eventData) { ++events; }
        public void OnPointerExit(PointerEventData eventData) { ++events; }
        public void OnDrag(PointerEventData eventData) { ++events; }
        public void OnScroll(PointerEventData eventData) { ++events; }
    }
}

namespace TavixEngine.Tests
{
    // The standalone module with its pointers in view.
    public class ProbeStandaloneModule : StandaloneInputModule
    {
        public PointerEventData Pointer(int id)
        {
            return LastPointer(id);
        }
    }
}
