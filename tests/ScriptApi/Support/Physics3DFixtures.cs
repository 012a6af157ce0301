using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The engine side of the 3D physics tests: a physics manager over the
    // scene, and its fixed step.
    public static class TestPhysics3D
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step();
    }
}
