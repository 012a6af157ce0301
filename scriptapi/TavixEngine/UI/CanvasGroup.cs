using System;

namespace TavixEngine
{
    // Alpha and interaction flags for a subtree of UI elements. Its
    // properties are native.
    public sealed partial class CanvasGroup : Behaviour, ICanvasRaycastFilter
    {
        // A group blocks ray casts everywhere in its rectangle or nowhere:
        // the point and camera make no difference.
        public bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera)
        {
            return blocksRaycasts;
        }
    }
}
