using System;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    public delegate void HandlerCall<T1>(T1 handler, BaseEventData eventData);

    // Delivers UI events to the receiver components of a game object or of
    // the nearest ancestor that has one. Delivery allocates nothing once warm:
    // the lists come from pools and the callables are made once.
    public static class EventExecution
    {
        static readonly HandlerCall<IPointerEnterReceiver> s_PointerEnterCall = PointerEnter;
        static readonly HandlerCall<IPointerExitReceiver> s_PointerExitCall = PointerExit;
        static readonly HandlerCall<IPointerDownReceiver> s_PointerDownCall = PointerDown;
        static readonly HandlerCall<IPointerUpReceiver> s_PointerUpCall = PointerUp;
        static readonly HandlerCall<IPointerClickReceiver> s_PointerClickCall = PointerClick;
        static readonly HandlerCall<IPotentialDragReceiver> s_PotentialDragCall = PotentialDrag;
        static readonly HandlerCall<IBeginDragReceiver> s_BeginDragCall = BeginDrag;
        static readonly HandlerCall<IDragReceiver> s_DragCall = Drag;
        static readonly HandlerCall<IEndDragReceiver> s_EndDragCall = EndDrag;
        static readonly HandlerCall<IDropReceiver> s_DropCall = Drop;
        static readonly HandlerCall<IScrollReceiver> s_ScrollCall = Scroll;
        static readonly HandlerCall<ISelectedUpdateReceiver> s_SelectedUpdateCall = SelectedUpdate;
        static readonly HandlerCall<ISelectReceiver> s_SelectCall = Select;
        static readonly HandlerCall<IDeselectReceiver> s_DeselectCall = Deselect;
        static readonly HandlerCall<IMoveReceiver> s_MoveCall = Move;
        static readonly HandlerCall<ISubmitReceiver> s_SubmitCall = Submit;
        static readonly HandlerCall<ICancelReceiver> s_CancelCall = Cancel;

        static readonly ObjectPool<List<IEventReceiver>> s_ReceiverListPool =
            new ObjectPool<List<IEventReceiver>>(null, ClearList);

        static readonly List<Transform> s_InternalTransformList = new List<Transform>(30);

        static void ClearList(List<IEventReceiver> list)
        {
            list.Clear();
        }

        public static HandlerCall<IPointerEnterReceiver> pointerEnterCall { get { return s_PointerEnterCall; } }
        public static HandlerCall<IPointerExitReceiver> pointerExitCall { get { return s_PointerExitCall; } }
        public static HandlerCall<IPointerDownReceiver> pointerDownCall { get { return s_PointerDownCall; } }
        public static HandlerCall<IPointerUpReceiver> pointerUpCall { get { return s_PointerUpCall; } }
        public static HandlerCall<IPointerClickReceiver> pointerClickCall { get { return s_PointerClickCall; } }
        public static HandlerCall<IPotentialDragReceiver> potentialDragCall { get { return s_PotentialDragCall; } }
        public static HandlerCall<IBeginDragReceiver> beginDragCall { get { return s_BeginDragCall; } }
        public static HandlerCall<IDragReceiver> dragCall { get { return s_DragCall; } }
        public static HandlerCall<IEndDragReceiver> endDragCall { get { return s_EndDragCall; } }
        public static HandlerCall<IDropReceiver> dropCall { get { return s_DropCall; } }
        public static HandlerCall<IScrollReceiver> scrollCall { get { return s_ScrollCall; } }
        public static HandlerCall<ISelectedUpdateReceiver> selectedUpdateCall { get { return s_SelectedUpdateCall; } }
        public static HandlerCall<ISelectReceiver> selectCall { get { return s_SelectCall; } }
        public static HandlerCall<IDeselectReceiver> deselectCall { get { return s_DeselectCall; } }
        public static HandlerCall<IMoveReceiver> moveCall { get { return s_MoveCall; } }
        public static HandlerCall<ISubmitReceiver> submitCall { get { return s_SubmitCall; } }
        public static HandlerCall<ICancelReceiver> cancelCall { get { return s_CancelCall; } }

        static void PointerEnter(IPointerEnterReceiver handler, BaseEventData eventData)
        {
            handler.OnPointerEnter(CheckEventData<PointerEventData>(eventData));
        }

        static void PointerExit(IPointerExitReceiver handler, BaseEventData eventData)
        {
            handler.OnPointerExit(CheckEventData<PointerEventData>(eventData));
        }

        static void PointerDown(IPointerDownReceiver handler, BaseEventData eventData)
        {
            handler.OnPointerDown(CheckEventData<PointerEventData>(eventData));
        }

        static void PointerUp(IPointerUpReceiver handler, BaseEventData eventData)
        {
            handler.OnPointerUp(CheckEventData<PointerEventData>(eventData));
        }

        static void PointerClick(IPointerClickReceiver handler, BaseEventData eventData)
        {
            handler.OnPointerClick(CheckEventData<PointerEventData>(eventData));
        }

        static void PotentialDrag(IPotentialDragReceiver handler, BaseEventData eventData)
        {
            handler.OnPotentialDrag(CheckEventData<PointerEventData>(eventData));
        }

        static void BeginDrag(IBeginDragReceiver handler, BaseEventData eventData)
        {
            handler.OnBeginDrag(CheckEventData<PointerEventData>(eventData));
        }

        static void Drag(IDragReceiver handler, BaseEventData eventData)
        {
            handler.OnDrag(CheckEventData<PointerEventData>(eventData));
        }

        static void EndDrag(IEndDragReceiver handler, BaseEventData eventData)
        {
            handler.OnEndDrag(CheckEventData<PointerEventData>(eventData));
        }

        static void Drop(IDropReceiver handler, BaseEventData eventData)
        {
            handler.OnDrop(CheckEventData<PointerEventData>(eventData));
        }

        static void Scroll(IScrollReceiver handler, BaseEventData eventData)
        {
            handler.OnScroll(CheckEventData<PointerEventData>(eventData));
        }

        static void SelectedUpdate(ISelectedUpdateReceiver handler, BaseEventData eventData)
        {
            handler.OnSelectedUpdate(eventData);
        }

        static void Select(ISelectReceiver handler, BaseEventData eventData)
        {
            handler.OnSelect(eventData);
        }

        static void Deselect(IDeselectReceiver handler, BaseEventData eventData)
        {
            handler.OnDeselect(eventData);
        }

        static void Move(IMoveReceiver handler, BaseEventData eventData)
        {
            handler.OnMove(CheckEventData<AxisEventData>(eventData));
        }

        static void Submit(ISubmitReceiver handler, BaseEventData eventData)
        {
            handler.OnSubmit(eventData);
        }

        static void Cancel(ICancelReceiver handler, BaseEventData eventData)
        {
            handler.OnCancel(eventData);
        }

        public static T CheckEventData<T>(BaseEventData data) where T : class
        {
            T typed = data as T;
            if (typed == null)
                throw new ArgumentException(string.Format("Invalid type: {0} passed to event expecting {1}",
                                                          data == null ? "null" : data.GetType().Name,
                                                          typeof(T).Name));
            return typed;
        }

        // A behaviour receives only while it is enabled on an active object;
        // any other component always does.
        public static bool ShouldSendTo<T>(Component component) where T : IEventReceiver
        {
            if (!(component is T))
                return false;
            var behaviour = component as Behaviour;
            if (behaviour != null)
                return behaviour.isActiveAndEnabled;
            return true;
        }

        public static void CollectHandlers<T>(GameObject target, IList<IEventReceiver> results)
            where T : IEventReceiver
        {
            if (results == null)
                throw new ArgumentException("CollectHandlers needs a result list", "results");
            if (target == null || !target.activeInHierarchy)
                return;
            List<Component> components = ListPool<Component>.Get();
            target.GetComponents(components);
            for (int i = 0; i < components.Count; ++i)
            {
                if (ShouldSendTo<T>(components[i]))
                    results.Add(components[i] as IEventReceiver);
            }
            ListPool<Component>.Release(components);
        }

        // Every receiver is called even when an earlier one throws; the list
        // is collected first, so a receiver that disables another does not
        // spare it this event.
        public static bool Execute<T>(GameObject target, BaseEventData eventData, HandlerCall<T> functor)
            where T : IEventReceiver
        {
            List<IEventReceiver> receivers = s_ReceiverListPool.Get();
            CollectHandlers<T>(target, receivers);
            for (int i = 0; i < receivers.Count; ++i)
            {
                T receiver;
                try
                {
                    receiver = (T)receivers[i];
                }
                catch (Exception e)
                {
                    Debug.LogException(new Exception(string.Format("Type {0} expected {1} received.",
                                                                   typeof(T).Name, receivers[i].GetType().Name), e));
                    continue;
                }
                try
                {
                    functor(receiver, eventData);
                }
                catch (Exception e)
                {
                    Debug.LogException(e);
                }
            }
            int count = receivers.Count;
            s_ReceiverListPool.Release(receivers);
            return count > 0;
        }

        static void BuildParentChain(GameObject root, List<Transform> chain)
        {
            chain.Clear();
            if (root == null)
                return;
            for (Transform t = root.transform; t != null; t = t.parent)
                chain.Add(t);
        }

        // Stops at the first object with a receiver, used or not.
        public static GameObject ExecuteUpHierarchy<T>(GameObject root, BaseEventData eventData,
                                                       HandlerCall<T> callbackFunction) where T : IEventReceiver
        {
            BuildParentChain(root, s_InternalTransformList);
            for (int i = 0; i < s_InternalTransformList.Count; ++i)
            {
                GameObject target = s_InternalTransformList[i].gameObject;
                if (Execute(target, eventData, callbackFunction))
                    return target;
            }
            return null;
        }

        public static bool HasHandler<T>(GameObject target) where T : IEventReceiver
        {
            List<IEventReceiver> receivers = s_ReceiverListPool.Get();
            CollectHandlers<T>(target, receivers);
            int count = receivers.Count;
            s_ReceiverListPool.Release(receivers);
            return count != 0;
        }

        public static GameObject FindHandlerUpHierarchy<T>(GameObject root) where T : IEventReceiver
        {
            if (root == null)
                return null;
            for (Transform t = root.transform; t != null; t = t.parent)
            {
                if (HasHandler<T>(t.gameObject))
                    return t.gameObject;
            }
            return null;
        }
    }
}
