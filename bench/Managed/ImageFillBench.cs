using System;
using System.Runtime.CompilerServices;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // An image whose geometry rebuild is callable directly.
    public class BenchImage : Image
    {
        public void RebuildGeometry()
        {
            UpdateGeometry();
        }
    }

    // The rebuild a game pays for an animated radial fill: images filled
    // Radial360 whose amount moves every pass, against the same number of
    // simple images of the same sprite (the baseline), each rebuilt
    // directly. Both return the number of rebuilds.
    public static class ImageFillBench
    {
        static BenchImage[] s_Filled;
        static BenchImage[] s_Simple;

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Sprite NewSprite(int size);

        static BenchImage[] Images(Transform canvas, Sprite sprite, int count, Image.Type type)
        {
            var images = new BenchImage[count];
            for (int i = 0; i < count; ++i)
            {
                var go = new GameObject("Image");
                RectTransform rt = go.AddComponent<RectTransform>();
                rt.SetParent(canvas, false);
                rt.sizeDelta = new Vector2(64f, 64f);
                images[i] = go.AddComponent<BenchImage>();
                images[i].sprite = sprite;
                images[i].type = type;
            }
            return images;
        }

        // Images of 64 x 64 under one canvas; one pass hands over their first
        // geometry and materials.
        public static int Setup(int count)
        {
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            root.AddComponent<Canvas>();
            Sprite sprite = NewSprite(64);
            s_Filled = Images(root.transform, sprite, count, Image.Type.Filled);
            s_Simple = Images(root.transform, sprite, count, Image.Type.Simple);
            Canvas.ForceUpdateCanvases();
            return count;
        }

        // Amounts spread over the whole sweep, moving each pass as a timer
        // or health bar would.
        public static int RunRadialFill(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Step = (s_Step + 1) % 100;
                for (int i = 0; i < s_Filled.Length; ++i)
                {
                    s_Filled[i].fillAmount = ((i + s_Step) % 100) * 0.01f + 0.005f;
                    s_Filled[i].RebuildGeometry();
                }
            }
            return passes * s_Filled.Length;
        }

        static int s_Step;

        public static int RunSimple(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < s_Simple.Length; ++i)
                    s_Simple[i].RebuildGeometry();
            }
            return passes * s_Simple.Length;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
