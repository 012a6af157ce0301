using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The host's native helpers (tests/ScriptApi/TestInternalCalls.cpp): what
    // the tests need of the engine beyond the API under test.
    public static class TestObjects
    {
        // A new game object with a Transform; its wrapper.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject NewGameObject(string name);

        // The wrapper of the live object with the instance ID, or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object WrapperOf(int instanceID);

        // Whether the engine object with the instance ID is alive.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsAlive(int instanceID);

        // How many engine objects are alive.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CountLiveObjects();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetActive(GameObject go, bool active);

        // Adds a component of the type (an engine class or a script class);
        // the new component, or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Component AddComponent(GameObject go, System.Type type);

        // Whether the scene manager keeps the game object across scene loads,
        // and how many it keeps.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsKeptAcrossLoads(GameObject go);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CountKeptAcrossLoads();

        // Whether the transform notified a change since the last take; clears it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool TakeTransformChanged(Transform transform);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetWorldPosition(GameObject go, out Vector3 position);

        public static Vector3 GetWorldPosition(GameObject go)
        {
            Vector3 position;
            GetWorldPosition(go, out position);
            return position;
        }
    }
}
