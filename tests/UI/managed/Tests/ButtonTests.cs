using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class ButtonTests
    {
        const float kFrame = 1f / 32f;
        const float kPressed = 200f / 255f;
        const float kHighlighted = 245f / 255f;

        readonly EventSystem m_System;

        public ButtonTests()
        {
            Selectable.ActiveSelectables.Clear();
            EventSystem.currentSystem = null;
            m_System = new GameObject("system").AddComponent<EventSystem>();
            EventSystem.currentSystem = m_System;
        }

        static Button MakeButton(out int[] clicks)
        {
            var go = new GameObject("button");
            go.AddComponent<RectTransform>();
            go.AddComponent<TestGraphic>();
            var button = go.AddComponent<Button>();
            var counter = new int[1];
            button.onClick.AddListener(() => ++counter[0]);
            clicks = counter;
            return button;
        }

        PointerEventData Click(PointerButton button)
        {
            var data = new PointerEventData(m_System);
            data.button = button;
            return data;
        }

        static float Tint(Button button)
        {
            return button.targetGraphic.canvasRenderer.GetColor().r;
        }

        static void Near(float expected, float actual, string note)
        {
            Assert.IsTrue(System.Math.Abs(expected - actual) <= 1e-5f, note + ": " + expected + " against " + actual);
        }

        [Test]
        public void OnlyALeftClickOnAUsableButtonClicks()
        {
            int[] clicks;
            Button button = MakeButton(out clicks);
            button.OnPointerClick(Click(PointerButton.Right));
            button.OnPointerClick(Click(PointerButton.Middle));
            Assert.AreEqual(0, clicks[0], "other buttons");
            button.OnPointerClick(Click(PointerButton.Left));
            Assert.AreEqual(1, clicks[0]);
            button.interactable = false;
            button.OnPointerClick(Click(PointerButton.Left));
            button.OnSubmit(new BaseEventData(m_System));
            Assert.AreEqual(1, clicks[0], "not interactable");
            button.interactable = true;
            button.enabled = false;
            button.OnPointerClick(Click(PointerButton.Left));
            Assert.AreEqual(1, clicks[0], "disabled");
        }

        [Test]
        public void ASubmitWhoseListenerDisablesTheButtonClicksOnceWithoutAFlash()
        {
            int[] clicks;
            Button button = MakeButton(out clicks);
            button.onClick.AddListener(() => button.interactable = false);
            UITestHost.Step(1, kFrame);
            button.OnSubmit(new BaseEventData(m_System));
            Assert.AreEqual(1, clicks[0]);
            UITestHost.Step(4, kFrame);
            Color tint = button.targetGraphic.canvasRenderer.GetColor();
            Near(kPressed, tint.r, "the disabled look");
            Near(128f / 255f, tint.a, "the disabled look, not the release's return to normal after a flash");
        }

        // The pressed look fades in over the fade time; the release counts
        // whole frames of unscaled time up to it, then shows the selected look.
        [Test]
        public void ASubmitFlashesThePressedLookForOneFadeTimeOnUnscaledTime()
        {
            foreach (float timeScale in new[] { 1f, 0f })
            {
                int[] clicks;
                Button button = MakeButton(out clicks);
                m_System.SetSelection(button.gameObject);
                UITestHost.Step(4, kFrame);
                Near(kHighlighted, Tint(button), "selected");
                Time.timeScale = timeScale;
                try
                {
                    button.OnSubmit(new BaseEventData(m_System));
                    Assert.AreEqual(1, clicks[0]);
                    UITestHost.Step(3, kFrame);
                    Near(kPressed, Tint(button), "the third frame after the submit, time scale " + timeScale);
                    UITestHost.Step(1, kFrame);
                    Near(kPressed + 0.3125f * (kHighlighted - kPressed), Tint(button),
                         "the fourth, time scale " + timeScale);
                    Near(0.83946f, Tint(button), "the figure");
                }
                finally
                {
                    Time.timeScale = 1f;
                }
                Object.DestroyImmediate(button.gameObject);
            }
        }

        // A white button on an overlay canvas, touched for 4 frames and
        // released through the standalone module and the graphic raycaster,
        // drawn every frame: one tap, one click.
        [Test]
        public void ATapPressesTintsAndClicksOnScreen()
        {
            const int kWidth = 200, kHeight = 100;
            foreach (float timeScale in new[] { 1f, 0f })
            {
                UITestHost.SetScreen(kWidth, kHeight, 96f);
                var systemObject = new GameObject("input");
                var system = systemObject.AddComponent<EventSystem>();
                systemObject.AddComponent<StandaloneInputModule>();
                EventSystem.currentSystem = system;
                var root = new GameObject("Canvas");
                root.AddComponent<RectTransform>();
                Canvas canvas = root.AddComponent<Canvas>();
                UITestHost.SetCanvasRenderMode(canvas, RenderMode.ScreenSpaceOverlay);
                root.AddComponent<GraphicRaycaster>();
                UITestHost.Mouse(0f, 0f, 0, 0f);
                var go = new GameObject("button");
                RectTransform rt = go.AddComponent<RectTransform>();
                rt.SetParent(root.transform, false);
                rt.sizeDelta = new Vector2(100f, 40f);
                go.AddComponent<Image>();
                var button = go.AddComponent<Button>();
                int clicks = 0;
                button.onClick.AddListener(() => ++clicks);
                UITestHost.Step(2, kFrame);
                Assert.AreEqual(255, (int)UITestHost.ReadPixel(kWidth / 2, kHeight / 2).r, "white at rest");

                Time.timeScale = timeScale;
                try
                {
                    UITestHost.Touch(0, 0, kWidth / 2, kHeight / 2, 0);
                    UITestHost.Step(4, kFrame);
                    Assert.AreEqual(0, clicks);
                    Assert.IsTrue(System.Math.Abs(200 - UITestHost.ReadPixel(kWidth / 2, kHeight / 2).r) <= 1,
                                  "pressed after 4 frames: " + UITestHost.ReadPixel(kWidth / 2, kHeight / 2));
                    UITestHost.Touch(0, 3, kWidth / 2, kHeight / 2, 0);
                    UITestHost.Step(1, kFrame);
                    Assert.AreEqual(1, clicks, "the click in the release frame");
                    UITestHost.Step(3, kFrame);
                    Assert.AreEqual(1, clicks, "one tap, one click");
                    Assert.IsTrue(System.Math.Abs(245 - UITestHost.ReadPixel(kWidth / 2, kHeight / 2).r) <= 1,
                                  "selected, three frames after: " + UITestHost.ReadPixel(kWidth / 2, kHeight / 2));
                }
                finally
                {
                    Time.timeScale = 1f;
                }
                Object.DestroyImmediate(root);
                Object.DestroyImmediate(systemObject);
                UITestHost.Step(1, kFrame);
            }
        }
    }
}
