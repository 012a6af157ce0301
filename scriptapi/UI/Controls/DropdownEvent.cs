using System;
using TavixEngine.Events;

namespace TavixEngine.UI
{
    // The listeners told a drop-down's new option index.
    [Serializable]
    public class DropdownEvent : TavixEvent<int>
    {
    }
}
