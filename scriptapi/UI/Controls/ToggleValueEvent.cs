using System;
using TavixEngine.Events;

namespace TavixEngine.UI
{
    // The listeners told a toggle's on state after every set that goes
    // through.
    [Serializable]
    public class ToggleValueEvent : TavixEvent<bool>
    {
    }
}
