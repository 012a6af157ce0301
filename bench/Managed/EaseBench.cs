using System;

namespace TavixBench
{
    // A tween's easing step: the default curve (ExponentialOut) through the
    // bound EaseFunction, as the apply operations call it, against the same
    // formula written inline. Each loop returns the bytes it allocated; the
    // values land in Sink.
    public static class EaseLoops
    {
        public static float Sink;
        // Read from fields, so that the JIT cannot fold the formula.
        static float s_Start = -2f;
        static float s_End = 6f;

        public static long ThroughTheBoundCurve(int steps)
        {
            TweenComponent.EaseFunction ease = TweenComponent.EaseCurveOf(EaseKind.ExponentialOut);
            float start = s_Start, end = s_End, step = 1f / steps, sum = 0f;
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < steps; ++i)
                sum += ease(start, end, i * step);
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Sink = sum;
            return bytes;
        }

        public static long Inline(int steps)
        {
            float start = s_Start, end = s_End, step = 1f / steps, sum = 0f;
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < steps; ++i)
                sum += start + (end - start) * (1f - MathF.Pow(2f, -10f * (i * step)));
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Sink = sum;
            return bytes;
        }
    }
}
