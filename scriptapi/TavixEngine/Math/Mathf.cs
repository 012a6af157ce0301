using System;
using System.Runtime.CompilerServices;

namespace TavixEngine
{
    // Scalar maths in single precision. Thresholds are written as the exact
    // float literals they are (the compiler folds constant expressions in
    // double precision), and rounding follows its own algorithm rather than
    // the runtime's.
    public static class Mathf
    {
        public const float PI = 3.14159274f;
        public const float Infinity = float.PositiveInfinity;
        public const float NegativeInfinity = float.NegativeInfinity;
        public const float Deg2Rad = 0.0174532924f;
        public const float Rad2Deg = 57.2957802f;

        public static readonly float Epsilon;

        static Mathf()
        {
            Epsilon = MathfLimits.IsFlushToZeroEnabled ? MathfLimits.MinNormal : MathfLimits.MinDenormal;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Sin(float f) { return MathF.Sin(f); }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Cos(float f) { return MathF.Cos(f); }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Asin(float f) { return MathF.Asin(f); }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Atan2(float y, float x) { return MathF.Atan2(y, x); }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Sqrt(float f) { return MathF.Sqrt(f); }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Pow(float f, float p) { return MathF.Pow(f, p); }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Abs(float f) { return MathF.Abs(f); }

        // The logarithm of f to base p, in double precision.
        public static float Log(float f, float p)
        {
            double quotient = Math.Log(f) / Math.Log(p);
            return quotient == 0.0 ? 0f : (float)quotient;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Ceil(float f) { return MathF.Ceiling(f); }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Floor(float f) { return MathF.Floor(f); }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static int CeilToInt(float f) { return (int)MathF.Ceiling(f); }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static int FloorToInt(float f) { return (int)MathF.Floor(f); }

        // Half to even, on the value widened to double.
        static double RoundHalfToEven(double value)
        {
            double integer = Math.Truncate(value);
            double fraction = value - integer;
            bool odd = Math.IEEERemainder(integer, 2.0) != 0.0;
            if (value >= 0.0)
            {
                if (fraction == 0.5)
                    return odd ? integer + 1.0 : integer;
                return Math.Floor(value + 0.5);
            }
            if (fraction == -0.5)
                return odd ? integer - 1.0 : integer;
            return Math.Ceiling(value - 0.5);
        }

        public static float Round(float f) { return (float)RoundHalfToEven(f); }

        public static int RoundToInt(float f) { return (int)RoundHalfToEven(f); }

        // -1 for a negative value or NaN, else 1 (also for -0).
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Sign(float f) { return f >= 0f ? 1f : -1f; }

        public static float Min(params float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0f;
            float result = values[0];
            for (int i = 1; i < length; ++i)
            {
                if (values[i] < result)
                    result = values[i];
            }
            return result;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Min(float a, float b) { return a < b ? a : b; }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static int Min(int a, int b) { return a < b ? a : b; }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Max(float a, float b) { return a > b ? a : b; }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static int Max(int a, int b) { return a > b ? a : b; }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        // NaN passes through.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Clamp01(float value)
        {
            if (value > 1f)
                return 1f;
            if (value < 0f)
                return 0f;
            return value;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Lerp(float a, float b, float t)
        {
            return a + (b - a) * Clamp01(t);
        }

        public static float InverseLerp(float a, float b, float value)
        {
            if (a != b)
                return Clamp01((value - a) / (b - a));
            return 0f;
        }

        public static float Repeat(float t, float length)
        {
            return t - MathF.Floor(t / length) * length;
        }

        public static float DeltaAngle(float current, float target)
        {
            float delta = Repeat(target - current, 360f);
            if (delta > 180f)
                delta -= 360f;
            return delta;
        }

        // Not wrapped: LerpAngle(350, 10, 0.5) is 360.
        public static float LerpAngle(float a, float b, float t)
        {
            float delta = Repeat(b - a, 360f);
            if (delta > 180f)
                delta += -360f;
            return delta * Clamp01(t) + a;
        }

        public static bool Approximately(float a, float b)
        {
            return MathF.Abs(b - a) < Max(9.99999997e-07f * Max(MathF.Abs(a), MathF.Abs(b)), Epsilon * 8f);
        }

        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, float.PositiveInfinity, Time.deltaTime);
        }

        // A critically damped spring towards target; it never overshoots.
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime,
                                       float maxSpeed, float deltaTime)
        {
            if (smoothTime < 9.99999975e-05f)
                smoothTime = 9.99999975e-05f;
            float omega = 2f / smoothTime;
            float x = omega * deltaTime;
            float e = 1f / (((x + 1f) + x * (x * 0.479999989f)) + x * (x * (x * 0.234999999f)));
            float change = current - target;
            float maxChange = smoothTime * maxSpeed;
            change = change <= maxChange ? change : maxChange;
            if (change < -maxChange)
                change = -maxChange;
            float movedTarget = current - change;
            float temp = (currentVelocity + omega * change) * deltaTime;
            float output = movedTarget + e * (change + temp);
            if (target - current > 0f == output > target)
            {
                output = target;
                currentVelocity = (target - target) / deltaTime;
            }
            else
            {
                currentVelocity = e * (currentVelocity - omega * temp);
            }
            return output;
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, float.PositiveInfinity,
                                   Time.deltaTime);
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime,
                                            float maxSpeed, float deltaTime)
        {
            target = current + DeltaAngle(current, target);
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, deltaTime);
        }
    }
}
