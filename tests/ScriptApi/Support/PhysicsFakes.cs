using System;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The recorders in front of the 3D physics natives
    // (tests/ScriptApi/PhysicsFakes.cpp). Outside a recording they pass each
    // call to the engine's own function.
    public static class PhysicsFakes
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetRecording(bool recording, bool result);

        // The calls recorded since the last take, one line each; clears them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        // Records until disposed; the recorded queries answer the result.
        public static IDisposable Record(bool result = false)
        {
            SetRecording(true, result);
            return new Recording();
        }

        sealed class Recording : IDisposable
        {
            public void Dispose() { SetRecording(false, false); }
        }
    }
}
