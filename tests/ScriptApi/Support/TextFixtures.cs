using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The text tests' native helpers (tests/ScriptApi/TextTestCalls.cpp).
    public static class TextFixtures
    {
        // A baked font of size 10 and line spacing 12 whose printable ASCII
        // glyphs are 6 wide and advance 6 ('W' 10, 'x' 5, space 4).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font NewBakedFont();

        // The font's texture-rebuilt notification, as the atlas code raises it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RaiseTextureRebuilt(Font font);

        // Frees the native generators released off the main thread, as the
        // player's delayed-call pass does; how many.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ReleaseFinalizedGenerators();
    }
}
