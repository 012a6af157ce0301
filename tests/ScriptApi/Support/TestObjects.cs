using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The host's native helpers (tests/ScriptApi/TestInternalCalls.cpp).
    public static class TestObjects
    {
        // A new game object with a Transform; its wrapper.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject NewGameObject(string name);

        // Whether the engine object with the instance ID is alive.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsAlive(int instanceID);

        // How many engine objects are alive.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CountLiveObjects();
    }
}
