namespace TavixEngine.UI
{
    // The marker every receiver interface derives from: the delivery collects
    // components by it.
    public interface IEventReceiver
    {
    }

    public interface IPointerEnterReceiver : IEventReceiver
    {
        void OnPointerEnter(PointerEventData eventData);
    }

    public interface IPointerExitReceiver : IEventReceiver
    {
        void OnPointerExit(PointerEventData eventData);
    }

    public interface IPointerDownReceiver : IEventReceiver
    {
        void OnPointerDown(PointerEventData eventData);
    }

    public interface IPointerUpReceiver : IEventReceiver
    {
        void OnPointerUp(PointerEventData eventData);
    }

    public interface IPointerClickReceiver : IEventReceiver
    {
        void OnPointerClick(PointerEventData eventData);
    }

    public interface IPotentialDragReceiver : IEventReceiver
    {
        void OnPotentialDrag(PointerEventData eventData);
    }

    public interface IBeginDragReceiver : IEventReceiver
    {
        void OnBeginDrag(PointerEventData eventData);
    }

    public interface IDragReceiver : IEventReceiver
    {
        void OnDrag(PointerEventData eventData);
    }

    public interface IEndDragReceiver : IEventReceiver
    {
        void OnEndDrag(PointerEventData eventData);
    }

    public interface IDropReceiver : IEventReceiver
    {
        void OnDrop(PointerEventData eventData);
    }

    public interface IScrollReceiver : IEventReceiver
    {
        void OnScroll(PointerEventData eventData);
    }

    public interface ISelectedUpdateReceiver : IEventReceiver
    {
        void OnSelectedUpdate(BaseEventData eventData);
    }

    public interface ISelectReceiver : IEventReceiver
    {
        void OnSelect(BaseEventData eventData);
    }

    public interface IDeselectReceiver : IEventReceiver
    {
        void OnDeselect(BaseEventData eventData);
    }

    public interface IMoveReceiver : IEventReceiver
    {
        void OnMove(AxisEventData eventData);
    }

    public interface ISubmitReceiver : IEventReceiver
    {
        void OnSubmit(BaseEventData eventData);
    }

    public interface ICancelReceiver : IEventReceiver
    {
        void OnCancel(BaseEventData eventData);
    }
}
