namespace TavixEngine.UI
{
    // Marks an element its parent layout group must leave alone.
    public interface ILayoutIgnorer
    {
        bool ignoreLayout { get; }
    }
}
