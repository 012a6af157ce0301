using System;

namespace TavixEngine
{
    // The legacy GUI elements a camera draws, and which of them lies under a
    // screen point.
    public sealed partial class GUILayer : Behaviour
    {
        // The topmost element at the screen position (pixels), or null.
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }
    }
}
