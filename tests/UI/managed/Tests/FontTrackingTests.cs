using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class FontTrackingTests
    {
        Canvas m_Canvas;

        public FontTrackingTests()
        {
            FontProbes.Reset();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
        }

        Text MakeText(Font font)
        {
            var go = new GameObject("Text");
            go.AddComponent<RectTransform>().SetParent(m_Canvas.transform, false);
            Text text = go.AddComponent<CountingText>();
            text.font = font;
            return text;
        }

        static FontData Loaded(int size, int min, int max)
        {
            FontData data = FontData.defaultFontData;
            data.fontSize = size;
            data.minSize = min;
            data.maxSize = max;
            ((ISerializationCallbackReceiver)data).OnAfterDeserialize();
            return data;
        }

        [Test]
        public void LoadedSizesAreBroughtIntoRange()
        {
            var cases = new[]
            {
                new[] { 500, -3, 10, 300, 0, 300 },
                new[] { 14, 5, 10, 14, 5, 14 },
                new[] { 20, 25, 15, 20, 20, 20 },
                new[] { -4, 3, 2, 0, 0, 2 },
            };
            foreach (int[] c in cases)
            {
                FontData data = Loaded(c[0], c[1], c[2]);
                string note = string.Format("({0}, {1}, {2})", c[0], c[1], c[2]);
                Assert.AreEqual(c[3], data.fontSize, note);
                Assert.AreEqual(c[4], data.minSize, note);
                Assert.AreEqual(c[5], data.maxSize, note);
            }
        }

        [Test]
        public void DefaultsAndThePlainRecord()
        {
            FontData d = FontData.defaultFontData;
            Assert.AreEqual("14 10 40 True 1 0 0 0 False False",
                            string.Join(" ", d.fontSize, d.minSize, d.maxSize, d.richText, d.lineSpacing,
                                        (int)d.alignment, (int)d.horizontalOverflow, (int)d.verticalOverflow,
                                        d.bestFit, d.alignByGeometry));
            Assert.IsFalse(ReferenceEquals(d, FontData.defaultFontData), "a new record each time");
            var plain = new FontData();
            Assert.AreEqual("0 0 0 False 0", string.Join(" ", plain.fontSize, plain.minSize, plain.maxSize,
                                                        plain.richText, plain.lineSpacing));
        }

        [Test]
        public void TheListenerExistsExactlyWhileAFontIsTracked()
        {
            Font a = UITestHost.MakeFont(true, 16);
            Font b = UITestHost.MakeFont(false, 32);
            Text first = MakeText(a);
            FontUpdateTracker.TrackText(first);
            Assert.AreEqual(1, FontProbes.Tracked()[a].Count, "tracked twice (on enable and again): one entry");
            Assert.AreEqual(1, FontProbes.RebuiltListeners().GetInvocationList().Length);

            Text second = MakeText(b);
            Assert.AreEqual(2, FontProbes.Tracked().Count);
            Assert.AreEqual(1, FontProbes.RebuiltListeners().GetInvocationList().Length, "one listener for all fonts");

            first.enabled = false;
            Assert.IsFalse(FontProbes.Tracked().ContainsKey(a));
            Assert.IsNotNull(FontProbes.RebuiltListeners());
            second.enabled = false;
            Assert.AreEqual(0, FontProbes.Tracked().Count);
            Assert.IsNull(FontProbes.RebuiltListeners(), "no listener without a tracked font");

            second.enabled = true;
            Assert.AreEqual(1, FontProbes.RebuiltListeners().GetInvocationList().Length, "attached again");
        }

        [Test]
        public void ChangingTheFontMovesTheTracking()
        {
            Font a = UITestHost.MakeFont(true, 16);
            Font b = UITestHost.MakeFont(true, 20);
            Text text = MakeText(a);
            text.font = b;
            Assert.IsFalse(FontProbes.Tracked().ContainsKey(a));
            Assert.AreSame(text, FontProbes.Tracked()[b][0]);
            text.font = null;
            Assert.AreEqual(0, FontProbes.Tracked().Count);
            Assert.IsNull(FontProbes.RebuiltListeners());
        }

        [Test]
        public void TextsLeaveTheTrackingAfterTheirFontWasDestroyed()
        {
            Font a = UITestHost.MakeFont(true, 16);
            Text text = MakeText(a);
            Assert.AreEqual(1, FontProbes.Tracked().Count);
            Object.DestroyImmediate(a);
            text.enabled = false;
            Assert.AreEqual(0, FontProbes.Tracked().Count, "the list of a destroyed font let its text go");
            Assert.IsNull(FontProbes.RebuiltListeners());
        }

        // A destroyed text leaves the list from inside the walk; the text
        // that moves into its place must still be reached.
        [Test]
        public void ARebuildReachesEveryLiveTextWhileDestroyedOnesLeave()
        {
            Font font = UITestHost.MakeFont(true, 16);
            var texts = new List<CountingText>();
            for (int i = 0; i < 4; i++)
                texts.Add((CountingText)MakeText(font));
            UITestHost.Step(1, 0.016f);
            // Destroyed without leaving the list, as a text does whose font
            // went first: its OnDisable found no font to untrack from.
            Object.DestroyImmediate(texts[0]);
            FontProbes.Tracked()[font].Insert(0, texts[0]);
            Assert.AreEqual(4, FontProbes.Tracked()[font].Count);

            foreach (CountingText t in texts)
                t.geometryUpdates = 0;
            FontProbes.RaiseRebuilt(font);
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(3, FontProbes.Tracked()[font].Count, "the destroyed text untracked itself");
            for (int i = 1; i < 4; i++)
                Assert.AreEqual(1, texts[i].geometryUpdates, "text " + i);
        }
    }
}
