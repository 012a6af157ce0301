using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The key path of platforms without an on-screen keyboard (platform 2,
    // Control as the command key).
    public class InputFieldKeyTests
    {
        const int kShift = 1, kControl = 2;
        const int kBackspace = 8, kReturn = 13, kEscape = 27, kA = 97, kC = 99, kV = 118, kX = 120;
        const int kUp = 273, kDown = 274, kRight = 275, kLeft = 276, kHome = 278;

        readonly InputFieldFixture m_Fixture = new InputFieldFixture();
        readonly ProbeField m_Field;

        public InputFieldKeyTests()
        {
            UITestHost.SetPlatform(2);
            m_Field = m_Fixture.Make(400f, 60f);
        }

        void Focus(string text)
        {
            m_Field.text = text;
            InputFieldFixture.Focus(m_Field);
            m_Field.Take();
        }

        static void Key(int code, char character = '\0', int modifiers = 0)
        {
            UITestHost.KeyEvent(code, character, modifiers);
            InputFieldFixture.Frame();
        }

        string Selection()
        {
            return m_Field.selectionAnchorPosition + "," + m_Field.selectionFocusPosition;
        }

        [Test]
        public void FocusSelectsAllAndCommandKeysSelectCopyCutAndPaste()
        {
            Focus("abc");
            Assert.AreEqual("3,0", Selection(), "focus selects all");
            m_Field.caretPosition = 1;
            Key(kA, 'a', kControl);
            Assert.AreEqual("3,0", Selection());

            m_Field.selectionAnchorPosition = 1;
            m_Field.selectionFocusPosition = 3;
            Key(kC, 'c', kControl);
            Assert.AreEqual("bc", GUIUtility.systemCopyBuffer);
            Key(kX, 'x', kControl);
            Assert.AreEqual("a", m_Field.text);
            Assert.AreEqual("changed a", m_Field.Take());
            Key(kV, 'v', kControl);
            Key(kV, 'v', kControl);
            Assert.AreEqual("abcbc", m_Field.text);

            Key(kA, 'A', kControl | kShift);
            Assert.AreEqual("abcbcA", m_Field.text, "Control+Shift+A types its character");

            m_Field.inputType = InputField.InputType.Password;
            m_Field.selectionAnchorPosition = 0;
            Key(kC, 'c', kControl);
            Assert.AreEqual("", GUIUtility.systemCopyBuffer, "a secret never reaches the clipboard");
        }

        [Test]
        public void ArrowsHomeAndWordsMoveTheCaretAndTheSelection()
        {
            Focus("ab cd");
            m_Field.caretPosition = 2;
            Key(kHome, '\0', kShift);
            Assert.AreEqual("2,0", Selection(), "Shift+Home selects to the start");

            m_Field.selectionAnchorPosition = 3;
            m_Field.selectionFocusPosition = 1;
            Key(kRight);
            Assert.AreEqual("3,3", Selection(), "Right collapses a selection to its end");
            m_Field.selectionAnchorPosition = 1;
            Key(kLeft);
            Assert.AreEqual("1,1", Selection(), "Left collapses a selection to its start");

            Key(kLeft, '\0', kControl);
            Assert.AreEqual("0,0", Selection(), "word start from 1");
            Key(kRight, '\0', kControl);
            Assert.AreEqual("3,3", Selection(), "next word from 0");
            Key(kRight, '\0', kShift);
            Assert.AreEqual("3,4", Selection());
            Key(kUp);
            Assert.AreEqual("0,0", Selection(), "a single line's Up goes to the start");
            Key(kDown);
            Assert.AreEqual("5,5", Selection());
        }

        [Test]
        public void UpOnTheFirstLineAndDownOnTheLastGoToTheEnds()
        {
            m_Field.lineType = InputField.LineType.MultiLineNewline;
            Focus("abc\ndef");
            m_Field.caretPosition = 1;
            Key(kDown);
            Assert.AreEqual("5,5", Selection(), "down keeps the column");
            Key(kDown);
            Assert.AreEqual("7,7", Selection(), "down on the last line");
            m_Field.caretPosition = 6;
            Key(kUp);
            Assert.AreEqual("2,2", Selection());
            Key(kUp);
            Assert.AreEqual("0,0", Selection(), "up on the first line");
        }

        [Test]
        public void BackspaceDeletesAndAtTheStartRaisesNothing()
        {
            Focus("abc");
            m_Field.caretPosition = 0;
            Key(kBackspace, '\b');
            Assert.AreEqual("abc", m_Field.text);
            Assert.AreEqual("", m_Field.Take());
            m_Field.caretPosition = 2;
            Key(kBackspace, '\b');
            Assert.AreEqual("ac", m_Field.text);
            Assert.AreEqual(1, m_Field.caretPosition);
            Assert.AreEqual("changed ac", m_Field.Take());
        }

        [Test]
        public void TypedKeysGoThroughValidationAndReturnOrEscapeEndEditing()
        {
            m_Field.contentType = InputField.ContentType.DecimalNumber;
            Focus("");
            Key(0, '1');
            Key(0, '.');
            Key(0, '.');
            Key(0, 'a');
            Key(0, '5');
            Assert.AreEqual("1.5", m_Field.text);
            Key(kReturn, '\n');
            Assert.IsFalse(m_Field.isFocused);
            Assert.AreEqual("changed 1|changed 1.|changed 1.5|end 1.5", m_Field.Take());

            InputFieldFixture.Focus(m_Field);
            m_Field.caretPosition = 3;
            Key(0, '7');
            Key(kEscape);
            Assert.AreEqual("1.5", m_Field.text);
            Assert.IsTrue(m_Field.wasCanceled);
            Assert.AreEqual("changed 1.57|changed 1.5|end 1.5", m_Field.Take());
        }

        [Test]
        public void ASelectAllCommandSelectsEverything()
        {
            Focus("abc");
            m_Field.caretPosition = 1;
            UITestHost.CommandEvent(14, "SelectAll");
            InputFieldFixture.Frame();
            Assert.AreEqual("3,0", Selection());
        }

        [Test]
        public void TheCaretBlinksByUnscaledTimeAndARateOf0KeepsItShown()
        {
            Focus("abc");
            m_Field.caretBlinkRate = 0.85f;
            m_Field.caretPosition = 1;
            m_Field.Label();
            UITestHost.Step(5, 0.1f);
            Assert.IsTrue(m_Field.caretVisible, "0.5 s");
            UITestHost.Step(1, 0.1f);
            Assert.IsFalse(m_Field.caretVisible, "0.6 s");
            UITestHost.Step(6, 0.1f);
            Assert.IsTrue(m_Field.caretVisible, "1.2 s");

            m_Field.caretBlinkRate = 0f;
            for (int i = 0; i < 12; ++i)
            {
                UITestHost.Step(1, 0.1f);
                Assert.IsTrue(m_Field.caretVisible, "rate 0 at frame " + i);
            }
        }
    

        // The field centred on the 200 x 100 screen: its text from x = 77.5,
        // 10 pixels a character.
        [Test]
        public void APressPlacesTheCaretAndADragSelectsToThePointer()
        {
            m_Fixture.canvas.gameObject.AddComponent<GraphicRaycaster>();
            ProbeField field = m_Fixture.Make(45f);
            field.gameObject.AddComponent<TestGraphic>();
            field.text = "abc";
            InputFieldFixture.Focus(field);
            UITestHost.Mouse(89f, 50f, 1, 0f);
            InputFieldFixture.Frame();
            Assert.AreEqual("1,1", field.selectionAnchorPosition + "," + field.selectionFocusPosition,
                            "nearer the left edge of b");
            UITestHost.Mouse(109f, 50f, 1, 0f);
            InputFieldFixture.Frame();
            Assert.AreEqual("1,3", field.selectionAnchorPosition + "," + field.selectionFocusPosition,
                            "dragged past the middle of c");
            UITestHost.Mouse(109f, 50f, 0, 0f);
            InputFieldFixture.Frame();
            Assert.IsTrue(field.isFocused);
        }
    

        // A drag held outside the text on the right grows the selection by
        // one character every 0.05 s until the drag ends.
        [Test]
        public void ADragHeldRightOfTheTextGrowsTheSelectionStepByStep()
        {
            m_Fixture.canvas.gameObject.AddComponent<GraphicRaycaster>();
            ProbeField field = m_Fixture.Make(45f);
            field.gameObject.AddComponent<TestGraphic>();
            field.text = "0123456789";
            InputFieldFixture.Focus(field);
            field.caretPosition = 0;
            field.ForceLabelUpdate();
            UITestHost.Mouse(80f, 50f, 1, 0f);
            UITestHost.Step(1, 0.06f);
            Assert.AreEqual(0, field.selectionFocusPosition, "pressed on the first character");
            UITestHost.Mouse(150f, 50f, 1, 0f);
            UITestHost.Step(1, 0.06f);
            int first = field.selectionFocusPosition;
            Assert.AreEqual(5, first, "the window's end, then one step");
            UITestHost.Step(2, 0.06f);
            Assert.AreEqual(first + 2, field.selectionFocusPosition, "one character a step");
            Assert.AreEqual(0, field.selectionAnchorPosition);
            UITestHost.Mouse(150f, 50f, 0, 0f);
            UITestHost.Step(3, 0.06f);
            Assert.AreEqual(first + 2, field.selectionFocusPosition, "the drag ended");
        }
    }
}
