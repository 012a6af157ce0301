using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TavixEngine.Tests
{
    // What a fake camera answers (tests/ScriptApi/DrawingFakes.cpp): its
    // pixel rectangle, clip planes, the ray through any screen point, masks,
    // clear flags and the game objects its 3D and 2D ray casts hit.
    [StructLayout(LayoutKind.Sequential)]
    public struct CameraFakeSettings
    {
        public Rect pixelRect;
        public float nearClipPlane;
        public float farClipPlane;
        public Vector3 rayOrigin;
        public Vector3 rayDirection;
        public int cullingMask;
        public int eventMask;
        public int clearFlags;
        public int hit3D;  // instance IDs, 0 for none
        public int hit2D;
    }

    // The recording stand-ins of the drawing classes' natives: the calls they
    // received, one line each, and the answers the tests give them.
    public static class DrawingFakes
    {
        // The calls since the last take, each line ending in '\n'; clears them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        // No cameras, no buttons, GUI depth 0, white GUI colour, 100 x 200
        // textures, no default skin, GUI materials or default font.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        // Puts the camera at the end of the engine's camera list, or changes
        // the settings of a camera already in it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCamera(Camera camera, ref CameraFakeSettings settings);

        // A new render texture of the name as the camera's target: the camera
        // moves to the off-screen list.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RenderTexture RenderIntoNewTexture(Camera camera, string name);

        // A material of the engine without a shader.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material NewMaterial();

        // A 2D texture of the engine with the name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Texture NewTexture(string name);

        // The GUI's depth (0: no GUI pass runs) and, with the master event
        // made current, its event's type (-1 leaves it), on the real GUI state.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGUIState(int depth, int eventType);

        // The remembered default skin and the GUI's blend and blit materials.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGUIObjects(GUISkin defaultSkin, Material blendMaterial, Material blitMaterial);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGUIColor(ref Color color);

        // The font styles without a font of their own use.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font GetGUIDefaultFont();

        // Mouse button 0: pressed this frame, held.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMouseButton(bool down, bool held);

        // What every texture's width and height natives answer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTextureSize(int width, int height);

        // A camera component on a new game object of the name, in no list yet.
        public static Camera NewCamera(string name)
        {
            return (Camera)TestObjects.AddComponent(TestObjects.NewGameObject(name), typeof(Camera));
        }
    }
}
