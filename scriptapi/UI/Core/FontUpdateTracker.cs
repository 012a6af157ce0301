using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace TavixEngine.UI
{
    // Which texts draw with which font, so that a rebuilt glyph texture
    // (whose glyph rectangles all moved) reaches every text that used it.
    // The listener on the font event is there exactly while a font is
    // tracked: with no text, a rebuild costs nothing here.
    public static class FontUpdateTracker
    {
        // Keyed by the wrapper itself: a destroyed font's wrapper no longer
        // hashes or compares as it did when its texts were added, and they
        // must still find their list to leave it.
        sealed class SameWrapper : IEqualityComparer<Font>
        {
            public bool Equals(Font x, Font y)
            {
                return ReferenceEquals(x, y);
            }

            public int GetHashCode(Font font)
            {
                return RuntimeHelpers.GetHashCode(font);
            }
        }

        static readonly Dictionary<Font, List<Text>> m_Tracked = new Dictionary<Font, List<Text>>(new SameWrapper());
        static readonly Action<Font> s_RebuildForFont = RebuildForFont;

        public static void TrackText(Text t)
        {
            Font font = t.font;
            if (font == null)
                return;
            List<Text> texts;
            if (!m_Tracked.TryGetValue(font, out texts))
            {
                if (m_Tracked.Count == 0)
                    Font.fontTextureRebuilt += s_RebuildForFont;
                texts = new List<Text>();
                m_Tracked.Add(font, texts);
            }
            if (!texts.Contains(t))
                texts.Add(t);
        }

        // Looks in the list of t's current font: a text changes its font only
        // after untracking the old one.
        public static void UntrackText(Text t)
        {
            // A font destroyed before its texts still keys their list: they
            // must leave it, or it holds them for good.
            Font font = t.font;
            if ((object)font == null)
                return;
            List<Text> texts;
            if (!m_Tracked.TryGetValue(font, out texts))
                return;
            texts.Remove(t);
            if (texts.Count == 0)
            {
                m_Tracked.Remove(font);
                if (m_Tracked.Count == 0)
                    Font.fontTextureRebuilt -= s_RebuildForFont;
            }
        }

        // By index against the current length: a destroyed text untracks
        // itself from inside FontTextureChanged and shortens the list, and
        // the text that moved into its place is told before the walk goes on.
        static void RebuildForFont(Font f)
        {
            List<Text> texts;
            if ((object)f == null || !m_Tracked.TryGetValue(f, out texts))
                return;
            int i = 0;
            while (i < texts.Count)
            {
                Text text = texts[i];
                text.FontTextureChanged();
                if (i < texts.Count && (object)texts[i] == (object)text)
                    i++;
            }
        }
    }
}
