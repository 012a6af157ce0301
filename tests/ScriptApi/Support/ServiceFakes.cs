using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The recording stand-ins of the resource and asset-bundle natives
    // (tests/ScriptApi/ServiceFakes.cpp): the log of the calls they received,
    // one line each.
    public static class ServiceFakes
    {
        // The calls since the last take, each line ending in '\n'; clears them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        // Calls CullingGroup.SendEvents by name, as the engine does, with count
        // records (index i, previous state 0, state 0x80 | i, at most 16); the
        // class name of the exception it threw, or "".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string SendCullingGroupEvents(CullingGroup group, int count);
    }
}
