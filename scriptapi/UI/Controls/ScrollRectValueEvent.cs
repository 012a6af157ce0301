using System;
using TavixEngine.Events;

namespace TavixEngine.UI
{
    // The listeners of a scroll rect's normalized position.
    [Serializable]
    public class ScrollRectValueEvent : TavixEvent<Vector2>
    {
    }
}
