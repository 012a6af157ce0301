using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The stand-ins of the rect transform, canvas group, canvas renderer and
    // 2D texture natives (tests/ScriptApi/UIFakes.cpp): rect transforms are
    // the engine's own; the rest record their calls, one line each. The text
    // generator's layout is recorded and then run by the engine.
    public static class UIFakes
    {
        // The calls since the last take, each line ending in '\n'; clears them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        // No calls, groups not blocking, material count 0, the engine's own
        // vertex counts.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBlocksRaycasts(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMaterialCount(int value);

        // What TextGenerator.vertexCount answers; -1 for the engine's own count.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetVertexCount(int value);

        // A rect transform on a new game object, under the parent when one is given.
        public static RectTransform NewRect(string name, Transform parent)
        {
            GameObject go = TestObjects.NewGameObject(name);
            RectTransform rect = (RectTransform)TestObjects.AddComponent(go, typeof(RectTransform));
            if (parent != null)
                rect.SetParent(parent, false);
            return rect;
        }
    }
}
