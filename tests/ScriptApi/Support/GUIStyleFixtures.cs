// Natives of the style tests: a state's background and text colour as the
// native record holds them (the managed state has no accessor for either).
using System;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    public static class GUIStyleFixtures
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBackground(GUIStyleState state, Texture2D background);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetTextColor(GUIStyleState state, out Color color);
        // The managed layout's field offsets of the two argument records,
        // against the engine's (one line each, "name managed native").
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string NativeArgumentOffsets();
        // The implemented internal calls registered for the class, in order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string RegisteredInternalCallsOf(string className);
    }
}

namespace TavixEngine.Tests
{
    // Script fields of the GUI style kind (while the GUI module reports the class).
    [System.Serializable]
    public class StyleFieldHolder
    {
        public GUIStyle style;
        public GUIStyle[] styles;
        public int after = 0;
    }
}
