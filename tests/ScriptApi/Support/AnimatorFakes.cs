using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // What the Animator stand-ins recorded (AnimationTestCalls.cpp), and the
    // native side of managed curves.
    public static class AnimatorFakes
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NativeKeyCount(AnimationCurve curve);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float NativeKeyValue(AnimationCurve curve, int index);

        // Managed curves holding a native curve now.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LiveCurveCount();
    }
}
