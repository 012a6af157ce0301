using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The recording stand-ins of the application-service natives
    // (tests/ScriptApi/ServiceFakes.cpp): the log of the calls they received,
    // one line each, and the table of scenes they answer from.
    public static class ServiceFakes
    {
        // The calls since the last take, each line ending in '\n'; clears them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScene(int handle, string name, int buildIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetActiveScene(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearScenes();

        // Calls CullingGroup.SendEvents by name, as the engine does, with count
        // records (index i, previous state 0, state 0x80 | i, at most 16); the
        // class name of the exception it threw, or "".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string SendCullingGroupEvents(CullingGroup group, int count);
    }
}
