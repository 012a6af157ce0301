namespace TavixEngine.UI
{
    // Anything the canvas update registry can queue for the next pass.
    public interface ICanvasElement
    {
        // The work of one phase.
        void Rebuild(CanvasUpdate executing);

        // Sorts the layout queue (parents first) and is the context of the
        // errors logged for the element.
        Transform transform { get; }

        // The element's layout work of this pass is over, or it left the
        // layout queue.
        void LayoutComplete();

        // The same for the graphic queue.
        void GraphicUpdateComplete();

        // The element's engine object no longer exists.
        bool IsDestroyed();
    }
}
