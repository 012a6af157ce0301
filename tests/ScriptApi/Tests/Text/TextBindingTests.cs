using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class TextBindingTests
    {
        static TextGenerator NewGenerator()
        {
            TextGenerator generator = new TextGenerator();
            generator.Init();
            return generator;
        }

        // Upper left of a 1000 x 1000 box, y-up from its top, size 10.
        static bool Populate(TextGenerator generator, string text, Font font)
        {
            Color white = new Color(1f, 1f, 1f, 1f);
            return TextGenerator.INTERNAL_CALL_Populate_Internal_cpp(generator, text, font, ref white, 10, 1f, 1f,
                (FontStyle)0, false, false, 0, 0, 0, 0, false, (TextAnchor)0, 1000f, 1000f, 0f, 1f, false, false);
        }

        static Rect Extents(TextGenerator generator)
        {
            Rect extents;
            generator.INTERNAL_get_rectExtents(out extents);
            return extents;
        }

        [Test]
        public void AnUnpopulatedGeneratorHasNoResults()
        {
            TextGenerator generator = NewGenerator();
            Assert.AreEqual(0, generator.vertexCount);
            Assert.AreEqual(0, generator.lineCount);
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), Extents(generator));
            List<UIVertex> vertices = new List<UIVertex>();
            generator.GetVerticesInternal(vertices);
            Assert.AreEqual(0, vertices.Count);
            generator.Dispose_cpp();
        }

        [Test]
        public void PopulateFillsTheListsAndKeepsALongEnoughItemsArray()
        {
            TextGenerator generator = NewGenerator();
            Assert.IsTrue(Populate(generator, "ab", TextFixtures.NewBakedFont()));
            Assert.AreEqual(12, generator.vertexCount);
            Assert.AreEqual(1, generator.lineCount);
            Assert.AreEqual(1000f, Mathf.Round(Extents(generator).width));

            List<UIVertex> roomy = new List<UIVertex>(64);
            generator.GetVerticesInternal(roomy);
            Assert.AreEqual(12, roomy.Count);
            Assert.AreEqual(64, roomy.Capacity, "a long enough items array is kept");
            Assert.AreEqual(6f, roomy[4].position.x, "b starts where a's advance ends");
            Assert.AreEqual(new Color32(255, 255, 255, 255), roomy[4].color);

            List<UIVertex> tight = new List<UIVertex>();
            generator.GetVerticesInternal(tight);
            Assert.AreEqual(12, tight.Count);
            Assert.AreEqual(12, tight.Capacity);

            List<UICharInfo> characters = new List<UICharInfo>();
            generator.GetCharactersInternal(characters);
            Assert.AreEqual(3, characters.Count);
            Assert.AreEqual(6f, characters[1].cursorPos.x);
            Assert.AreEqual(6f, characters[1].charWidth);

            List<UILineInfo> lines = new List<UILineInfo>();
            generator.GetLinesInternal(lines);
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual(12, lines[0].height);
            generator.Dispose_cpp();
        }

        [Test]
        public void PopulateWithoutAFontKeepsTheOldResults()
        {
            TextGenerator generator = NewGenerator();
            Assert.IsTrue(Populate(generator, "abc", TextFixtures.NewBakedFont()));
            Assert.IsFalse(Populate(generator, "a", null));
            Assert.AreEqual(0, generator.vertexCount, "not valid");
            List<UIVertex> vertices = new List<UIVertex>();
            generator.GetVerticesInternal(vertices);
            Assert.AreEqual(16, vertices.Count, "the last results stay");
            generator.Dispose_cpp();
        }

        [Test]
        public void ANullListIsRefusedBeforeTheGeneratorIsExamined()
        {
            TextGenerator empty = new TextGenerator();
            empty.Dispose_cpp();
            ArgumentException refused = Assert.Throws<ArgumentException>(() => empty.GetVerticesInternal(null));
            Assert.AreEqual("The results list cannot be null", refused.Message);
            NullReferenceException missing =
                Assert.Throws<NullReferenceException>(() => empty.GetLinesInternal(new List<UILineInfo>()));
            Assert.AreEqual("GetRef", missing.Message);
            Assert.Throws<NullReferenceException>(() => Populate(empty, "a", null));
            Assert.Throws<NullReferenceException>(() => { int n = empty.vertexCount; });

            // A list of another element type is refused, never written across.
            TextGenerator generator = NewGenerator();
            Populate(generator, "ab", TextFixtures.NewBakedFont());
            List<int> wrong = new List<int>(100);
            Assert.Throws<ArgumentException>(() => generator.GetVerticesInternal(wrong));
            Assert.AreEqual(0, wrong.Count);
            generator.Dispose_cpp();
            generator.Dispose_cpp();
            Assert.Throws<NullReferenceException>(() => { int n = generator.lineCount; });
        }

        [Test]
        public void FontQueries()
        {
            Font font = TextFixtures.NewBakedFont();
            Assert.AreEqual(10, font.fontSize);
            Assert.IsFalse(font.dynamic);
            Assert.IsTrue(font.HasCharacter('a'));
            Assert.IsFalse(font.HasCharacter('\u00e9'));
            Assert.IsNull(font.material);
            Object.DestroyImmediate(font);
            Assert.Throws<NullReferenceException>(() => { int n = font.fontSize; });
        }

        static Font s_Rebuilt;
        static void OnRebuilt(Font font)
        {
            s_Rebuilt = font;
        }

        [Test]
        public void TheRebuiltNotificationReachesTheStaticHandlers()
        {
            Font font = TextFixtures.NewBakedFont();
            s_Rebuilt = null;
            Font.fontTextureRebuilt += OnRebuilt;
            TextFixtures.RaiseTextureRebuilt(font);
            Font.fontTextureRebuilt -= OnRebuilt;
            Assert.AreSame(font, s_Rebuilt);
            s_Rebuilt = null;
            TextFixtures.RaiseTextureRebuilt(font);
            Assert.IsNull(s_Rebuilt);
        }
    }
}
