using System;
using TavixEngine;

namespace TavixBench
{
    // Loops of Input reads against the same loop around an internal call that
    // does nothing (bench/input_calls.cpp): each returns a sum so no call is
    // dropped.
    public static class InputCallsBench
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern bool EmptyCall(int value);

        public static int Empty(int calls)
        {
            int sum = 0;
            for (int i = 0; i < calls; ++i)
                sum += EmptyCall(119 + (i & 1)) ? 1 : 0;
            return sum;
        }

        public static int GetKey(int calls)
        {
            int sum = 0;
            for (int i = 0; i < calls; ++i)
                sum += Input.GetKey((KeyCode)(119 + (i & 1))) ? 1 : 0;
            return sum;
        }

        public static int GetTouch(int calls)
        {
            int sum = 0;
            for (int i = 0; i < calls; ++i)
                sum += Input.GetTouch(i & 1).fingerId;
            return sum;
        }

        public static int GetAxis(int calls)
        {
            float sum = 0f;
            for (int i = 0; i < calls; ++i)
                sum += Input.GetAxis("Horizontal");
            return (int)sum;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
