using System;
using TavixEngine.Events;

namespace TavixEngine.UI
{
    // The listeners of a slider's value.
    [Serializable]
    public class SliderValueEvent : TavixEvent<float>
    {
    }
}
