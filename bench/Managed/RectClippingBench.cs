using System;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // A rect mask's clipping over targets that did not move (the rectangle
    // unchanged, every target's Cull finding its renderer unmoved) against
    // reading hasMoved of the same renderers (the baseline). Both return
    // the number of targets passed.
    public static class RectClippingBench
    {
        public class BenchTarget : MaskableGraphic
        {
        }

        static RectMask2D s_Mask;
        static CanvasRenderer[] s_Renderers;

        // The targets under a 400 x 400 mask; the canvas, whose render mode
        // the caller sets.
        public static Canvas Setup(int count)
        {
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            Canvas canvas = root.AddComponent<Canvas>();
            var maskObject = new GameObject("Mask");
            RectTransform maskRect = maskObject.AddComponent<RectTransform>();
            maskRect.SetParent(root.transform, false);
            maskRect.sizeDelta = new Vector2(400f, 400f);
            s_Mask = maskObject.AddComponent<RectMask2D>();
            s_Renderers = new CanvasRenderer[count];
            for (int i = 0; i < count; ++i)
            {
                var go = new GameObject("Target");
                RectTransform rt = go.AddComponent<RectTransform>();
                rt.SetParent(maskRect, false);
                rt.anchoredPosition = new Vector2((i % 20) * 20f - 190f, (i / 20) * 20f - 190f);
                rt.sizeDelta = new Vector2(10f, 10f);
                s_Renderers[i] = go.AddComponent<BenchTarget>().canvasRenderer;
            }
            return canvas;
        }

        // One update pass (the first hands out the clip rectangle and the
        // graphics' meshes); the number of targets unmoved and shown.
        public static int Settle()
        {
            Canvas.ForceUpdateCanvases();
            int unmoved = 0;
            foreach (CanvasRenderer r in s_Renderers)
                unmoved += r.hasMoved || r.cull ? 0 : 1;
            return unmoved;
        }

        public static int RunPerformClipping(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
                s_Mask.PerformClipping();
            return passes * s_Renderers.Length;
        }

        public static int RunHasMovedReads(int passes)
        {
            int moved = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < s_Renderers.Length; ++i)
                    moved += s_Renderers[i].hasMoved ? 1 : 0;
            }
            return passes * s_Renderers.Length + moved;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
