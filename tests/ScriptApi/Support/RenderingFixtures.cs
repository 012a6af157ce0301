using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TavixEngine.Tests
{
    // What a test's sprite is made of: its texture's size (0: no texture),
    // rectangles, border, packing flags and pixels per unit.
    [StructLayout(LayoutKind.Sequential)]
    public struct SpriteFixture
    {
        public int textureWidth;
        public int textureHeight;
        public Rect rect;
        public Rect textureRect;
        public Vector2 textureRectOffset;
        public Vector4 border;
        public int packingFlags;
        public float pixelsPerUnit;
    }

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

        // The GUI layer's registrations wait for its next render.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ApplyGUIRegistrations(GUILayer layer);

        // A sprite (and its RGBA32 texture when the fixture gives a size).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Sprite NewSprite(ref SpriteFixture fixture);

        // The instance ID of the sprite the renderer shows.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetRendererSpriteID(SpriteRenderer renderer);

        // The engine's natives behind Sprite, Sprites.DataUtility and
        // SpriteRenderer (the recording fakes answer the API's own calls).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SpriteRect(Sprite sprite, out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SpriteTextureRect(Sprite sprite, out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SpriteBorder(Sprite sprite, out Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetPadding(Sprite sprite, out Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetOuterUV(Sprite sprite, out Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetInnerUV(Sprite sprite, out Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetMinSize(Sprite sprite, out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetSprite(SpriteRenderer renderer, Sprite sprite);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetColor(SpriteRenderer renderer, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetColor(SpriteRenderer renderer, ref Color value);

        // The engine's natives behind RectTransform's values: which is 0
        // anchorMin, 1 anchorMax, 2 anchoredPosition, 3 sizeDelta, 4 pivot.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void RectValue(RectTransform rect, int which, bool set, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetRect(RectTransform rect, out Rect value);

        public static Vector2 GetRectValue(RectTransform rect, int which)
        {
            Vector2 value = new Vector2(-99f, -99f);
            RectValue(rect, which, false, ref value);
            return value;
        }

        public static void SetRectValue(RectTransform rect, int which, Vector2 value)
        {
            RectValue(rect, which, true, ref value);
        }

        // Puts the object into the resource manager under the path (one of
        // the tests' own when the host has none, which RemoveTestResources
        // takes out again).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddResource(string path, Object asset);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RemoveTestResources();

        // The engine's Resources.Load.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, System.Type type);

        // An RGBA32 texture "pixels" of one colour, readable or not.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Texture2D NewTexture2D(int width, int height, bool readable, ref Color fill);

        // Mip levels (-1 without pixels), stored colour space (0 linear, 1
        // sRGB) and readable flag.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetTextureState(Texture2D texture, out int levels, out int colorSpace, out bool readable);

        // The built-in white and black textures' instance IDs (0 while the
        // host has none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetBuiltinTextureIDs(out int white, out int black);

        // The engine's natives behind the Texture2D constructor, the size
        // getters and SetPixels (the recording fakes answer the API's own).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CreateTexture(Texture2D self, int width, int height, int format, bool mipmap, bool linear);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TextureWidth(Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TextureHeight(Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPixels(Texture2D texture, int x, int y, int width, int height, Color[] colors, int level);
        // The engine's GetPixelBilinear with its by-reference result.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetPixelBilinear(Texture2D texture, float u, float v, out Color value);

        // A Texture2D wrapper as the managed constructor has it before its
        // native object exists.
        public static Texture2D UnconstructedTexture()
        {
            return (Texture2D)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(Texture2D));
        }

        // A tag manager whose sorting layers are Back (ID 17), Default (0)
        // and Front (23) in place of the host's, until RestoreTagManager.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InstallSortingLayers();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RestoreTagManager();

        // A readable mesh of the name, without vertices.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Mesh NewMesh(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMeshReadable(Mesh mesh, bool readable);
        // count vertices stored as half floats: position (i, 0.5, -2),
        // normal (0, 1, 0), tangent (1, 0, 0, -1).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Mesh NewHalfFloatMesh(string name, int count);

        // The engine's natives behind the Mesh calls the recording fakes answer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CreateMesh(Mesh self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearMesh(Mesh mesh, bool keepVertexLayout);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern System.Array ExtractListData(object list);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetUVs(Mesh mesh, System.Array uvs, int channel, int dimension, int count);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetVertices(Mesh mesh, object list);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNormals(Mesh mesh, object list);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTangents(Mesh mesh, object list);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetColors(Mesh mesh, object list);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTriangles(Mesh mesh, object list, int submesh);

        public static void SetUVs(Mesh mesh, int channel, System.Collections.Generic.List<Vector2> uvs)
        {
            SetUVs(mesh, ExtractListData(uvs), channel, 2, uvs.Count);
        }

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
