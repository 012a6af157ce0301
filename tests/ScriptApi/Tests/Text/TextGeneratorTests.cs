using System;
using System.Collections.Generic;
using System.Reflection;

namespace TavixEngine.Tests
{
    public class TextGeneratorTests
    {
        static TextGenerationSettings Settings(Font font)
        {
            return new TextGenerationSettings
            {
                font = font,
                color = new Color(1f, 1f, 1f, 1f),
                lineSpacing = 1f,
                scaleFactor = 1f,
                generationExtents = new Vector2(200f, 50f),
                pivot = new Vector2(0.5f, 0.5f),
            };
        }

        static void AssertCalled(string part)
        {
            string calls = UIFakes.TakeCalls();
            Assert.IsTrue(calls.Contains(part), "expected \"" + part + "\" in " + calls);
        }

        static int Lines(string calls)
        {
            return calls.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries).Length;
        }

        [Test]
        public void AnEqualCopyOfTextAndSettingsIsServedFromTheLastLayout()
        {
            UIFakes.Reset();
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = Settings(TextFixtures.NewBakedFont());
            string text = "forty";
            Assert.IsTrue(generator.Populate(text, settings));
            IList<UIVertex> first = generator.verts;
            Assert.AreEqual(1, Lines(UIFakes.TakeCalls()));

            TextGenerationSettings copy = settings;
            copy.generateOutOfBounds = true;
            Assert.IsTrue(generator.Populate(new string(text.ToCharArray()), copy));
            Assert.AreEqual("", UIFakes.TakeCalls(), "equal copy: no layout");
            Assert.AreSame(first, generator.verts, "the list is made once");

            copy.fontSize = 1;
            generator.Populate(text, copy);
            generator.Invalidate();
            generator.Populate(text, copy);
            generator.Populate("other", copy);
            Assert.AreEqual(3, Lines(UIFakes.TakeCalls()), "changed settings, invalidated, changed text");
        }

        [Test]
        public void SettingsCompareApproximatelyWhereTheyAreFloats()
        {
            Font font = TextFixtures.NewBakedFont();
            TextGenerationSettings a = Settings(font);
            // How b differs from a, and whether they still compare equal.
            var cases = new List<KeyValuePair<Func<TextGenerationSettings, TextGenerationSettings>, bool>>
            {
                Case(s => { s.scaleFactor = 1.0000001f; return s; }, true),
                Case(s => { s.color.g = 1.0000001f; return s; }, true),
                Case(s => { s.pivot.y = 0.50000001f; return s; }, true),
                Case(s => { s.generateOutOfBounds = true; return s; }, true),
                Case(s => { s.fontSize = 1; return s; }, false),
                Case(s => { s.scaleFactor = 1.001f; return s; }, false),
                Case(s => { s.lineSpacing = 2f; return s; }, false),
                Case(s => { s.resizeTextMaxSize = 1; return s; }, false),
                Case(s => { s.richText = true; return s; }, false),
                Case(s => { s.updateBounds = true; return s; }, false),
                Case(s => { s.horizontalOverflow = 1; return s; }, false),
                Case(s => { s.generationExtents.x = 201f; return s; }, false),
                Case(s => { s.font = null; return s; }, false),
            };
            for (int i = 0; i < cases.Count; i++)
                Assert.AreEqual(cases[i].Value, a.Equals(cases[i].Key(a)), "case " + i);

            TextGenerationSettings size14 = a, size15 = a;
            size14.fontSize = 14;
            size15.fontSize = 15;
            Assert.IsFalse(size14.Equals(size15));
        }

        static KeyValuePair<Func<TextGenerationSettings, TextGenerationSettings>, bool> Case(
            Func<TextGenerationSettings, TextGenerationSettings> change, bool equal)
        {
            return new KeyValuePair<Func<TextGenerationSettings, TextGenerationSettings>, bool>(change, equal);
        }

        [Test]
        public void AFontThatCannotResizeLaysOutAtItsOwnSizeWithAWarning()
        {
            UIFakes.Reset();
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = Settings(null);
            settings.fontSize = 14;
            List<LoggedEntry> entries = TestLog.During(delegate { generator.Populate("abc", settings); });
            Assert.AreEqual(1, entries.Count);
            Assert.AreEqual((int)LogType.Warning, entries[0].type);
            AssertCalled("size 0, style 0, best fit 0");

            settings.resizeTextForBestFit = true;
            settings.font = TextFixtures.NewBakedFont();
            entries = TestLog.During(delegate { generator.Populate("abc", settings); });
            Assert.AreEqual(2, entries.Count, "size and best fit");
            AssertCalled("size 0, style 0, best fit 0");
        }

        [Test]
        public void PreferredSizesLetTheTextOverflowAndMeasureIt()
        {
            UIFakes.Reset();
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = Settings(TextFixtures.NewBakedFont());
            Assert.AreEqual(30f, generator.GetPreferredWidth("abcde", settings), "five glyphs advancing 6");
            AssertCalled("overflow 1/1, bounds 1");
            generator.GetPreferredHeight("abcde", settings);
            AssertCalled("overflow 1/0, bounds 1");
            Assert.AreEqual(0, settings.horizontalOverflow, "the caller's settings are left alone");
        }

        [Test]
        public void VisibleCharactersCountTheQuadsBeforeTheEndQuad()
        {
            UIFakes.Reset();
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = Settings(TextFixtures.NewBakedFont());
            // text, vertex count, visible characters
            object[][] cases =
            {
                new object[] { "12345678", 43, 8 },
                new object[] { "12345678", 7, 0 },
                new object[] { "0123456789", 23, 4 },
                new object[] { "0123456789", 3, 0 },
                new object[] { "ab", 400, 2 },
                new object[] { "", 40, 0 },
            };
            foreach (object[] c in cases)
            {
                generator.Populate((string)c[0], settings);
                UIFakes.SetVertexCount((int)c[1]);
                Assert.AreEqual((int)c[2], generator.characterCountVisible, c[0] + " with " + c[1] + " vertices");
                UIFakes.SetVertexCount(-1);
            }
            Assert.AreEqual(0, new TextGenerator().characterCountVisible, "nothing laid out");
        }

        [Test]
        public void TheListsAreMadeOnceWithRoomForTheCapacity()
        {
            string[] fields = { "m_Verts", "m_Characters", "m_Lines" };
            int[] expected = { 204, 51, 20 };
            TextGenerator generator = new TextGenerator();
            for (int i = 0; i < fields.Length; i++)
            {
                object list = typeof(TextGenerator).GetField(fields[i], BindingFlags.NonPublic | BindingFlags.Instance)
                    .GetValue(generator);
                Assert.AreEqual(expected[i], (int)list.GetType().GetProperty("Capacity").GetValue(list, null), fields[i]);
            }
            Assert.AreEqual(44, ((List<UIVertex>)typeof(TextGenerator)
                .GetField("m_Verts", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(new TextGenerator(10))).Capacity);
        }

        [Test]
        public void ADisposalOffTheMainThreadLeavesTheFreeingToIt()
        {
            // Generators earlier tests dropped are finalized now, not by a
            // collection in the middle of the count below.
            GC.Collect();
            GC.WaitForPendingFinalizers();
            TextFixtures.ReleaseFinalizedGenerators();
            TextGenerator generator = new TextGenerator();
            generator.Populate("abc", Settings(TextFixtures.NewBakedFont()));
            System.Threading.Thread finaliser = new System.Threading.Thread(() => ((IDisposable)generator).Dispose());
            finaliser.Start();
            finaliser.Join();
            Assert.AreEqual(IntPtr.Zero, generator.m_Ptr, "the generator lets go at once");
            Assert.AreEqual(1, TextFixtures.ReleaseFinalizedGenerators(), "and the main thread frees it");
            Assert.AreEqual(0, TextFixtures.ReleaseFinalizedGenerators());
            ((IDisposable)generator).Dispose();
            GC.SuppressFinalize(generator);

            TextGenerator onMain = new TextGenerator();
            ((IDisposable)onMain).Dispose();
            Assert.AreEqual(0, TextFixtures.ReleaseFinalizedGenerators(), "on the main thread it is freed at once");
        }

        static readonly List<string> s_Order = new List<string>();
        static void StaticHandler(Font font) { s_Order.Add("static " + (font != null ? "font" : "null")); }
        static void FontCallback() { s_Order.Add("callback"); }

        [Test]
        public void TheSharedHandlersRunBeforeTheFontsOwnCallback()
        {
            Font font = TextFixtures.NewBakedFont();
            FieldInfo callback = typeof(Font).GetField("m_TextureRebuildCallback", BindingFlags.NonPublic | BindingFlags.Instance);
            s_Order.Clear();
            TextFixtures.RaiseTextureRebuilt(font);
            Assert.AreEqual(0, s_Order.Count, "neither set");

            callback.SetValue(font, new Font.TextureRebuildCallback(FontCallback));
            Font.fontTextureRebuilt += StaticHandler;
            try
            {
                TextFixtures.RaiseTextureRebuilt(font);
            }
            finally
            {
                Font.fontTextureRebuilt -= StaticHandler;
            }
            Assert.AreEqual("static font, callback", string.Join(", ", s_Order.ToArray()));
        }
    }
}
