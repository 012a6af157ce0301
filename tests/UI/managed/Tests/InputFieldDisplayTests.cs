using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // What the field shows: its window of the text, the caret and the
    // selection highlight (this player's platform, the field drawing its
    // caret because the keyboard's own text line is hidden).
    public class InputFieldDisplayTests
    {
        readonly InputFieldFixture m_Fixture = new InputFieldFixture();

        static void Frame() { InputFieldFixture.Frame(); }

        static List<Vector3> CaretVertices(ProbeField field)
        {
            Assert.IsNotNull(field.caretMesh, "the caret's mesh");
            return new List<Vector3>(field.caretMesh.vertices);
        }

        [Test]
        public void APasswordShowsItsMaskAndTheCaretStillIndexesTheText()
        {
            ProbeField field = m_Fixture.Make();
            field.contentType = InputField.ContentType.Password;
            field.text = "abc";
            Assert.AreEqual("***", field.textComponent.text);
            field.asteriskChar = '#';
            Assert.AreEqual("###", field.textComponent.text);
            Assert.AreEqual("abc", field.text);
        }

        [Test]
        public void ASingleLineWindowScrollsOnlyWhenTheCaretLeavesIt()
        {
            ProbeField field = m_Fixture.Make(45f);
            field.text = "0123456789";
            field.caretPosition = 10;
            field.Label();
            Assert.AreEqual("0-4", field.window, "the caret at the end of a window starting at 0");
            InputFieldFixture.Focus(field);
            Assert.AreEqual("6-10", field.window, "then the caret past the end: right-aligned to it");
            Assert.AreEqual("6789", field.textComponent.text);
            field.caretPosition = 7;
            field.Label();
            Assert.AreEqual("6-10", field.window);
            field.caretPosition = 2;
            field.Label();
            Assert.AreEqual("2-6", field.window);
            Assert.AreEqual("2345", field.textComponent.text);
        }

        // The keyboard changes the text every frame; the text graphic shows
        // the window's own units whether the change fell inside it or not.
        [Test]
        public void KeyboardEditsOutsideTheWindowLeaveItsTextAndEditsInsideShow()
        {
            ProbeField field = m_Fixture.Make(45f);
            InputFieldFixture.Focus(field);
            UITestHost.Keyboard("0123456789", false, false);
            InputFieldFixture.Frame();
            Assert.AreEqual("6-10", field.window);
            Assert.AreEqual("6789", field.textComponent.text);
            UITestHost.Keyboard("0x23456789", false, false);
            InputFieldFixture.Frame();
            Assert.AreEqual("6-10", field.window);
            Assert.AreEqual("6789", field.textComponent.text);
            UITestHost.Keyboard("012345678y", false, false);
            InputFieldFixture.Frame();
            Assert.AreEqual("6-10", field.window);
            Assert.AreEqual("678y", field.textComponent.text);
            UITestHost.Keyboard("01234567", false, false);
            InputFieldFixture.Frame();
            Assert.AreEqual("4-8", field.window, "shorter: the window follows the caret back");
            Assert.AreEqual("4567", field.textComponent.text);
        }

        [Test]
        public void AMultiLineWindowShowsTheWholeLinesUpToTheCaretsLine()
        {
            ProbeField field = m_Fixture.Make(45f, 50f);
            field.lineType = InputField.LineType.MultiLineNewline;
            field.text = "a\nb\nc\nd\ne";
            InputFieldFixture.Focus(field);
            Assert.AreEqual(9, field.caretPosition);
            Assert.AreEqual("d\ne", field.textComponent.text, "lines 3 and 4 of 20 in 50");
            field.caretPosition = 0;
            field.Label();
            Assert.AreEqual("a\nb\n", field.textComponent.text, "back at the top: downward from line 0");
        }

        [Test]
        public void TheCaretIsCaretWidthWideAndALineHigh()
        {
            ProbeField field = m_Fixture.Make(45f);
            field.shouldHideMobileInput = true;
            field.caretWidth = 3;
            field.caretBlinkRate = 0f;
            field.text = "ab";
            InputFieldFixture.Focus(field);
            field.caretPosition = 1;
            field.Label();
            Frame();
            List<Vector3> quad = CaretVertices(field);
            Assert.AreEqual(4, quad.Count);
            Assert.AreEqual(3f, quad[1].x - quad[0].x, "width");
            Assert.AreEqual(InputFieldFixture.kLineHeight, quad[2].y - quad[1].y, "height");
            field.caretPosition = 0;
            field.Label();
            Frame();
            Assert.AreEqual(InputFieldFixture.kAdvance, quad[0].x - CaretVertices(field)[0].x, "one advance further");
        }

        [Test]
        public void TheCaretObjectLiesUnderTheTextOutOfAnyLayout()
        {
            ProbeField field = m_Fixture.Make(45f);
            field.shouldHideMobileInput = true;
            field.text = "ab";
            InputFieldFixture.Focus(field);
            Frame();
            Assert.AreEqual(2, field.transform.childCount);
            Transform caret = field.transform.GetChild(0);
            Assert.AreEqual("Field Caret", caret.name);
            Assert.AreEqual(field.textComponent.rectTransform.sizeDelta, ((RectTransform)caret).sizeDelta);
            LayoutElement element = caret.GetComponent<LayoutElement>();
            Assert.IsNotNull(element);
            Assert.IsTrue(element.ignoreLayout);
        }

        [Test]
        public void ASelectionOverTwoLinesDrawsTwoQuadsAndNoCaret()
        {
            ProbeField field = m_Fixture.Make(45f, 60f);
            field.shouldHideMobileInput = true;
            field.lineType = InputField.LineType.MultiLineNewline;
            field.text = "abc\ndef";
            InputFieldFixture.Focus(field);
            field.selectionAnchorPosition = 1;
            field.selectionFocusPosition = 6;
            field.Label();
            Frame();
            List<Vector3> quads = CaretVertices(field);
            Assert.AreEqual(8, quads.Count);
            float firstRight = quads[1].x, secondLeft = quads[4].x, secondRight = quads[5].x;
            Assert.AreEqual(2f * InputFieldFixture.kAdvance, firstRight - quads[0].x, "b and c");
            Assert.AreEqual(2f * InputFieldFixture.kAdvance, secondRight - secondLeft, "d and e");
            Assert.AreEqual(InputFieldFixture.kLineHeight, quads[0].y - quads[4].y, "one line lower");
        }

        [Test]
        public void NoCaretIsDrawnWhereTheKeyboardShowsItsOwnText()
        {
            ProbeField field = m_Fixture.Make();
            field.text = "ab";
            InputFieldFixture.Focus(field);
            Frame();
            Assert.IsNull(field.caretMesh);
            Assert.AreEqual(1, field.transform.childCount, "no caret object");
        }

        [Test]
        public void ThePlaceholderShowsOnlyWhileEmptyAndUnfocused()
        {
            ProbeField field = m_Fixture.Make();
            var go = new GameObject("Placeholder");
            go.AddComponent<RectTransform>().SetParent(field.transform, false);
            TestGraphic placeholder = go.AddComponent<TestGraphic>();
            field.placeholder = placeholder;
            field.Label();
            Assert.IsTrue(placeholder.enabled, "empty");
            InputFieldFixture.Focus(field);
            Assert.IsFalse(placeholder.enabled, "focused, still empty");
            UITestHost.Keyboard("a", true, false);
            Frame();
            Assert.IsFalse(placeholder.enabled, "unfocused with a text");
            field.text = "";
            Assert.IsTrue(placeholder.enabled);
        }

        // The highlight lies over the field's background, under the text.
        [Test]
        public void ASelectionIsDrawnInTheSelectionColourBetweenTheGlyphs()
        {
            ProbeField field = m_Fixture.Make(45f);
            field.gameObject.AddComponent<TestGraphic>().color = Color.white;
            field.shouldHideMobileInput = true;
            field.text = "abc";
            InputFieldFixture.Focus(field);
            field.selectionAnchorPosition = 0;
            field.selectionFocusPosition = 3;
            field.Label();
            Frame();
            Frame();
            Assert.AreEqual(4, CaretVertices(field).Count, "the highlight only, no caret");
            // Text from x = 77.5 (the field centred on the 200-wide screen),
            // each glyph's ink 6 of its 10; lines from y = 60 down.
            Color32 between = UITestHost.ReadPixel(85, 50);
            Assert.IsTrue(System.Math.Abs(between.r - 189) <= 2 && System.Math.Abs(between.g - 218) <= 2 &&
                          between.b >= 253, "selection over white: " + between);
            Color32 outside = UITestHost.ReadPixel(120, 50);
            Assert.AreEqual(new Color32(255, 255, 255, 255), outside, "past the selection");
        }
    }
}
