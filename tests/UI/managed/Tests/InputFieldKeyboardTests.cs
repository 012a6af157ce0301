using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // This player's path: the on-screen keyboard, polled once per frame.
    public class InputFieldKeyboardTests
    {
        readonly InputFieldFixture m_Fixture = new InputFieldFixture();

        static void Frame(int frames = 1) { InputFieldFixture.Frame(frames); }

        [Test]
        public void RefusedCharactersAreDroppedAndTheKeyboardGetsTheAcceptedText()
        {
            ProbeField field = m_Fixture.Make();
            field.contentType = InputField.ContentType.IntegerNumber;
            field.text = "5";
            InputFieldFixture.Focus(field);
            field.Take();
            UITestHost.Keyboard("5-", false, false);
            Frame();
            Assert.AreEqual("5", field.text);
            Assert.AreEqual("5", field.keyboard.text, "written back");
            Assert.AreEqual("changed 5", field.Take(), "every rebuild announces the text");
        }

        // The rebuild appends at the end; the field's own positions (still 0
        // in a field that was empty) must not let a minus through there.
        [Test]
        public void AMinusTypedAfterADigitInOneFrameIsRefused()
        {
            ProbeField field = m_Fixture.Make();
            field.contentType = InputField.ContentType.IntegerNumber;
            InputFieldFixture.Focus(field);
            UITestHost.Keyboard("5-", false, false);
            Frame();
            Assert.AreEqual("5", field.text);
            UITestHost.Keyboard("-5", false, false);
            Frame();
            Assert.AreEqual("-5", field.text, "a leading minus is taken");
            Assert.AreEqual(2, field.caretPosition);
        }

        // With no rule and no callback the text is still rebuilt unit by
        // unit: 3 and 13 become line breaks (written back to the keyboard),
        // anything else, a line break in a single-line field too, is kept.
        [Test]
        public void UnfilteredKeyboardTextsTurnOnlyThreeAndThirteenIntoLineBreaks()
        {
            string[,] cases = {
                { "ab\rc", "ab\nc" },
                { "a\u0003b\r", "a\nb\n" },
                { "a\nb", "a\nb" },
                { "plain text", "plain text" },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                ProbeField field = m_Fixture.Make(name: "Field " + i);
                InputFieldFixture.Focus(field);
                field.Take();
                UITestHost.Keyboard(cases[i, 0], false, false);
                Frame();
                string taken = cases[i, 1];
                Assert.AreEqual(taken, field.text, cases[i, 0]);
                Assert.AreEqual(taken, field.keyboard.text, "written back");
                Assert.AreEqual(taken.Length, field.caretPosition);
                Assert.AreEqual("changed " + taken, field.Take());
            }
        }

        [Test]
        public void TheLimitCutsTheKeyboardsText()
        {
            ProbeField field = m_Fixture.Make();
            field.characterLimit = 3;
            InputFieldFixture.Focus(field);
            UITestHost.Keyboard("abcdef", false, false);
            Frame();
            Assert.AreEqual("abc", field.text);
            Assert.AreEqual("abc", field.keyboard.text);
            Assert.AreEqual("changed abc", field.Take());
        }

        [Test]
        public void ALineBreakEndsEditingOfAMultiLineSubmitField()
        {
            ProbeField field = m_Fixture.Make();
            field.lineType = InputField.LineType.MultiLineSubmit;
            InputFieldFixture.Focus(field);
            UITestHost.Keyboard("ab\ncd", false, false);
            Frame();
            Assert.AreEqual("ab", field.text);
            Assert.IsFalse(field.isFocused);
            Assert.AreEqual("end ab", field.Take());
            Frame();
            Assert.AreEqual("", field.Take(), "one end-edit");
        }

        [Test]
        public void TheTextSubmittedByALineBreakKeepsTheLimit()
        {
            ProbeField field = m_Fixture.Make();
            field.lineType = InputField.LineType.MultiLineSubmit;
            field.characterLimit = 2;
            InputFieldFixture.Focus(field);
            UITestHost.Keyboard("abcd\nef", false, false);
            Frame();
            Assert.AreEqual("ab", field.text);
            Assert.AreEqual("end ab", field.Take());
        }

        [Test]
        public void DoneTakesTheTextAndEndsEditing()
        {
            ProbeField field = m_Fixture.Make();
            InputFieldFixture.Focus(field);
            UITestHost.Keyboard("abc", true, false);
            Frame();
            Assert.AreEqual("abc", field.text);
            Assert.IsFalse(field.isFocused);
            Assert.IsFalse(field.wasCanceled);
            Assert.AreEqual("changed abc|end abc", field.Take());
        }

        [Test]
        public void ACancelledKeyboardRestoresTheTextBeforeEditing()
        {
            ProbeField field = m_Fixture.Make();
            field.text = "old";
            InputFieldFixture.Focus(field);
            field.Take();
            UITestHost.Keyboard("new", false, false);
            Frame();
            Assert.AreEqual("changed new", field.Take());
            UITestHost.Keyboard(null, false, true);
            Frame();
            Assert.AreEqual("old", field.text);
            Assert.IsTrue(field.wasCanceled);
            Assert.IsFalse(field.isFocused);
            Assert.AreEqual("changed old|end old", field.Take());
        }

        [Test]
        public void ActivatingAFocusedFieldShowsItsHiddenKeyboardAgain()
        {
            ProbeField field = m_Fixture.Make();
            field.text = "abc";
            InputFieldFixture.Focus(field);
            TouchScreenKeyboard keyboard = field.keyboard;
            keyboard.active = false;
            keyboard.text = "zzz";
            field.ActivateInputField();
            Assert.IsTrue(keyboard.active);
            Assert.AreEqual("abc", keyboard.text);
            Assert.IsTrue(field.isFocused);
            Assert.AreSame(keyboard, field.keyboard);
        }

        [Test]
        public void SecretsOpenASecureKeyboardWithoutCorrection()
        {
            ProbeField field = m_Fixture.Make();
            field.contentType = InputField.ContentType.Pin;
            field.shouldHideMobileInput = true;
            InputFieldFixture.Focus(field);
            Assert.AreEqual("type 4 autocorrection 0 multiline 0 secure 1 hidden 1 active 1", UITestHost.KeyboardState());

            ProbeField other = m_Fixture.Make(45f, 20f, "Other");
            other.contentType = InputField.ContentType.Autocorrected;
            other.lineType = InputField.LineType.MultiLineNewline;
            InputFieldFixture.Focus(other);
            Assert.IsFalse(field.isFocused, "selecting the other field ends this one");
            Assert.AreEqual("type 0 autocorrection 1 multiline 1 secure 0 hidden 0 active 1", UITestHost.KeyboardState());
        }

        [Test]
        public void SelectingOnPlatform31DoesNotActivate()
        {
            UITestHost.SetPlatform(31);
            ProbeField field = m_Fixture.Make();
            EventSystem.currentSystem.SetSelection(field.gameObject);
            Frame();
            Assert.IsFalse(field.isFocused);
            Assert.AreEqual("", UITestHost.KeyboardState());
        }

        [Test]
        public void ReadOnlyFieldsPutTheirTextBackIntoTheKeyboard()
        {
            ProbeField field = m_Fixture.Make();
            field.text = "abc";
            field.readOnly = true;
            InputFieldFixture.Focus(field);
            UITestHost.Keyboard("abcd", false, false);
            Frame();
            Assert.AreEqual("abc", field.text);
            Assert.AreEqual("abc", field.keyboard.text);
        }

        // A tap through the touch table, the standalone module and the
        // graphic raycaster is one click: the field takes the focus and opens
        // its keyboard once.
        [Test]
        public void ATapIsOneClickThatFocusesTheField()
        {
            m_Fixture.canvas.gameObject.AddComponent<GraphicRaycaster>();
            ProbeField field = m_Fixture.Make(100f, 40f);
            Frame();
            UITestHost.Touch(0, 0, 100f, 50f, 0);
            Frame();
            UITestHost.Touch(0, 3, 100f, 50f, 0);
            Frame(8);
            Assert.AreEqual(1, field.clicks);
            Assert.IsTrue(field.isFocused);
            Assert.IsNotNull(field.keyboard, "the keyboard opened");
            Assert.IsTrue(field.keyboard.active);
        }
    }
}
