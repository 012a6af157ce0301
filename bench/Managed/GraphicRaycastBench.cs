using System;
using System.Collections.Generic;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // The graphic raycaster's pass over an overlay canvas of graphics, 10 of
    // them under the pointer, against the bare rectangle test on each of the
    // same graphics (the baseline). Both return the number of graphics hit.
    public static class GraphicRaycastBench
    {
        const int kUnderPointer = 10;
        const float kPointerX = 512f;
        const float kPointerY = 384f;

        static Canvas s_Canvas;
        static GraphicRaycaster s_Raycaster;
        static RectTransform[] s_Rects;
        static PointerEventData s_Data;
        static readonly List<RaycastResult> s_Results = new List<RaycastResult>();

        // The canvas with its raycaster and the graphics (10 x 10 on a grid
        // above the pointer, the last 10 of 20 x 20 over it); the host makes
        // it an overlay canvas and collects it, which numbers the graphics'
        // depths, before any raycast. The raycast reads no geometry, so none
        // is built.
        public static Canvas Setup(int count)
        {
            var root = new GameObject("Canvas");
            RectTransform rootRect = root.AddComponent<RectTransform>();
            s_Canvas = root.AddComponent<Canvas>();
            s_Raycaster = root.AddComponent<GraphicRaycaster>();
            rootRect.position = new Vector3(kPointerX, kPointerY, 0f);
            s_Rects = new RectTransform[count];
            for (int i = 0; i < count; ++i)
            {
                var go = new GameObject("Graphic");
                RectTransform rt = go.AddComponent<RectTransform>();
                rt.SetParent(root.transform, false);
                bool under = i >= count - kUnderPointer;
                rt.sizeDelta = under ? new Vector2(20f, 20f) : new Vector2(10f, 10f);
                rt.anchoredPosition = under ? Vector2.zero : new Vector2(-480f + 24f * (i % 40), 40f + 24f * (i / 40));
                go.AddComponent<BenchGraphic>();
                s_Rects[i] = rt;
            }
            s_Data = new PointerEventData(null) { position = new Vector2(kPointerX, kPointerY) };
            return s_Canvas;
        }

        public static int RunRaycast(int passes)
        {
            int hits = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Results.Clear();
                s_Raycaster.Raycast(s_Data, s_Results);
                hits += s_Results.Count;
            }
            return hits;
        }

        public static int RunRectangleTests(int passes)
        {
            int hits = 0;
            Vector2 point = s_Data.position;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < s_Rects.Length; ++i)
                {
                    if (RectTransformUtility.RectangleContainsScreenPoint(s_Rects[i], point, null))
                        ++hits;
                }
            }
            return hits;
        }

        public static int UnderPointer()
        {
            return kUnderPointer;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
