using System;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // The scroll rect's per-frame step, callable outside the player loop.
    public class BenchScrollRect : ScrollRect
    {
        public void Frame()
        {
            LateUpdate();
        }
    }

    // A coasting scroll rect's frame (inertia, bounds, the bar's size and
    // value, the value event) against moving its content by the same amount
    // with one anchored-position write a frame (the baseline). A pass starts
    // the content at the top with the same speed and runs 32 frames; both
    // return the frames run, or 0 when the content did not move.
    public static class ScrollRectBench
    {
        const int kFrames = 32;
        const float kSpeed = 2000f;
        const float kRate = 0.135f;

        static BenchScrollRect s_Scroll;
        static RectTransform s_Content;
        static int s_Reports;

        static RectTransform Rect(string name, Transform parent, Vector2 size)
        {
            var go = new GameObject(name);
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(parent, false);
            rect.sizeDelta = size;
            return rect;
        }

        // A 300 x 300 scroll rect over a column of children 100 high, with a
        // vertical bar and a listener on its value event.
        public static int Setup(int children)
        {
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            root.AddComponent<Canvas>();
            RectTransform view = Rect("scroll", root.transform, new Vector2(300f, 300f));
            s_Scroll = view.gameObject.AddComponent<BenchScrollRect>();
            s_Content = Rect("content", view, new Vector2(300f, 100f * children));
            s_Content.anchorMin = s_Content.anchorMax = s_Content.pivot = new Vector2(0.5f, 1f);
            for (int i = 0; i < children; ++i)
            {
                RectTransform child = Rect("row", s_Content, new Vector2(300f, 100f));
                child.anchorMin = child.anchorMax = child.pivot = new Vector2(0.5f, 1f);
                child.anchoredPosition = new Vector2(0f, -100f * i);
                child.gameObject.AddComponent<BenchGraphic>();
            }
            RectTransform track = Rect("bar", root.transform, new Vector2(20f, 300f));
            RectTransform handle = Rect("handle", track, Vector2.zero);
            handle.gameObject.AddComponent<BenchGraphic>();
            Scrollbar bar = track.gameObject.AddComponent<Scrollbar>();
            bar.direction = ScrollbarDirection.BottomToTop;
            bar.handleRect = handle;
            s_Scroll.content = s_Content;
            s_Scroll.verticalScrollbar = bar;
            s_Scroll.onValueChanged.AddListener(position => ++s_Reports);
            Canvas.ForceUpdateCanvases();
            return children;
        }

        public static int RunLateUpdate(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Content.anchoredPosition = Vector2.zero;
                s_Scroll.velocity = new Vector2(0f, kSpeed);
                for (int frame = 0; frame < kFrames; ++frame)
                    s_Scroll.Frame();
            }
            return s_Content.anchoredPosition.y > 100f ? passes * kFrames : 0;
        }

        public static int RunDirectWrite(int passes)
        {
            float deltaTime = Time.unscaledDeltaTime;
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Content.anchoredPosition = Vector2.zero;
                float speed = kSpeed;
                float y = 0f;
                for (int frame = 0; frame < kFrames; ++frame)
                {
                    speed *= Mathf.Pow(kRate, deltaTime);
                    y += speed * deltaTime;
                    s_Content.anchoredPosition = new Vector2(0f, y);
                }
            }
            return s_Content.anchoredPosition.y > 100f ? passes * kFrames : 0;
        }

        public static int Reports()
        {
            return s_Reports;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
