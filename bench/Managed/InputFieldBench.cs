using System;
using System.Runtime.CompilerServices;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // The field's frame work callable directly.
    public class BenchField : InputField
    {
        public void Poll()
        {
            LateUpdate();
        }

    }

    // A focused field of 100 characters whose on-screen keyboard changes one
    // of them every frame: the field's frame (the keyboard's text taken,
    // rebuilt and laid out for its window) against laying the same 100
    // characters out with the field's own settings (the baseline). Both
    // return the number of frames.
    public static class InputFieldBench
    {
        public const int kLength = 100;

        static BenchField s_Field;
        static TextGenerator s_Generator;
        static TextGenerationSettings s_Settings;
        static string[] s_Texts;
        static int s_Frame;

        // The keyboard's next frame: it answers the other of its two texts.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void NextKeyboardText();

        public static int Setup(Font font, string first, string second)
        {
            s_Texts = new[] { first, second };
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            root.AddComponent<Canvas>();
            var go = new GameObject("Field");
            RectTransform fieldRect = go.AddComponent<RectTransform>();
            fieldRect.SetParent(root.transform, false);
            fieldRect.sizeDelta = new Vector2(400f, 30f);
            var textGo = new GameObject("Text");
            RectTransform textRect = textGo.AddComponent<RectTransform>();
            textRect.SetParent(go.transform, false);
            textRect.sizeDelta = new Vector2(400f, 30f);
            Text label = textGo.AddComponent<Text>();
            label.font = font;
            label.fontSize = font.fontSize;
            go.SetActive(false);
            s_Field = go.AddComponent<BenchField>();
            s_Field.textComponent = label;
            // A steady caret: the bench runs no coroutines, so a blinking one
            // would be started again by every label update.
            s_Field.caretBlinkRate = 0f;
            go.SetActive(true);
            s_Field.ActivateInputField();
            s_Field.Poll();
            if (!s_Field.isFocused)
                return 0;
            s_Generator = new TextGenerator();
            s_Settings = label.GetGenerationSettings(textRect.rect.size);
            s_Settings.generateOutOfBounds = true;
            return 1;
        }

        public static int RunFieldFrames(int frames)
        {
            int done = 0;
            for (int i = 0; i < frames; ++i)
            {
                NextKeyboardText();
                s_Field.Poll();
                done += s_Field.text.Length == kLength ? 1 : 0;
            }
            return done;
        }

        public static int RunPopulate(int frames)
        {
            int done = 0;
            for (int i = 0; i < frames; ++i)
                done += s_Generator.Populate(s_Texts[++s_Frame & 1], s_Settings) ? 1 : 0;
            return done;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
