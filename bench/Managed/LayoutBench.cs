using System;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // The scaler's per-frame work callable directly.
    public class BenchScaler : CanvasScaler
    {
        public void Frame()
        {
            Update();
        }
    }

    // An Update that does nothing: the cheapest per-frame script call.
    public class BenchEmptyUpdate : MonoBehaviour
    {
        public void Update()
        {
        }
    }

    // A vertical group of children laid out (all four passes) against the
    // two inset-and-size calls per child the layout ends in (the baseline);
    // the canvas scaler's frame against an empty Update. Each returns the
    // units of work it did.
    public static class LayoutBench
    {
        static RectTransform s_Group;
        static RectTransform[] s_Children;
        static BenchScaler s_Scaler;
        static BenchEmptyUpdate s_Empty;

        // Children of (min 10, preferred 20 + i % 7, flexible i % 2) high in
        // a 200 x 3000 column; one layout grows every list.
        public static int Setup(int count)
        {
            var root = new GameObject("Column");
            s_Group = root.AddComponent<RectTransform>();
            s_Group.sizeDelta = new Vector2(200f, 3000f);
            VerticalLayoutGroup group = root.AddComponent<VerticalLayoutGroup>();
            group.spacing = 2f;
            group.childForceExpandHeight = false;
            s_Children = new RectTransform[count];
            for (int i = 0; i < count; ++i)
            {
                var go = new GameObject("Row");
                RectTransform rt = go.AddComponent<RectTransform>();
                rt.SetParent(s_Group, false);
                LayoutElement element = go.AddComponent<LayoutElement>();
                element.minHeight = 10f;
                element.preferredHeight = 20f + i % 7;
                element.flexibleHeight = i % 2;
                s_Children[i] = rt;
            }
            LayoutRebuilder.ForceRebuildLayoutImmediate(s_Group);

            var canvasObject = new GameObject("Canvas");
            canvasObject.AddComponent<RectTransform>();
            canvasObject.AddComponent<Canvas>();
            s_Scaler = canvasObject.AddComponent<BenchScaler>();
            s_Scaler.uiScaleMode = CanvasScaler.ScaleMode.ScaleWithScreenSize;
            s_Scaler.matchWidthOrHeight = 0.5f;
            s_Empty = canvasObject.AddComponent<BenchEmptyUpdate>();
            Canvas.ForceUpdateCanvases();
            return s_Children.Length;
        }

        public static int RunLayout(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
                LayoutRebuilder.ForceRebuildLayoutImmediate(s_Group);
            return passes * s_Children.Length;
        }

        // What the layout writes: each child placed along both axes.
        public static int RunInsetCalls(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
            {
                float y = 0f;
                for (int i = 0; i < s_Children.Length; ++i)
                {
                    RectTransform child = s_Children[i];
                    child.SetInsetAndSizeFromParentEdge(RectTransform.Edge.Left, 0f, 200f);
                    float height = 20f + i % 7;
                    child.SetInsetAndSizeFromParentEdge(RectTransform.Edge.Top, y, height);
                    y += height + 2f;
                }
            }
            return passes * s_Children.Length;
        }

        public static int RunScalerFrames(int frames)
        {
            for (int i = 0; i < frames; ++i)
                s_Scaler.Frame();
            return frames;
        }

        public static int RunEmptyUpdates(int frames)
        {
            for (int i = 0; i < frames; ++i)
                s_Empty.Update();
            return frames;
        }

        public static Canvas ScalerCanvas()
        {
            return s_Scaler.GetComponent<Canvas>();
        }

        public static float ScaleFactor()
        {
            return s_Scaler.GetComponent<Canvas>().scaleFactor;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
