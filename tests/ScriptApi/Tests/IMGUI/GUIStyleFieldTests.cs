using System;

namespace TavixEngine.Tests
{
    // GUIStyle script fields through the writer, the reads and the remap,
    // with the GUI module reporting its style class.
    public class GUIStyleFieldTests : IDisposable
    {
        public GUIStyleFieldTests()
        {
            GUIHost.Begin();
        }

        public void Dispose()
        {
            GUIHost.End();
        }

        static GUIStyle Sample(string name, Texture2D background)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            style.fixedWidth = 12.5f;
            style.padding.left = 4;
            style.alignment = TextAnchor.MiddleCenter;
            GUIStyleFixtures.SetBackground(style.hover, background);
            return style;
        }

        [Test]
        public void StylesRoundTripAndAreRebuiltAfterTheRead()
        {
            Texture2D background = (Texture2D)DrawingFakes.NewTexture("hover");
            StyleFieldHolder written = new StyleFieldHolder();
            written.style = Sample("one", background);
            written.styles = new[] { Sample("two", background), null };
            written.after = 9;
            byte[] bytes = ScriptFieldTransferProbe.Written(written);

            foreach (bool versioned in new[] { false, true })
            {
                StyleFieldHolder read = new StyleFieldHolder();
                GUIStyle kept = new GUIStyle();
                read.style = kept;
                if (versioned)
                    Assert.AreEqual(1, ScriptFieldLayoutProbe.ReadWithLayoutOf(read, written, bytes, false, false));
                else
                    Assert.AreEqual(bytes.Length, ScriptFieldTransferProbe.Read(read, bytes));
                Assert.AreSame(kept, read.style, "a style keeps its identity");
                Assert.AreEqual("one", read.style.name);
                Assert.AreEqual(12.5f, read.style.fixedWidth);
                Assert.AreEqual(4, read.style.padding.left);
                Assert.AreEqual(TextAnchor.MiddleCenter, read.style.alignment);
                Assert.AreEqual(background, read.style.hover.background);
                Assert.AreEqual(2, read.styles.Length);
                Assert.AreEqual("two", read.styles[0].name);
                Assert.IsNotNull(read.styles[1], "a null element reads as a default style");
                Assert.AreEqual("", read.styles[1].name);
                Assert.AreEqual(9, read.after);
            }
        }

        [Test]
        public void TheRemapVisitsAStylesTextureAndFontReferences()
        {
            Texture2D background = (Texture2D)DrawingFakes.NewTexture("hover");
            Texture2D other = (Texture2D)DrawingFakes.NewTexture("other");
            StyleFieldHolder holder = new StyleFieldHolder();
            holder.style = Sample("one", background);
            int[] seen = new int[256];
            int calls = ScriptFieldTransferProbe.Remap(holder, new[] { background.GetInstanceID(), other.GetInstanceID() },
                                                       seen, true);
            // Eight backgrounds and the font of the style.
            Assert.AreEqual(9, calls);
            Assert.AreEqual(other, holder.style.hover.background);
            Assert.IsNotNull(holder.styles, "a null array field holds an empty one after a write-back");
        }
    }
}
