using System;
using TavixEngine.Events;

namespace TavixEngine.UI
{
    // The listeners of a scrollbar's (stepped) value.
    [Serializable]
    public class ScrollbarValueEvent : TavixEvent<float>
    {
    }
}
