using System;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The host's frames, display and screen (tests/UI/UITestHost.h).
    public static class UITestHost
    {
        // Runs whole player-loop frames, the driven clock advancing by
        // unscaledDeltaTime before each; false (logged) inside a frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Step(int frames, float unscaledDeltaTime);

        // The display's size and the screen density the Screen natives answer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetScreen(int width, int height, float dpi);

        // Sends a canvas message by its name to the game object's components
        // as the engine does; false (logged) for any other name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SendEngineMessage(GameObject gameObject, string name);

        // The input manager's mouse for the next frame: position, buttons
        // held (bit i: button i) and wheel scroll. Setting a button and
        // clearing it before a frame makes it pressed and released in it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Mouse(float x, float y, int buttons, float scroll);

        // A key (KeyCode value) held or let go for the next frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Key(int code, bool down);

        // A touch event of a finger (0-9) for the next frame, in screen
        // pixels from the lower left; phase as TouchPhase, type as TouchType.
        // The frame publishes the events since the last one once: a finger
        // left alone reads as stationary in later frames, an ended one is
        // gone after the frame that shows its end.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Touch(int finger, int phase, float x, float y, int type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCameraDepth(Camera camera, float depth);

        // A sprite over rect (texture pixels) of the texture (null: none),
        // with its border (left, bottom, right, top) and pixels per unit.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Sprite NewSprite(Texture2D texture, ref Rect rect, ref Vector4 border, float pixelsPerUnit);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int RendererVertexCount(CanvasRenderer renderer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetCanvasRenderMode(Canvas canvas, RenderMode mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetGroupRaycastFlags(CanvasGroup group, bool blocksRaycasts, bool ignoreParentGroups);

        // A material's float property (NaN without it) and whether a shader
        // keyword is on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float MaterialFloat(Material material, int nameID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool MaterialHasKeyword(Material material, string keyword);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material MakeMaterialWithoutShader();

        // -1 without a pop instruction, else the number of pop materials.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int RendererPopMaterialCount(CanvasRenderer renderer);

        // A dynamic DejaVu Sans font rendering at size, or a fixed-size font
        // of size with 6 x 10 pixel glyphs advancing 6 (tests/UI/UITestHost.cpp).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font MakeFont(bool dynamic, int size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetCanvasPixelPerfect(Canvas canvas, bool pixelPerfect);

        // Application.platform's answer until the test ends (this player: 8).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPlatform(int platform);

        // Acts on the open on-screen keyboard as its user: the text typed so
        // far (null leaves it), then Done or Cancel, which close it; false
        // (logged) when no keyboard is open.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Keyboard(string text, bool done, bool canceled);

        // How the last keyboard was opened ("type 4 autocorrection 0
        // multiline 0 secure 1 hidden 1 active 1"), "" when none was.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string KeyboardState();

        // A key-down GUI event for the next frame: key code, character,
        // modifier bits (Shift 1, Control 2, Alt 4, Command 8).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void KeyEvent(int keyCode, char character, int modifiers);

        // A command event (type 13 or 14) with its name, for the next frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CommandEvent(int type, string name);

        // A font whose printable ASCII characters all advance by advance
        // pixels, its lines lineHeight apart.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font NewFont(float advance, float lineHeight);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetGroupInteractable(CanvasGroup group, bool interactable);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_ReadPixel(int x, int y, out Color32 value);

        // The display's pixel, (0, 0) the lower left corner.
        public static Color32 ReadPixel(int x, int y)
        {
            Color32 value;
            INTERNAL_ReadPixel(x, y, out value);
            return value;
        }

        // Called by the host after each test: finalisers of dropped handles
        // queue what they release.
        static void Collect()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}
