namespace TavixEngine
{
    // The float limits Mathf.Epsilon is chosen from: denormals are flushed to
    // zero on the devices the engine runs on, so the smallest normal float is
    // the smallest value arithmetic can tell from zero.
    internal static class MathfLimits
    {
        public static volatile float MinNormal = 1.17549435e-38f;
        public static volatile float MinDenormal = 1.4e-45f;
        public static volatile bool IsFlushToZeroEnabled = true;
    }
}
