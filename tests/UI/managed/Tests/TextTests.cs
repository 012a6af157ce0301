using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class TextTests
    {
        Canvas m_Canvas;

        // An overlay canvas on the host's 640 x 480 screen; no tracked texts.
        public TextTests()
        {
            FontProbes.Reset();
            Canvas.ForceUpdateCanvases();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);
        }

        CountingText MakeText(Font font, float width, float height, string content)
        {
            var go = new GameObject("Text");
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(m_Canvas.transform, false);
            rt.sizeDelta = new Vector2(width, height);
            var text = go.AddComponent<CountingText>();
            text.font = font;
            text.text = content;
            return text;
        }

        static List<Vector3> Positions(CountingText text)
        {
            var positions = new List<Vector3>();
            using (var vh = new VertexHelper())
            {
                text.Populate(vh);
                var v = new UIVertex();
                for (int i = 0; i < vh.currentVertCount; i++)
                {
                    vh.PopulateUIVertex(ref v, i);
                    positions.Add(v.position);
                }
            }
            return positions;
        }

        static Rect Bounds(List<Vector3> positions, int from, int to)
        {
            Vector3 min = positions[from], max = positions[from];
            for (int i = from; i < to; i++)
            {
                min = Vector3.Min(min, positions[i]);
                max = Vector3.Max(max, positions[i]);
            }
            return new Rect(min.x, min.y, max.x - min.x, max.y - min.y);
        }

        [Test]
        public void PixelsPerUnitFollowsTheFontKindAndTheCanvas()
        {
            CountingText fixedText = MakeText(UITestHost.MakeFont(false, 32), 200f, 40f, "AB");
            fixedText.fontSize = 16;
            Assert.AreEqual(2f, fixedText.pixelsPerUnit, "fixed font 32 drawn at 16");
            List<Vector3> halved = Positions(fixedText);
            Assert.AreEqual(8, halved.Count, "two quads");
            Rect glyph = Bounds(halved, 0, 4);
            Assert.AreEqual(3f, glyph.width, "a 6-pixel glyph is 3 units wide");
            Assert.AreEqual(5f, glyph.height, "a 10-pixel glyph is 5 units high");
            Assert.AreEqual(3f, Bounds(halved, 4, 8).x - glyph.x, "advancing 6 pixels is 3 units");

            fixedText.fontSize = 0;
            Assert.AreEqual(1f, fixedText.pixelsPerUnit, "a data size of 0");

            m_Canvas.scaleFactor = 1.5f;
            CountingText dynamicText = MakeText(UITestHost.MakeFont(true, 16), 200f, 40f, "AB");
            Assert.AreEqual(1.5f, dynamicText.pixelsPerUnit, "dynamic: the canvas scale factor");

            var loose = new GameObject("Loose").AddComponent<RectTransform>();
            var noCanvas = loose.gameObject.AddComponent<CountingText>();
            noCanvas.font = dynamicText.font;
            Assert.AreEqual(1f, noCanvas.pixelsPerUnit, "no canvas");
        }

        [Test]
        public void SettersAskForWhatTheChangeNeeds()
        {
            CountingText text = MakeText(UITestHost.MakeFont(true, 16), 100f, 20f, "");
            UITestHost.Step(1, 0.016f);
            var requests = new RequestCounter(text);

            text.text = null;
            Assert.AreEqual("layout 0 vertices 0 material 0", requests.ToString(), "null while empty");
            text.text = "ab";
            requests.Clear();
            text.text = null;
            Assert.AreEqual("", text.text);
            Assert.AreEqual("layout 0 vertices 1 material 0", requests.ToString(), "null while \"ab\"");

            var changes = new Dictionary<string, System.Action>
            {
                { "alignByGeometry", () => text.alignByGeometry = true },
                { "fontSize", () => text.fontSize = 20 },
                { "text", () => text.text = "cd" },
                { "alignment", () => text.alignment = (TextAnchor)4 },
                { "lineSpacing", () => text.lineSpacing = 1.5f },
                { "horizontalOverflow", () => text.horizontalOverflow = HorizontalWrapMode.Overflow },
            };
            var expected = new Dictionary<string, string>
            {
                { "alignByGeometry", "layout 0 vertices 1 material 0" },
                { "fontSize", "layout 1 vertices 1 material 0" },
                { "text", "layout 1 vertices 1 material 0" },
                { "alignment", "layout 1 vertices 1 material 0" },
                { "lineSpacing", "layout 1 vertices 1 material 0" },
                { "horizontalOverflow", "layout 1 vertices 1 material 0" },
            };
            foreach (var change in changes)
            {
                requests.Clear();
                change.Value();
                Assert.AreEqual(expected[change.Key], requests.ToString(), change.Key);
                requests.Clear();
                change.Value();
                Assert.AreEqual("layout 0 vertices 0 material 0", requests.ToString(), change.Key + " again");
            }

            requests.Clear();
            text.font = UITestHost.MakeFont(true, 20);
            Assert.AreEqual("layout 1 vertices 1 material 1", requests.ToString(), "font");
        }

        [Test]
        public void TheAnchorPivotOfEveryAlignment()
        {
            var expected = new[] { "0,1", "0.5,1", "1,1", "0,0.5", "0.5,0.5", "1,0.5", "0,0", "0.5,0", "1,0",
                                   "0,0", "0,0" };
            var anchors = new[] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1 };
            for (int i = 0; i < anchors.Length; i++)
            {
                Vector2 p = Text.GetTextAnchorPivot((TextAnchor)anchors[i]);
                Assert.AreEqual(expected[i], p.x + "," + p.y, "anchor " + anchors[i]);
            }
        }

        // (-50, -10, 100, 20) with its middle at a non-pixel position: the
        // whole block moves by the one offset that puts the reference point
        // (the rectangle's centre, (0, 0) locally) on a pixel.
        [Test]
        public void APixelPerfectCanvasMovesTheWholeBlockByOneOffset()
        {
            CountingText text = MakeText(UITestHost.MakeFont(true, 16), 100f, 20f, "Hello there");
            text.alignment = (TextAnchor)4;
            text.rectTransform.anchoredPosition = new Vector2(0.3f, 0.4f);
            Assert.AreEqual(new Rect(-50f, -10f, 100f, 20f), text.rectTransform.rect);
            List<Vector3> plain = Positions(text);

            UITestHost.SetCanvasPixelPerfect(m_Canvas, true);
            Vector2 offset = text.PixelAdjustPoint(Vector2.zero);
            Assert.IsTrue(offset.sqrMagnitude > 0.01f, "the centre is off the pixel grid: " + offset);
            List<Vector3> snapped = Positions(text);
            Assert.AreEqual(plain.Count, snapped.Count);
            Assert.IsTrue(plain.Count >= 40, "ten glyph quads at least");
            for (int i = 0; i < plain.Count; i++)
            {
                Vector3 moved = snapped[i] - plain[i];
                Assert.IsTrue(Mathf.Abs(moved.x - offset.x) < 1e-4f && Mathf.Abs(moved.y - offset.y) < 1e-4f,
                              "vertex " + i + " moved by " + moved + ", not " + offset);
            }
        }

        [Test]
        public void TheGeneratorsClosingQuadIsNeverDrawn()
        {
            CountingText text = MakeText(UITestHost.MakeFont(true, 16), 100f, 20f, "");
            List<Vector3> positions = Positions(text);
            Assert.AreEqual(4, text.cachedTextGenerator.verts.Count, "the generator's end quad only");
            Assert.AreEqual(0, positions.Count);

            text.text = "A";
            Assert.AreEqual(4, Positions(text).Count);
        }

        [Test]
        public void AFontRebuildInsideTheGraphicPassRebuildsAtOnce()
        {
            CountingText text = MakeText(UITestHost.MakeFont(true, 16), 100f, 20f, "abc");
            UITestHost.Step(1, 0.016f);
            text.geometryUpdates = 0;

            var record = new List<string>();
            var trigger = new RecordingElement("trigger", m_Canvas.transform, record);
            int updatesInPass = -1;
            trigger.onRebuild = phase =>
            {
                if (phase != CanvasUpdate.PreRender)
                    return;
                FontProbes.RaiseRebuilt(text.font);
                updatesInPass = text.geometryUpdates;
            };
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(trigger);
            List<LoggedEntry> logged = TestLog.During(() => UITestHost.Step(1, 0.016f));
            Assert.AreEqual(0, logged.Count, "no refused request");
            Assert.AreEqual(1, updatesInPass, "rebuilt inside the pass");
            Assert.AreEqual(1, text.geometryUpdates, "and not again");

            var requests = new RequestCounter(text);
            FontProbes.RaiseRebuilt(text.font);
            Assert.AreEqual("layout 1 vertices 1 material 1", requests.ToString(), "outside the pass: all dirty");
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(2, text.geometryUpdates);
        }

        // Large glyphs overflow the atlas while the text populates: the
        // rebuild it raises must not start a second population of the text.
        [Test]
        public void AnAtlasRebuiltByTheTextsOwnPopulationDoesNotReenter()
        {
            Font font = UITestHost.MakeFont(true, 16);
            int rebuilds = 0;
            System.Action<Font> counter = f => rebuilds++;
            Font.fontTextureRebuilt += counter;
            try
            {
                CountingText text = MakeText(font, 600f, 300f, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
                text.fontSize = 150;
                text.horizontalOverflow = HorizontalWrapMode.Overflow;
                rebuilds = 0;
                List<LoggedEntry> logged = TestLog.During(() => UITestHost.Step(1, 0.016f));
                Assert.IsTrue(rebuilds > 0, "the atlas was rebuilt during the population");
                Assert.AreEqual(1, text.geometryUpdates, "one population");
                // (The host's one-time note on jobs run inline may come with
                // the first frame that batches.)
                Assert.AreEqual(0, logged.FindAll(e => !e.message.StartsWith("Jobs were scheduled")).Count,
                                "nothing logged");
                Assert.IsTrue(UITestHost.RendererVertexCount(text.canvasRenderer) > 0);
            }
            finally
            {
                Font.fontTextureRebuilt -= counter;
            }
        }

        [Test]
        public void PreferredWidthIgnoresTheBoxAndPreferredHeightWrapsToIt()
        {
            CountingText text = MakeText(UITestHost.MakeFont(true, 16), 300f, 40f, "one two three four five six");
            float width = text.preferredWidth;
            float height = text.preferredHeight;
            Assert.IsTrue(width > 100f && width < 300f, "one line: " + width);

            text.rectTransform.sizeDelta = new Vector2(80f, 40f);
            Assert.AreEqual(width, text.preferredWidth, "the unwrapped width");
            Assert.IsTrue(text.preferredHeight > 2f * height, height + " -> " + text.preferredHeight);
            Assert.AreEqual("0 0 -1 -1 0", string.Join(" ", text.minWidth, text.minHeight, text.flexibleWidth,
                                                       text.flexibleHeight, text.layoutPriority));
        }

        [Test]
        public void WithoutAFontTheMeshStays()
        {
            CountingText text = MakeText(UITestHost.MakeFont(true, 16), 100f, 20f, "abc");
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(12, UITestHost.RendererVertexCount(text.canvasRenderer));
            text.font = null;
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(12, UITestHost.RendererVertexCount(text.canvasRenderer), "the previous mesh");
        }
    }
}
