using System;
using System.Collections.Generic;
using TavixEngine.Events;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The listeners of one event-trigger entry, given the event's data.
    [Serializable]
    public class TriggerListeners : TavixEvent<BaseEventData>
    {
    }

    // One wiring of an event trigger: a new entry answers pointer clicks.
    [Serializable]
    public class TriggerEntry
    {
        public TriggerKind kind = TriggerKind.PointerClick;
        public TriggerListeners listeners = new TriggerListeners();
    }

    // Wires UI events to listeners without code: a receiver of every kind
    // that runs, in list order, the listeners of its entries of the kind
    // received. It never marks the event data used.
    [ComponentMenuPath("Event/Event Trigger")]
    public class EventTrigger : MonoBehaviour, IPointerEnterReceiver, IPointerExitReceiver, IPointerDownReceiver,
                                IPointerUpReceiver, IPointerClickReceiver, IPotentialDragReceiver,
                                IBeginDragReceiver, IDragReceiver, IEndDragReceiver, IDropReceiver, IScrollReceiver,
                                ISelectedUpdateReceiver, ISelectReceiver, IDeselectReceiver, IMoveReceiver,
                                ISubmitReceiver, ICancelReceiver
    {
        [SerializeField]
        [FormerlySerializedAs("delegates")]
        List<TriggerEntry> m_Triggers;

        protected EventTrigger()
        {
        }

        // Old data may hold no list: reading makes and keeps an empty one.
        public List<TriggerEntry> triggers
        {
            get
            {
                if (m_Triggers == null)
                    m_Triggers = new List<TriggerEntry>();
                return m_Triggers;
            }
            set { m_Triggers = value; }
        }

        [Obsolete("Please use triggers instead (TavixUpgradable) -> triggers")]
        public List<TriggerEntry> delegates
        {
            get { return triggers; }
            set { triggers = value; }
        }

        // A list read from old data may be missing: there is nothing to run
        // then, and the event need not make one.
        protected void RunEntries(TriggerKind kind, BaseEventData data)
        {
            List<TriggerEntry> entries = m_Triggers;
            if (entries == null)
                return;
            for (int i = 0; i < entries.Count; ++i)
            {
                TriggerEntry entry = entries[i];
                if (entry != null && entry.kind == kind && entry.listeners != null)
                    entry.listeners.Invoke(data);
            }
        }

        public virtual void OnPointerEnter(PointerEventData eventData) { RunEntries(TriggerKind.PointerEnter, eventData); }
        public virtual void OnPointerExit(PointerEventData eventData) { RunEntries(TriggerKind.PointerExit, eventData); }
        public virtual void OnPointerDown(PointerEventData eventData) { RunEntries(TriggerKind.PointerDown, eventData); }
        public virtual void OnPointerUp(PointerEventData eventData) { RunEntries(TriggerKind.PointerUp, eventData); }
        public virtual void OnPointerClick(PointerEventData eventData) { RunEntries(TriggerKind.PointerClick, eventData); }
        public virtual void OnPotentialDrag(PointerEventData eventData) { RunEntries(TriggerKind.PotentialDrag, eventData); }
        public virtual void OnBeginDrag(PointerEventData eventData) { RunEntries(TriggerKind.BeginDrag, eventData); }
        public virtual void OnDrag(PointerEventData eventData) { RunEntries(TriggerKind.Drag, eventData); }
        public virtual void OnEndDrag(PointerEventData eventData) { RunEntries(TriggerKind.EndDrag, eventData); }
        public virtual void OnDrop(PointerEventData eventData) { RunEntries(TriggerKind.Drop, eventData); }
        public virtual void OnScroll(PointerEventData eventData) { RunEntries(TriggerKind.Scroll, eventData); }
        public virtual void OnSelectedUpdate(BaseEventData eventData) { RunEntries(TriggerKind.SelectedUpdate, eventData); }
        public virtual void OnSelect(BaseEventData eventData) { RunEntries(TriggerKind.Select, eventData); }
        public virtual void OnDeselect(BaseEventData eventData) { RunEntries(TriggerKind.Deselect, eventData); }
        public virtual void OnMove(AxisEventData eventData) { RunEntries(TriggerKind.Move, eventData); }
        public virtual void OnSubmit(BaseEventData eventData) { RunEntries(TriggerKind.Submit, eventData); }
        public virtual void OnCancel(BaseEventData eventData) { RunEntries(TriggerKind.Cancel, eventData); }
    }
}
