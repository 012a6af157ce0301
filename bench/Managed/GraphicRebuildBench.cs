using System;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // The base graphic's default quad; its geometry rebuild callable directly.
    public class BenchGraphic : Graphic
    {
        public void RebuildGeometry()
        {
            UpdateGeometry();
        }
    }

    // Graphics whose vertices changed rebuilt through the canvas update
    // registry (a vertices request each, then the pass) against the same
    // geometry rebuilds called in a plain loop (the baseline). Both return
    // the number of rebuilds.
    public static class GraphicRebuildBench
    {
        static BenchGraphic[] s_Graphics;

        // Graphics of 10 x 10 under one canvas; one pass hands over their
        // first geometry and materials.
        public static int Setup(int count)
        {
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            root.AddComponent<Canvas>();
            s_Graphics = new BenchGraphic[count];
            for (int i = 0; i < count; ++i)
            {
                var go = new GameObject("Graphic");
                RectTransform rt = go.AddComponent<RectTransform>();
                rt.SetParent(root.transform, false);
                rt.sizeDelta = new Vector2(10f, 10f);
                s_Graphics[i] = go.AddComponent<BenchGraphic>();
            }
            Canvas.ForceUpdateCanvases();
            return s_Graphics.Length;
        }

        public static int RunRegistryPass(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < s_Graphics.Length; ++i)
                    s_Graphics[i].SetVerticesDirty();
                Canvas.ForceUpdateCanvases();
            }
            return passes * s_Graphics.Length;
        }

        public static int RunPlainLoop(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < s_Graphics.Length; ++i)
                    s_Graphics[i].RebuildGeometry();
            }
            return passes * s_Graphics.Length;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
