using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The rendering binding tests' native helpers
    // (tests/ScriptApi/RenderingTestCalls.cpp): the engine's side of
    // renderers, screens, sprites, textures and meshes, and the engine's own
    // natives of the calls the recording fakes answer.
    public static class RenderingFixtures
    {
        // The renderer's combined sorting key.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetSortingKey(Renderer renderer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMaterialCount(Renderer renderer, int count);

        // The instance IDs the material slots hold (0 for an empty slot).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] GetMaterialIDs(Renderer renderer);

        // The instance ID of the object owning the material, 0 for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetMaterialOwner(Material material);

        // The screen manager's width, height and dots per inch.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetScreenState(out int width, out int height, out float dpi);

        // Puts in a 640 x 480 screen of 326 dots per inch when the host has no
        // screen manager; true when it did (RemoveFixedScreen takes it out).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool InstallFixedScreen();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RemoveFixedScreen();

        public static SpriteRenderer NewSpriteRenderer(string name)
        {
            return (SpriteRenderer)TestObjects.AddComponent(TestObjects.NewGameObject(name), typeof(SpriteRenderer));
        }

        public static Material NewMaterial(string name)
        {
            Material material = DrawingFakes.NewMaterial();
            material.name = name;
            return material;
        }
    }
}
