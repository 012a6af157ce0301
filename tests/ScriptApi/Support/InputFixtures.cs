using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The input tests' native helpers (tests/ScriptApi/InputTestCalls.cpp): a
    // fresh input manager the tests set, touches published by the touch table,
    // and the real natives of the Input calls the recording fakes answer.
    public static class InputFixtures
    {
        // A new input manager without axes and an empty touch table; End puts
        // the previous manager back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End();
        // No input manager at all until End.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Remove();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKey(int key, bool down);
        // The frame's pressed and released sets and scroll cleared.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndFrame();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddAxis(string name, int kind, int positiveButton, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPointer(float x, float y, float scrollX, float scrollY);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetComposition(string text);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetCompositionMode();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetCompositionCursor(out Vector2 cursor);

        // count fingers (at most 4) begin and the frame publishes them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PublishTouches(int count);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReadPublishedTouch(int index, out Touch touch);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetKeyInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButton(int button);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonDown(int button);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int get_touchCount();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void INTERNAL_get_mousePosition(out Vector3 value);
    }
}
