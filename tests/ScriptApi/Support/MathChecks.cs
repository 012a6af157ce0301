using System;

namespace TavixEngine.Tests
{
    // Shared by the maths tests. Inputs come from these fields, never from
    // constant expressions, which the compiler folds in double precision.
    public static class MathChecks
    {
        public static float Zero = 0f;
        public static float NaN = float.NaN;

        // Bit for bit (tells -0 from 0).
        public static bool Same(float a, float b)
        {
            return BitConverter.SingleToInt32Bits(a) == BitConverter.SingleToInt32Bits(b);
        }

        public static bool Same(Vector3 a, Vector3 b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }
        public static bool Same(Vector2 a, Vector2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }

        public static bool Throws(Action action)
        {
            try
            {
                action();
            }
            catch (IndexOutOfRangeException)
            {
                return true;
            }
            return false;
        }
    }
}
