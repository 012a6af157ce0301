using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The stand-ins of the rect transform and 2D texture natives
    // (tests/ScriptApi/UIFakes.cpp): rect transforms are the engine's own;
    // the rest record their calls, one line each. The text generator's layout
    // is recorded and then run by the engine. Canvas settings scripts cannot
    // write are set on the engine's objects.
    public static class UIFakes
    {
        // The calls since the last take, each line ending in '\n'; clears them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        // No calls, the engine's own vertex counts.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBlocksRaycasts(CanvasGroup group, bool value);

        // The root canvas's camera (camera canvases), null for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCanvasCamera(Canvas canvas, Camera camera);

        // The stored render mode (0 overlay, 1 camera, 2 world).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCanvasRenderMode(Canvas canvas, int mode);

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
