namespace TavixEngine
{
    // How a root canvas is placed: over the screen, in front of a camera, or
    // in the world as any other object.
    public enum RenderMode
    {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2
    }
}
