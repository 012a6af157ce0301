using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // An image whose mesh a test builds on demand.
    public class PopulatedImage : Image
    {
        public void Populate(VertexHelper vh)
        {
            OnPopulateMesh(vh);
        }
    }

    // The images' common scene: an overlay canvas (reference 100 pixels per
    // unit) on a screen of the given size, 100 x 100 sprites at 100 pixels
    // per unit (so the image's pixelsPerUnit is 1), and the mesh's figures.
    public class ImageScene
    {
        public readonly Canvas canvas;

        public ImageScene(int screen)
        {
            UITestHost.SetScreen(screen, screen, 96f);
            Canvas.ForceUpdateCanvases();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(canvas, RenderMode.ScreenSpaceOverlay);
        }

        // Pixels of one colour, or the left half in another.
        public static Texture2D Texture(int size, Color color, Color left)
        {
            var texture = new Texture2D(size, size);
            var pixels = new Color[size * size];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = (i % size) < size / 2 ? left : color;
            texture.SetPixels(pixels);
            texture.Apply();
            return texture;
        }

        public static Sprite Sprite(Texture2D texture, Vector4 border)
        {
            var rect = new Rect(0f, 0f, texture.width, texture.height);
            return UITestHost.NewSprite(texture, ref rect, ref border, 100f);
        }

        public static Sprite Sprite(float border = 0f)
        {
            return Sprite(Texture(100, Color.white, Color.white), new Vector4(border, border, border, border));
        }

        // An image of the given size whose rectangle starts at (0, 0) of its
        // local space (pivot at the lower left).
        public T Make<T>(Sprite sprite, float width, float height) where T : Image
        {
            var go = new GameObject("Image");
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(canvas.transform, false);
            rt.pivot = Vector2.zero;
            rt.sizeDelta = new Vector2(width, height);
            T image = go.AddComponent<T>();
            image.sprite = sprite;
            return image;
        }

        public static List<Vector3> Positions(VertexHelper vh)
        {
            var list = new List<Vector3>();
            var v = new UIVertex();
            for (int i = 0; i < vh.currentVertCount; ++i)
            {
                vh.PopulateUIVertex(ref v, i);
                list.Add(v.position);
            }
            return list;
        }

        public static List<Vector2> UVs(VertexHelper vh)
        {
            var list = new List<Vector2>();
            var v = new UIVertex();
            for (int i = 0; i < vh.currentVertCount; ++i)
            {
                vh.PopulateUIVertex(ref v, i);
                list.Add(v.uv0);
            }
            return list;
        }

        // The covered area: every quad (four vertices, as images add them)
        // by the shoelace formula.
        public static float Area(VertexHelper vh)
        {
            List<Vector3> p = Positions(vh);
            float area = 0f;
            for (int q = 0; q + 3 < p.Count; q += 4)
            {
                float twice = 0f;
                for (int i = 0; i < 4; ++i)
                {
                    Vector3 a = p[q + i], b = p[q + (i + 1) % 4];
                    twice += a.x * b.y - b.x * a.y;
                }
                area += Math.Abs(twice) * 0.5f;
            }
            return area;
        }

        // The distinct values of one coordinate, ascending.
        public static string Distinct(List<Vector3> points, int axis)
        {
            var values = new SortedSet<float>();
            foreach (Vector3 p in points)
                values.Add(p[axis]);
            return string.Join(" ", values);
        }

        public static void Near(float expected, float actual, string note)
        {
            if (!(Math.Abs(expected - actual) <= 1e-4f))
                Assert.Fail(note + ": expected " + expected + ", got " + actual);
        }
    }
}
