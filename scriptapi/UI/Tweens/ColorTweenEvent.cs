using TavixEngine.Events;

namespace TavixEngine.UI
{
    // The listeners of a colour tween's values.
    internal class ColorTweenEvent : TavixEvent<Color>
    {
    }
}
