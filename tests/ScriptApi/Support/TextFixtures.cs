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

        // A GUIText on a new game object with a baked font, whose default
        // material (named "Label Font") exists when asked.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GUIText NewLabel(bool fontMaterial);

        // The instance ID the label stores as its own material (0: none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LabelMaterialID(GUIText label);

        // Frees the native generators released off the main thread, as the
        // player's delayed-call pass does; how many.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ReleaseFinalizedGenerators();
    }
}
