using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class InputFieldModelTests
    {
        readonly InputFieldFixture m_Fixture = new InputFieldFixture();

        [Test]
        public void PresetsSetTheirSettingsAndAChangedSettingMakesTheFieldCustom()
        {
            ProbeField field = m_Fixture.Make();
            field.contentType = InputField.ContentType.Pin;
            Assert.AreEqual(InputField.LineType.SingleLine, field.lineType);
            Assert.AreEqual(InputField.InputType.Password, field.inputType);
            Assert.AreEqual(4, field.keyboardType);
            Assert.AreEqual(InputField.CharacterValidation.Integer, field.characterValidation);

            field.lineType = InputField.LineType.MultiLineNewline;
            Assert.AreEqual(InputField.ContentType.Custom, field.contentType);
            Assert.AreEqual(InputField.InputType.Password, field.inputType);
            Assert.AreEqual(4, field.keyboardType);
            Assert.AreEqual(InputField.CharacterValidation.Integer, field.characterValidation);

            field.contentType = InputField.ContentType.Standard;
            Assert.AreEqual(InputField.LineType.MultiLineNewline, field.lineType, "Standard keeps the line type");
            Assert.AreEqual(InputField.InputType.Standard, field.inputType);
            Assert.AreEqual(InputField.CharacterValidation.None, field.characterValidation);
            field.lineType = InputField.LineType.SingleLine;
            Assert.AreEqual(InputField.ContentType.Standard, field.contentType, "Standard allows any line type");
            field.keyboardType = 7;
            Assert.AreEqual(InputField.ContentType.Custom, field.contentType);
        }

        // Each case: validation, text, caret, typed character, what is inserted (0: refused).
        [Test]
        public void ValidationTakesRefusesOrChangesEachCharacter()
        {
            var integer = InputField.CharacterValidation.Integer;
            var decimalNumber = InputField.CharacterValidation.Decimal;
            var name = InputField.CharacterValidation.Name;
            var email = InputField.CharacterValidation.EmailAddress;
            var alphanumeric = InputField.CharacterValidation.Alphanumeric;
            object[][] cases =
            {
                new object[] { integer, "-12", 0, '5', '\0' },
                new object[] { integer, "12", 0, '-', '-' },
                new object[] { integer, "12", 2, '-', '\0' },
                new object[] { integer, "12", 1, '7', '7' },
                new object[] { integer, "12", 2, '.', '\0' },
                new object[] { integer, "12", 2, 'a', '\0' },
                new object[] { decimalNumber, "12", 2, '.', '.' },
                new object[] { decimalNumber, "1.2", 3, '.', '\0' },
                new object[] { decimalNumber, "1.2", 0, '.', '\0' },
                new object[] { alphanumeric, "", 0, 'Q', 'Q' },
                new object[] { alphanumeric, "", 0, '_', '\0' },
                new object[] { alphanumeric, "", 0, '\u00e9', '\0' },
                new object[] { name, "x", 1, 'A', 'a' },
                new object[] { name, "", 0, 'j', 'J' },
                new object[] { name, "John ", 5, 's', 'S' },
                new object[] { name, "John ", 5, ' ', '\0' },
                new object[] { name, "O'", 2, ' ', '\0' },
                new object[] { name, "O'", 2, 'B', 'B' },
                new object[] { name, "Ann", 3, '\'', '\'' },
                new object[] { name, "O'Ne", 4, '\'', '\0' },
                new object[] { name, "Ann", 3, '1', '\0' },
                new object[] { email, "a@b", 3, '@', '\0' },
                new object[] { email, "a.", 2, '.', '\0' },
                new object[] { email, "a.b", 1, '.', '\0' },
                new object[] { email, "", 0, '.', '.' },
                new object[] { email, "ab", 2, '~', '~' },
                new object[] { email, "ab", 2, '(', '\0' },
            };
            ProbeField field = m_Fixture.Make();
            foreach (object[] c in cases)
            {
                field.characterValidation = (InputField.CharacterValidation)c[0];
                field.text = (string)c[1];
                field.caretPosition = (int)c[2];
                Assert.AreEqual((char)c[4], field.Check((string)c[1], (int)c[2], (char)c[3]),
                                c[0] + " \"" + c[1] + "\" at " + c[2] + " + '" + c[3] + "'");
            }
        }

        [Test]
        public void AMinusMayReplaceASelectionThatReachesTheStart()
        {
            ProbeField field = m_Fixture.Make();
            field.characterValidation = InputField.CharacterValidation.Integer;
            field.text = "12";
            field.selectionAnchorPosition = 2;
            field.selectionFocusPosition = 0;
            Assert.AreEqual('-', field.Check("12", 2, '-'));
        }

        [Test]
        public void TypedNamesAreCapitalisedWordByWord()
        {
            UITestHost.SetPlatform(2);
            ProbeField field = m_Fixture.Make(400f);
            field.contentType = InputField.ContentType.Name;
            field.Type("john  smith");
            Assert.AreEqual("John Smith", field.text);
            Assert.AreEqual(10, field.caretPosition);
        }

        [Test]
        public void TheLimitDropsCharactersAndOnlyRealChangesAreAnnounced()
        {
            UITestHost.SetPlatform(2);
            ProbeField field = m_Fixture.Make();
            field.characterLimit = -5;
            Assert.AreEqual(0, field.characterLimit);

            field.characterLimit = 3;
            field.text = "abc";
            Assert.AreEqual("changed abc", field.Take());
            field.caretPosition = 3;
            field.Type('d');
            Assert.AreEqual("abc", field.text);
            Assert.AreEqual("", field.Take(), "a full text raises nothing");

            field.text = "abc";
            Assert.AreEqual("", field.Take(), "the same text raises nothing");

            field.characterLimit = 2;
            Assert.AreEqual("abc", field.text, "a lower limit does not cut the text");

            field.text = "a";
            Assert.AreEqual("changed a", field.Take());
            Assert.AreEqual(1, field.selectionAnchorPosition);
            Assert.AreEqual(1, field.selectionFocusPosition);
        }

        [Test]
        public void TheTextKeepsTheCaretWhenLongerAndPullsBothEndsInWhenShorter()
        {
            ProbeField field = m_Fixture.Make();
            field.text = "abcdef";
            field.selectionAnchorPosition = 1;
            field.selectionFocusPosition = 5;
            field.text = "abcdefgh";
            Assert.AreEqual(1, field.selectionAnchorPosition);
            Assert.AreEqual(5, field.selectionFocusPosition);
            field.text = "abc";
            Assert.AreEqual(1, field.selectionAnchorPosition, "the anchor still fits");
            Assert.AreEqual(3, field.selectionFocusPosition, "the focus would lie past the end");
            field.text = null;
            Assert.AreEqual("", field.text);
            Assert.AreEqual(0, field.caretPosition);
        }

        [Test]
        public void ReadOnlyAndKeyboardPlatformsTakeNoTypedCharacters()
        {
            ProbeField field = m_Fixture.Make();
            field.Type("ab");
            Assert.AreEqual("", field.text, "this player's keys never reach the field");
            UITestHost.SetPlatform(2);
            field.readOnly = true;
            field.Type("ab");
            Assert.AreEqual("", field.text);
            field.readOnly = false;
            field.Type("a\u0001b\tc");
            Assert.AreEqual("ab\tc", field.text, "control codes other than tab and line breaks are dropped");
            Assert.AreEqual("changed a|changed ab|changed ab\t|changed ab\tc", field.Take());
        }

        [Test]
        public void AValidationCallbackReplacesTheBuiltInRules()
        {
            UITestHost.SetPlatform(2);
            ProbeField field = m_Fixture.Make();
            field.characterValidation = InputField.CharacterValidation.Integer;
            field.onValidateInput = (text, index, c) => c == 'x' ? '\0' : char.ToUpper(c);
            field.Type("axb");
            Assert.AreEqual("AB", field.text);
        }
    }
}
