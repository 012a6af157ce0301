namespace TavixEngine.UI
{
    // Something that clips the elements below it; asked once a pass, after
    // layout and before the graphics rebuild.
    public interface IClipper
    {
        void PerformClipping();
    }
}
