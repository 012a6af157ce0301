namespace TavixEngine.UI
{
    // An element drawn under stencil masks: told to work out its stencil
    // state again when a mask above it comes or goes.
    public interface IMaskable
    {
        void RecalculateMasking();
    }
}
