using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // Scaled and laid-out elements as the display shows them.
    public class LayoutPixelTests
    {
        Canvas m_Canvas;

        public LayoutPixelTests()
        {
            Canvas.ForceUpdateCanvases();
        }

        void MakeCanvas(int width, int height)
        {
            UITestHost.SetScreen(width, height, 96f);
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);
        }

        static Image Square(string name, Transform parent, float size, Color color)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.sizeDelta = new Vector2(size, size);
            Image image = go.AddComponent<Image>();
            image.color = color;
            return image;
        }

        static void Columns(int y, Color32 expected, string note, params int[] xs)
        {
            foreach (int x in xs)
                Assert.AreEqual(expected, UITestHost.ReadPixel(x, y), note + " at x " + x);
        }

        [Test]
        public void AScreenTwiceTheReferenceDrawsAnImageTwiceItsSize()
        {
            MakeCanvas(128, 128);
            CanvasScaler scaler = m_Canvas.gameObject.AddComponent<CanvasScaler>();
            scaler.uiScaleMode = CanvasScaler.ScaleMode.ScaleWithScreenSize;
            scaler.referenceResolution = new Vector2(64f, 64f);
            Square("Image", m_Canvas.transform, 50f, Color.red);
            UITestHost.Step(2, 0.016f);
            var red = new Color32(255, 0, 0, 255);
            Color32 background = UITestHost.ReadPixel(0, 0);
            Assert.AreNotEqual(red, background);
            Columns(64, red, "inside", 14, 64, 113);
            Columns(64, background, "outside", 13, 114);
            foreach (int y in new[] { 14, 113 })
                Assert.AreEqual(red, UITestHost.ReadPixel(64, y), "y " + y);
            foreach (int y in new[] { 13, 114 })
                Assert.AreEqual(background, UITestHost.ReadPixel(64, y), "y " + y);
        }

        [Test]
        public void ARowDrawsItsChildrenAtTheirLaidOutWidths()
        {
            MakeCanvas(320, 64);
            var go = new GameObject("Row");
            RectTransform row = go.AddComponent<RectTransform>();
            row.SetParent(m_Canvas.transform, false);
            row.sizeDelta = new Vector2(300f, 64f);
            HorizontalLayoutGroup group = go.AddComponent<HorizontalLayoutGroup>();
            group.spacing = 10f;
            group.childForceExpandWidth = false;
            foreach (var child in new[] { new { name = "A", flexible = 0f, color = Color.red },
                                          new { name = "B", flexible = 1f, color = Color.green } })
            {
                Image image = Square(child.name, row, 10f, child.color);
                LayoutElement element = image.gameObject.AddComponent<LayoutElement>();
                element.minWidth = 50f;
                element.preferredWidth = 100f;
                element.flexibleWidth = child.flexible;
            }
            UITestHost.Step(2, 0.016f);
            // The row starts 10 pixels in: A over 10-109, a gap of 10, B over
            // 120-309.
            Color32 background = UITestHost.ReadPixel(0, 32);
            Columns(32, new Color32(255, 0, 0, 255), "A", 10, 60, 109);
            Columns(32, background, "outside and between", 9, 110, 119, 310);
            Columns(32, new Color32(0, 255, 0, 255), "B", 120, 200, 309);
        }
    }
}
