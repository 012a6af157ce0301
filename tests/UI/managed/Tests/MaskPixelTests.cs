using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // Stencil masks drawn on the GLES device: a 160 x 160 screen over a grey
    // background graphic, masks and images centred unless moved.
    public class MaskPixelTests
    {
        const int kScreen = 160;
        static readonly Color32 kRed = new Color32(255, 0, 0, 255);
        static readonly Color32 kGreen = new Color32(0, 255, 0, 255);

        Canvas m_Canvas;
        Color32 m_Background;

        public MaskPixelTests()
        {
            UITestHost.SetScreen(kScreen, kScreen, 96f);
            Canvas.ForceUpdateCanvases();
            StencilMaterial.ClearAll();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);
            Child(m_Canvas.transform, "Background", 0f, kScreen).gameObject.AddComponent<TestGraphic>().color =
                new Color(0.5f, 0.5f, 0.5f, 1f);
        }

        static RectTransform Child(Transform parent, string name, float x, float size)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.anchoredPosition = new Vector2(x, 0f);
            rt.sizeDelta = new Vector2(size, size);
            return rt;
        }

        static Image MakeImage(Transform parent, string name, float x, float size, Color color)
        {
            Image image = Child(parent, name, x, size).gameObject.AddComponent<Image>();
            image.color = color;
            return image;
        }

        void Draw()
        {
            UITestHost.Step(2, 0.016f);
            m_Background = UITestHost.ReadPixel(0, 0);
        }

        // Along the middle row and column: x (or y) in [from, to] reads
        // inside, the rest of [16, 143] (the image's extent) the background.
        void CheckOnlyInside(int from, int to, Color32 inside, string note)
        {
            for (int at = 16; at < 144; ++at)
            {
                Color32 expected = at >= from && at <= to ? inside : m_Background;
                Assert.AreEqual(expected, UITestHost.ReadPixel(at, 80), note + ": x " + at);
                Assert.AreEqual(expected, UITestHost.ReadPixel(80, at), note + ": y " + at);
            }
        }

        [Test]
        public void AnImageShowsOnlyInsideItsMask()
        {
            // The mask covers 48-111 of the screen, the image 16-143.
            Image maskGraphic = MakeImage(m_Canvas.transform, "Mask", 0f, 64f, new Color(0f, 0f, 1f, 1f));
            Mask mask = maskGraphic.gameObject.AddComponent<Mask>();
            MakeImage(mask.transform, "Image", 0f, 128f, Color.red);
            Draw();
            Assert.AreNotEqual(kRed, m_Background);
            CheckOnlyInside(48, 111, kRed, "shown mask graphic");

            mask.showMaskGraphic = false;
            Draw();
            CheckOnlyInside(48, 111, kRed, "hidden mask graphic");

            mask.enabled = false;
            Draw();
            CheckOnlyInside(16, 143, kRed, "no mask");
        }

        // A mask's graphic at alpha 0 keeps its draw, the stencil pass its
        // children are clipped by; its alpha clip lets no pixel write the
        // stencil, so the children show nowhere, as before.
        [Test]
        public void ATransparentMaskGraphicKeepsItsStencilDraw()
        {
            Image maskGraphic = MakeImage(m_Canvas.transform, "Mask", 0f, 64f, new Color(0f, 0f, 1f, 0f));
            Mask mask = maskGraphic.gameObject.AddComponent<Mask>();
            MakeImage(mask.transform, "Image", 0f, 128f, Color.red);
            Draw();
            Assert.AreNotEqual(0, UITestHost.RendererVertexCount(maskGraphic.canvasRenderer));
            CheckOnlyInside(1, 0, kRed, "transparent mask graphic");
        }

        [Test]
        public void AMasksUnmaskPassClearsItsStencilForTheNextMask()
        {
            // Left mask 16-63 over a green image, right mask 96-143 over a red
            // image as wide as both: the red shows only inside the right mask
            // once the left mask's stencil is cleared after its children.
            Mask left = MakeImage(m_Canvas.transform, "Left", -40f, 48f, Color.white).gameObject.AddComponent<Mask>();
            left.showMaskGraphic = false;
            MakeImage(left.transform, "Green", 0f, 48f, Color.green);
            Mask right = MakeImage(m_Canvas.transform, "Right", 40f, 48f, Color.white).gameObject.AddComponent<Mask>();
            right.showMaskGraphic = false;
            MakeImage(right.transform, "Red", -40f, 128f, Color.red);
            Draw();
            for (int x = 16; x < 144; ++x)
            {
                Color32 expected = x < 64 ? kGreen : (x >= 96 ? kRed : m_Background);
                Assert.AreEqual(expected, UITestHost.ReadPixel(x, 80), "x " + x);
            }
        }
    }
}
