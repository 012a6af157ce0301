using System;
using TavixEngine.Events;

namespace TavixEngine.UI
{
    // The listeners of a button's clicks, stored with the scene or added at
    // run time.
    [Serializable]
    public class ButtonClickEvent : TavixEvent
    {
    }
}
