using System;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // A Text whose geometry rebuild is callable directly.
    public class BenchText : Text
    {
        public void RebuildGeometry()
        {
            UpdateGeometry();
        }

    }

    // A Text rebuilt with two 100-character strings in turn (text set, then
    // the geometry rebuild: generator, quads, mesh, canvas renderer) against
    // the same generator's Populate of the same strings and settings (the
    // baseline). Both return the number of rebuilds.
    public static class TextRebuildBench
    {
        static BenchText s_Text;
        static TextGenerator s_Generator;
        static TextGenerationSettings s_Settings;
        static readonly string[] s_Strings = new string[2];

        public static int Setup(Font font)
        {
            const string words = "Score 12840 Best 99120 Level 7 Coins 340 ";
            string a = "", b = "";
            while (a.Length < 100)
            {
                a += words;
                b += words.ToUpperInvariant();
            }
            s_Strings[0] = a.Substring(0, 100);
            s_Strings[1] = b.Substring(0, 100);

            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            root.AddComponent<Canvas>();
            var go = new GameObject("Text");
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(root.transform, false);
            rt.sizeDelta = new Vector2(300f, 200f);
            s_Text = go.AddComponent<BenchText>();
            s_Text.font = font;
            s_Text.text = s_Strings[0];
            Canvas.ForceUpdateCanvases();

            s_Generator = new TextGenerator(100);
            s_Settings = s_Text.GetGenerationSettings(rt.rect.size);
            return s_Text.cachedTextGenerator.verts.Count;
        }

        public static int RunTextRebuilds(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                s_Text.text = s_Strings[i & 1];
                s_Text.RebuildGeometry();
            }
            return count;
        }

        public static int RunGeneratorPopulate(int count)
        {
            for (int i = 0; i < count; ++i)
                s_Generator.Populate(s_Strings[i & 1], s_Settings);
            return count;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
