using TavixEngine;
using TavixEngine.UI;

namespace TavixFuzz
{
    // The field's frame work callable from the target, its keyboard reachable.
    public class FuzzInputField : InputField
    {
        public void Poll()
        {
            LateUpdate();
        }

        public TouchScreenKeyboard keyboard
        {
            get { return m_Keyboard; }
        }

        // The native layouts go now: finalisers would free them only after
        // the process's leak check.
        public void DisposeLayouts(Text label)
        {
            ((System.IDisposable)cachedInputTextGenerator).Dispose();
            ((System.IDisposable)label.cachedTextGenerator).Dispose();
            ((System.IDisposable)label.cachedTextGeneratorForLayout).Dispose();
        }
    }

    // The input field of fuzz_ui_components: a field over a text of a fixed
    // font under a canvas. The target reads the field's fields from its
    // input; Run applies the input's settings, shows the stored text, then
    // focuses the field (this player's on-screen keyboard), types the
    // keyboard's text in one frame, draws, and checks that the text obeys
    // the validation and the limit.
    public static class InputFieldFuzzScene
    {
        const string kEmailSpecials = "!#$%&'*+-/=?^_`{|}~";

        static GameObject s_Root;
        static FuzzInputField s_Field;
        static Text s_Label;

        public static Object Build(Font font)
        {
            s_Root = new GameObject("Canvas");
            s_Root.AddComponent<RectTransform>();
            s_Root.AddComponent<Canvas>();
            var go = new GameObject("Field");
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(s_Root.transform, false);
            rt.sizeDelta = new Vector2(200f, 40f);
            var textGo = new GameObject("Text");
            RectTransform textRect = textGo.AddComponent<RectTransform>();
            textRect.SetParent(rt, false);
            textRect.sizeDelta = new Vector2(200f, 40f);
            Text label = textGo.AddComponent<Text>();
            label.font = font;
            label.fontSize = font.fontSize;
            go.SetActive(false);
            s_Field = go.AddComponent<FuzzInputField>();
            s_Field.textComponent = label;
            s_Label = label;
            go.SetActive(true);
            return s_Field;
        }

        // Settings out of range are left as the fields have them. Returns
        // null, or what the text broke.
        public static string Run(int contentType, int lineType, int validation, int limit, int switches,
                                 string typed)
        {
            InputField field = s_Field;
            // The read references name nothing here: the field keeps its text
            // graphic, and stays usable, whatever else was read.
            field.textComponent = s_Label;
            field.interactable = true;
            if (contentType < 10)
                field.contentType = (InputField.ContentType)contentType;
            if (lineType < 3)
                field.lineType = (InputField.LineType)lineType;
            if (validation < 6)
                field.characterValidation = (InputField.CharacterValidation)validation;
            field.characterLimit = limit;
            field.shouldHideMobileInput = (switches & 2) != 0;
            field.ForceLabelUpdate();
            Canvas.ForceUpdateCanvases();

            field.text = "";
            field.readOnly = (switches & 1) != 0;
            field.ActivateInputField();
            s_Field.Poll();
            if (!field.isFocused || s_Field.keyboard == null)
                return "the field did not take the focus";
            s_Field.keyboard.text = typed;
            s_Field.Poll();
            Canvas.ForceUpdateCanvases();
            string text = field.text;
            if (field.readOnly)
                return text.Length == 0 ? null : "a read-only field took text";
            if (field.characterLimit > 0 && text.Length > field.characterLimit)
                return "longer than the limit";
            if (field.selectionAnchorPosition > text.Length || field.selectionFocusPosition > text.Length ||
                field.selectionAnchorPosition < 0 || field.selectionFocusPosition < 0)
                return "a position outside the text";
            if (text.IndexOf('\r') >= 0 || text.IndexOf('\u0003') >= 0)
                return "a carriage return or end-of-text was kept";
            if (field.lineType == InputField.LineType.MultiLineSubmit && text.IndexOf('\n') >= 0)
                return "a line break in a field it submits";
            return Broken(field.characterValidation, text);
        }

        static bool AsciiLetterOrDigit(char c)
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        }

        // What a text typed at its end breaks of its validation, or null.
        static string Broken(InputField.CharacterValidation validation, string text)
        {
            int points = 0, ats = 0, apostrophes = 0;
            for (int i = 0; i < text.Length; ++i)
            {
                char c = text[i];
                char previous = i > 0 ? text[i - 1] : ' ';
                switch (validation)
                {
                    case InputField.CharacterValidation.Integer:
                    case InputField.CharacterValidation.Decimal:
                        if (c == '-' && i == 0)
                            break;
                        if (c == '.' && validation == InputField.CharacterValidation.Decimal && ++points == 1)
                            break;
                        if (c < '0' || c > '9')
                            return "not a number at " + i;
                        break;
                    case InputField.CharacterValidation.Alphanumeric:
                        if (!AsciiLetterOrDigit(c))
                            return "not alphanumeric at " + i;
                        break;
                    case InputField.CharacterValidation.Name:
                        if (c == ' ' || c == '\'')
                        {
                            if (previous == ' ' || previous == '\'' || (c == '\'' && ++apostrophes > 1))
                                return "a space or apostrophe misplaced at " + i;
                        }
                        else if (!char.IsLetter(c))
                        {
                            return "not a name at " + i;
                        }
                        break;
                    case InputField.CharacterValidation.EmailAddress:
                        if (c == '@' && ++ats > 1)
                            return "a second @ at " + i;
                        if (c == '.' && previous == '.' && i > 0)
                            return "two points at " + i;
                        if (!AsciiLetterOrDigit(c) && c != '@' && c != '.' && kEmailSpecials.IndexOf(c) < 0)
                            return "not an address at " + i;
                        break;
                }
            }
            return null;
        }

        // The keyboards the field dropped are finalised, their native records
        // queued for release by the main thread.
        public static void Collect()
        {
            System.GC.Collect();
            System.GC.WaitForPendingFinalizers();
        }

        public static void Clear()
        {
            s_Field.DisposeLayouts(s_Label);
            Object.DestroyImmediate(s_Root);
            s_Root = null;
            s_Field = null;
            s_Label = null;
        }
    }
}
