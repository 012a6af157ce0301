namespace TavixEngine
{
    // A component that may refuse a pointer hit on the UI element it sits on
    // or above (masks, alpha tests, canvas groups).
    public interface ICanvasRaycastFilter
    {
        bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera);
    }
}
