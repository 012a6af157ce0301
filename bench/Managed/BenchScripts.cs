using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TavixBench
{
    public static class Calls
    {
        static int s_Count;

        // The cheapest call native code can make: no arguments, no result.
        public static void Trivial()
        {
            ++s_Count;
        }
    }

    // One native function reached two ways from a managed loop.
    public static class NativeCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int TrivialInternalCall(int value);

        [DllImport("__Internal", EntryPoint = "TavixBenchTrivialNative")]
        static extern int TrivialPlatformCall(int value);

        public static int LoopInternalCall(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
                sum += TrivialInternalCall(i);
            return sum;
        }

        public static int LoopPlatformCall(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
                sum += TrivialPlatformCall(i);
            return sum;
        }
    }
}
