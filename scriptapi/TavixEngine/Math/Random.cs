using System;

namespace TavixEngine
{
    // The engine's process-wide generator. Range(float, float) is native and
    // can return both ends.
    public static partial class Random
    {
        // In [min, max) for min < max, (max, min] for max < min; min when equal.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }
    }
}
