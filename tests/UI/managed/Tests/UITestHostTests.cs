namespace TavixEngine.Tests
{
    public class UITestHostTests
    {
        [Test]
        public void StepRunsWholeFramesOnTheDrivenClock()
        {
            var counter = new GameObject("counter").AddComponent<UpdateCounter>();
            UITestHost.Step(1, 0.125f);
            int updatesBefore = counter.updates;
            float before = Time.unscaledTime;
            Assert.IsTrue(UITestHost.Step(3, 0.125f));
            Assert.AreEqual(updatesBefore + 3, counter.updates);
            Assert.AreEqual(0.375f, Time.unscaledTime - before);
            Assert.AreEqual(0.125f, Time.unscaledDeltaTime);
        }

        [Test]
        public void StepIsRefusedInsideAFrame()
        {
            var counter = new GameObject("counter").AddComponent<UpdateCounter>();
            counter.stepInUpdate = true;
            LoggedEntry error = TestLog.Single(() => UITestHost.Step(1, 0.125f));
            Assert.AreEqual(0, error.type, "an error");
            Assert.IsFalse(counter.stepResult);
            Assert.AreEqual(1, counter.updates, "no frame ran inside the frame");
        }

        [Test]
        public void TheScreenNativesAnswerTheHostsScreen()
        {
            Assert.IsTrue(UITestHost.SetScreen(200, 100, 326f));
            Assert.AreEqual(200, Screen.width);
            Assert.AreEqual(100, Screen.height);
            Assert.AreEqual(326f, Screen.dpi);
            Assert.IsFalse(TestLog.During(() => UITestHost.SetScreen(0, 100, 96f)).Count == 0, "no empty screen");
            Assert.AreEqual(200, Screen.width, "a refused size changes nothing");
        }

        [Test]
        public void ReadPixelRefusesPointsOutsideTheScreen()
        {
            UITestHost.SetScreen(32, 16, 96f);
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(0, TestLog.During(() => UITestHost.ReadPixel(31, 15)).Count);
            foreach (int[] point in new[] { new[] { 32, 0 }, new[] { 0, 16 }, new[] { -1, 0 } })
            {
                Color32 value = new Color32(1, 1, 1, 1);
                Assert.AreEqual(1, TestLog.During(() => value = UITestHost.ReadPixel(point[0], point[1])).Count);
                Assert.AreEqual(new Color32(0, 0, 0, 0), value);
            }
        }

        // Without a camera nothing but the host clears the display: an
        // element that went away must not leave its last frame's pixels.
        [Test]
        public void EachFrameStartsFromAClearedDisplay()
        {
            UITestHost.SetScreen(64, 64, 96f);
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            Canvas canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(canvas, RenderMode.ScreenSpaceOverlay);
            var go = new GameObject("Image");
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(root.transform, false);
            rt.sizeDelta = new Vector2(64f, 64f);
            go.AddComponent<TavixEngine.UI.Image>().color = Color.red;
            UITestHost.Step(2, 0.016f);
            Assert.AreEqual(new Color32(255, 0, 0, 255), UITestHost.ReadPixel(32, 32));
            go.SetActive(false);
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(new Color32(0, 0, 0, 0), UITestHost.ReadPixel(32, 32));
        }
    }
}
