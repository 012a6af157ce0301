using System;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // A 400 x 400 screen with an overlay canvas, its graphic raycaster and an
    // event system with the standalone module, already active: the stage of
    // the controls' tests, driven by the host's mouse at frames of 1/32 s.
    public class ControlStage
    {
        public const int kScreen = 400;
        public const float kFrame = 1f / 32f;

        public readonly Canvas canvas;
        public readonly EventSystem system;

        public ControlStage()
        {
            UITestHost.SetScreen(kScreen, kScreen, 96f);
            EventSystem.currentSystem = null;
            RaycasterManager.All.Clear();
            var systemObject = new GameObject("system");
            system = systemObject.AddComponent<EventSystem>();
            systemObject.AddComponent<StandaloneInputModule>();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(canvas, RenderMode.ScreenSpaceOverlay);
            root.AddComponent<GraphicRaycaster>();
            UITestHost.Mouse(0f, 0f, 0, 0f);
            Frame();
        }

        public static void Frame(int frames = 1)
        {
            UITestHost.Step(frames, kFrame);
        }

        // A rectangle of the given size centred on its parent (the canvas
        // when none is given).
        public RectTransform Rect(string name, Vector2 size, Transform parent = null)
        {
            var go = new GameObject(name);
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(parent != null ? parent : canvas.transform, false);
            rect.sizeDelta = size;
            return rect;
        }

        // The same with a graphic of that colour, hit by the pointer.
        public RectTransform Painted(string name, Vector2 size, Color color, Transform parent = null)
        {
            RectTransform rect = Rect(name, size, parent);
            rect.gameObject.AddComponent<TestGraphic>().color = color;
            return rect;
        }

        // Presses the left button at from and moves past the drag threshold
        // to start the drag there, in one frame each.
        public static void Press(float x, float y)
        {
            UITestHost.Mouse(x, y, 1, 0f);
            Frame();
        }

        public static void MoveHeld(float x, float y)
        {
            UITestHost.Mouse(x, y, 1, 0f);
            Frame();
        }

        public static void Release(float x, float y)
        {
            UITestHost.Mouse(x, y, 0, 0f);
            Frame();
        }

        // A finger down at (x, y) for a frame and lifted in the next.
        public static void Tap(float x, float y)
        {
            UITestHost.Touch(0, 0, x, y, 0);
            Frame();
            UITestHost.Touch(0, 3, x, y, 0);
            Frame();
        }
    }

    public static class Near
    {
        public static void Check(float expected, float actual, float tolerance, string note = null)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                Assert.Fail(string.Format("expected {0} (+-{1}), was {2}{3}", expected, tolerance, actual,
                                          note != null ? ": " + note : ""));
        }
    }
}
