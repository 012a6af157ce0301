namespace TavixEngine.UI
{
    // Sets sizes and positions: horizontal first, then vertical.
    public interface ILayoutController
    {
        void SetLayoutHorizontal();
        void SetLayoutVertical();
    }

    // A controller that drives the rect transforms of its children.
    public interface ILayoutGroup : ILayoutController
    {
    }

    // A controller that drives its own rect transform.
    public interface ILayoutSelfController : ILayoutController
    {
    }
}
