using System;

namespace TavixEngine.Rendering
{
    // The colour channels a draw writes, one bit each.
    [Flags]
    public enum ColorWriteMask
    {
        Alpha = 1,
        Blue = 2,
        Green = 4,
        Red = 8,
        All = 15
    }
}
