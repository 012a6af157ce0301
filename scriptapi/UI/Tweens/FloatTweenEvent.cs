using TavixEngine.Events;

namespace TavixEngine.UI
{
    // The listeners of a float tween's values.
    internal class FloatTweenEvent : TavixEvent<float>
    {
    }
}
