using System;
using TavixEngine;

namespace TavixBench
{
    // A label asking its generator again for the layout it already has: an
    // equal copy of a 40-character text with equal settings, against the two
    // comparisons made by hand (the baseline).
    public static class TextPopulateBench
    {
        const string kText = "The quick brown fox jumps over a lazy do";

        static TextGenerator s_Generator;
        static TextGenerationSettings s_Settings;
        static TextGenerationSettings s_SettingsCopy;
        static string s_Last;
        static string s_Copy;

        public static void Make()
        {
            s_Generator = new TextGenerator();
            s_Settings = new TextGenerationSettings
            {
                color = new Color(0.2f, 0.4f, 0.6f, 1f),
                lineSpacing = 1f,
                richText = true,
                scaleFactor = 2f,
                generationExtents = new Vector2(320f, 48f),
                pivot = new Vector2(0.5f, 0.5f),
            };
            s_SettingsCopy = s_Settings;
            s_Last = kText;
            s_Copy = new string(kText.ToCharArray());
            s_Generator.Populate(s_Last, s_Settings);
        }

        public static int Populate(int count)
        {
            int valid = 0;
            for (int i = 0; i < count; ++i)
                valid += s_Generator.Populate(s_Copy, s_SettingsCopy) ? 1 : 2;
            return valid;
        }

        public static int SameComparisons(int count)
        {
            int valid = 0;
            for (int i = 0; i < count; ++i)
                valid += string.Equals(s_Copy, s_Last) && s_SettingsCopy.Equals(s_Settings) ? 1 : 2;
            return valid;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
