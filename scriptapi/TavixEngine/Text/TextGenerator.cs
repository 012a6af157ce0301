using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // Lays text out into UI vertices through a native generator. The last
    // text and settings are kept, so asking again for the same layout costs
    // a string and a settings comparison and no native call; the result lists
    // are made once and refilled in place, each when first read after a
    // layout.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class TextGenerator : IDisposable
    {
        // The native generator's address, read by every bound member.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        string m_LastString;
        TextGenerationSettings m_LastSettings;
        bool m_HasGenerated;
        bool m_LastValid;
        readonly List<UIVertex> m_Verts;
        readonly List<UICharInfo> m_Characters;
        readonly List<UILineInfo> m_Lines;
        bool m_CachedVerts;
        bool m_CachedCharacters;
        bool m_CachedLines;

        const int kDefaultCapacity = 50;
        const int kLineCapacity = 20;
        const int kOverflow = 1;

        public TextGenerator() : this(kDefaultCapacity)
        {
        }

        // Room for initialCapacity characters and the end-of-text quad.
        public TextGenerator(int initialCapacity)
        {
            m_Verts = new List<UIVertex>((initialCapacity + 1) * 4);
            m_Characters = new List<UICharInfo>(initialCapacity + 1);
            m_Lines = new List<UILineInfo>(kLineCapacity);
            Init();
        }

        // Runs on the runtime's finaliser thread; the native side defers the
        // release to the main thread. The base finaliser runs whatever
        // Dispose does.
        ~TextGenerator()
        {
            ((IDisposable)this).Dispose();
        }

        void IDisposable.Dispose()
        {
            Dispose_cpp();
        }

        // The next Populate lays out again even for the same text and settings.
        public void Invalidate()
        {
            m_HasGenerated = false;
        }

        public bool Populate(string str, TextGenerationSettings settings)
        {
            if (m_HasGenerated && str == m_LastString && settings.Equals(m_LastSettings))
                return m_LastValid;
            return PopulateAlways(str, settings);
        }

        bool PopulateAlways(string str, TextGenerationSettings settings)
        {
            m_LastString = str;
            m_HasGenerated = true;
            m_CachedVerts = false;
            m_CachedCharacters = false;
            m_CachedLines = false;
            m_LastSettings = settings;
            TextGenerationSettings validated = ValidatedSettings(settings);
            m_LastValid = Populate_Internal(str, validated.font, validated.color, validated.fontSize,
                validated.scaleFactor, validated.lineSpacing, validated.fontStyle, validated.richText,
                validated.resizeTextForBestFit, validated.resizeTextMinSize, validated.resizeTextMaxSize,
                validated.verticalOverflow, validated.horizontalOverflow, validated.updateBounds,
                validated.textAnchor, validated.generationExtents, validated.pivot, validated.generateOutOfBounds,
                validated.alignByGeometry);
            return m_LastValid;
        }

        // Only dynamic fonts render other sizes and styles, or fit the text
        // to its box; any other font lays out at its own size with a warning.
        TextGenerationSettings ValidatedSettings(TextGenerationSettings settings)
        {
            if (settings.font != null && settings.font.dynamic)
                return settings;
            if (settings.fontSize != 0 || settings.fontStyle != (FontStyle)0)
            {
                Debug.LogWarning(ScriptApiTexts.FontSizeOrStyleOnStaticFont);
                settings.fontSize = 0;
                settings.fontStyle = (FontStyle)0;
            }
            if (settings.resizeTextForBestFit)
            {
                Debug.LogWarning(ScriptApiTexts.BestFitOnStaticFont);
                settings.resizeTextForBestFit = false;
            }
            return settings;
        }

        bool Populate_Internal(string str, Font font, Color color, int fontSize, float scaleFactor,
                               float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit,
                               int resizeTextMinSize, int resizeTextMaxSize, int verticalOverFlow,
                               int horizontalOverflow, bool updateBounds, TextAnchor anchor, Vector2 extents,
                               Vector2 pivot, bool generateOutOfBounds, bool alignByGeometry)
        {
            return Populate_Internal_cpp(str, font, color, fontSize, scaleFactor, lineSpacing, style, richText,
                resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow, horizontalOverflow,
                updateBounds, anchor, extents.x, extents.y, pivot.x, pivot.y, generateOutOfBounds, alignByGeometry);
        }

        bool Populate_Internal_cpp(string str, Font font, Color color, int fontSize, float scaleFactor,
                                   float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit,
                                   int resizeTextMinSize, int resizeTextMaxSize, int verticalOverFlow,
                                   int horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX,
                                   float extentsY, float pivotX, float pivotY, bool generateOutOfBounds,
                                   bool alignByGeometry)
        {
            return INTERNAL_CALL_Populate_Internal_cpp(this, str, font, ref color, fontSize, scaleFactor, lineSpacing,
                style, richText, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow,
                horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY, generateOutOfBounds,
                alignByGeometry);
        }

        // The width the text takes unwrapped.
        public float GetPreferredWidth(string str, TextGenerationSettings settings)
        {
            settings.horizontalOverflow = kOverflow;
            settings.verticalOverflow = kOverflow;
            settings.updateBounds = true;
            Populate(str, settings);
            return rectExtents.width;
        }

        // The height the text takes wrapped to its width.
        public float GetPreferredHeight(string str, TextGenerationSettings settings)
        {
            settings.verticalOverflow = kOverflow;
            settings.updateBounds = true;
            Populate(str, settings);
            return rectExtents.height;
        }

        public IList<UIVertex> verts
        {
            get
            {
                if (!m_CachedVerts)
                {
                    GetVerticesInternal(m_Verts);
                    m_CachedVerts = true;
                }
                return m_Verts;
            }
        }

        public IList<UICharInfo> characters
        {
            get
            {
                if (!m_CachedCharacters)
                {
                    GetCharactersInternal(m_Characters);
                    m_CachedCharacters = true;
                }
                return m_Characters;
            }
        }

        public IList<UILineInfo> lines
        {
            get
            {
                if (!m_CachedLines)
                {
                    GetLinesInternal(m_Lines);
                    m_CachedLines = true;
                }
                return m_Lines;
            }
        }

        public void GetVertices(List<UIVertex> vertices)
        {
            GetVerticesInternal(vertices);
        }

        public void GetCharacters(List<UICharInfo> characters)
        {
            GetCharactersInternal(characters);
        }

        public void GetLines(List<UILineInfo> lines)
        {
            GetLinesInternal(lines);
        }

        public Rect rectExtents
        {
            get { Rect value = default(Rect); INTERNAL_get_rectExtents(out value); return value; }
        }

        // The characters that got a quad: the layout adds one quad at the end
        // of the text, and clipping drops quads from the end.
        public int characterCountVisible
        {
            get
            {
                if (string.IsNullOrEmpty(m_LastString))
                    return 0;
                return Mathf.Min(m_LastString.Length, Mathf.Max(0, (vertexCount - 4) / 4));
            }
        }
    }
}
