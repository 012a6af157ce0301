using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // "Hello" at size 32, white, in a 200 x 40 text in the middle of a
    // 240 x 80 screen over a mid-grey background: the screen rectangle of the
    // text is x 20-219, y 20-59.
    public class TextPixelTests
    {
        const int kWidth = 240, kHeight = 80;

        Canvas m_Canvas;
        Text m_Text;
        Color32 m_Background;

        public TextPixelTests()
        {
            FontProbes.Reset();
            UITestHost.SetScreen(kWidth, kHeight, 96f);
            Canvas.ForceUpdateCanvases();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);

            RectTransform back = Child(m_Canvas.transform, "Background", 0f, 0f, kWidth, kHeight);
            back.gameObject.AddComponent<TestGraphic>().color = new Color(0.5f, 0.5f, 0.5f, 1f);

            RectTransform rt = Child(m_Canvas.transform, "Text", 0f, 0f, 200f, 40f);
            m_Text = rt.gameObject.AddComponent<Text>();
            m_Text.font = UITestHost.MakeFont(true, 16);
            m_Text.fontSize = 32;
            m_Text.alignment = (TextAnchor)4;
            m_Text.text = "Hello";
        }

        static RectTransform Child(Transform parent, string name, float x, float y, float w, float h)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.anchoredPosition = new Vector2(x, y);
            rt.sizeDelta = new Vector2(w, h);
            return rt;
        }

        // Each pixel's brightness against the background: +1 lighter, -1
        // darker (by more than 8 of 255), 0 the background.
        int[,] Frame()
        {
            UITestHost.Step(2, 0.016f);
            m_Background = UITestHost.ReadPixel(0, 0);
            var shade = new int[kWidth, kHeight];
            for (int y = 0; y < kHeight; y++)
            {
                for (int x = 0; x < kWidth; x++)
                {
                    int d = UITestHost.ReadPixel(x, y).r - m_Background.r;
                    shade[x, y] = d > 8 ? 1 : (d < -8 ? -1 : 0);
                }
            }
            return shade;
        }

        static List<string> Outside(int[,] shade, int value, int xMin, int xMax, int yMin, int yMax)
        {
            var found = new List<string>();
            for (int y = 0; y < kHeight; y++)
                for (int x = 0; x < kWidth; x++)
                    if (shade[x, y] == value && (x < xMin || x > xMax || y < yMin || y > yMax))
                        found.Add(x + "," + y);
            return found;
        }

        static int Count(int[,] shade, int value)
        {
            int n = 0;
            foreach (int s in shade)
                n += s == value ? 1 : 0;
            return n;
        }

        [Test]
        public void GlyphPixelsStayInsideTheTextAndItsMask()
        {
            int[,] plain = Frame();
            Assert.AreEqual(new Color32(127, 127, 127, 255).r, m_Background.r, "the grey background");
            Assert.IsTrue(Count(plain, 1) > 100, "glyphs drawn: " + Count(plain, 1));
            Assert.AreEqual(0, Count(plain, -1));
            Assert.AreEqual("", string.Join(" ", Outside(plain, 1, 20, 219, 20, 59)), "outside the text");

            // A mask over the text's left half: screen x 20-119.
            RectTransform maskRect = Child(m_Canvas.transform, "Mask", -50f, 0f, 100f, 40f);
            maskRect.gameObject.AddComponent<RectMask2D>();
            m_Text.rectTransform.SetParent(maskRect, true);
            int[,] masked = Frame();
            Assert.IsTrue(Count(masked, 1) > 20, "the left glyphs stay");
            Assert.IsTrue(Count(masked, 1) < Count(plain, 1), "the right ones go");
            Assert.AreEqual("", string.Join(" ", Outside(masked, 1, 20, 119, 20, 59)), "right of the mask");
        }

        [Test]
        public void AShadowDarkensPixelsTwoRightAndTwoBelowTheGlyphs()
        {
            int[,] plain = Frame();
            var shadow = m_Text.gameObject.AddComponent<Shadow>();
            shadow.effectDistance = new Vector2(2f, -2f);
            shadow.effectColor = new Color(0f, 0f, 0f, 1f);
            int[,] shadowed = Frame();
            int dark = 0;
            for (int y = 0; y < kHeight; y++)
            {
                for (int x = 0; x < kWidth; x++)
                {
                    if (shadowed[x, y] != -1)
                        continue;
                    dark++;
                    Assert.IsTrue(x >= 2 && y + 2 < kHeight && plain[x - 2, y + 2] == 1,
                                  "a dark pixel at " + x + "," + y + " with no glyph 2 left and 2 above it");
                }
            }
            Assert.IsTrue(dark > 20, "shadow pixels: " + dark);
        }
    }
}
