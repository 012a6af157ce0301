using System;
using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // A string drawn from a font. The engine's text generator lays the text
    // out in pixels; the text turns its quads into UI units, snaps the block
    // to the pixel grid as a whole, and answers the layout's size queries
    // with a generator of its own so they never spoil the drawing cache.
    [ComponentMenuPath("UI/Text", 10)]
    public class Text : MaskableGraphic, ILayoutElement
    {
        [SerializeField]
        FontData m_FontData = FontData.defaultFontData;

        [SerializeField]
        protected string m_Text = String.Empty;

        TextGenerator m_TextCache;
        TextGenerator m_TextCacheForLayout;

        // Set while this text populates its generator: a glyph texture
        // rebuilt by that very population must not start another one.
        [NonSerialized]
        protected bool m_DisableFontTextureRebuiltCallback = false;


        protected Text()
        {
            useLegacyMeshGeneration = false;
        }

        public TextGenerator cachedTextGenerator
        {
            get
            {
                if (m_TextCache == null)
                    m_TextCache = !String.IsNullOrEmpty(m_Text) ? new TextGenerator(m_Text.Length) : new TextGenerator();
                return m_TextCache;
            }
        }

        public TextGenerator cachedTextGeneratorForLayout
        {
            get
            {
                if (m_TextCacheForLayout == null)
                    m_TextCacheForLayout = new TextGenerator();
                return m_TextCacheForLayout;
            }
        }

        // The font's atlas, else the texture of the text's own material.
        public override Texture mainTexture
        {
            get
            {
                Font f = font;
                if (f != null && f.material != null && f.material.mainTexture != null)
                    return f.material.mainTexture;
                if (m_Material != null)
                    return m_Material.mainTexture;
                return base.mainTexture;
            }
        }

        // Called by FontUpdateTracker when the font's glyph texture was
        // rebuilt: the quads point at glyph rectangles that moved.
        public void FontTextureChanged()
        {
            if (!this)
            {
                FontUpdateTracker.UntrackText(this);
                return;
            }
            if (m_DisableFontTextureRebuiltCallback)
                return;
            cachedTextGenerator.Invalidate();
            if (!IsActive())
                return;
            // Requests are refused while the graphics rebuild (and would ask
            // for the running layout pass): rebuild the mesh now instead.
            if (CanvasUpdateRegistry.IsRebuildingGraphics() || CanvasUpdateRegistry.IsRebuildingLayout())
                UpdateGeometry();
            else
                SetAllDirty();
        }

        public Font font
        {
            get { return m_FontData.font; }
            set
            {
                if (m_FontData.font == value)
                    return;
                FontUpdateTracker.UntrackText(this);
                m_FontData.font = value;
                FontUpdateTracker.TrackText(this);
                SetAllDirty();
            }
        }

        public virtual string text
        {
            get { return m_Text; }
            set
            {
                if (String.IsNullOrEmpty(value))
                {
                    if (String.IsNullOrEmpty(m_Text))
                        return;
                    m_Text = "";
                    SetVerticesDirty();
                }
                else if (m_Text != value)
                {
                    m_Text = value;
                    SetVerticesDirty();
                    SetLayoutDirty();
                }
            }
        }

        public bool supportRichText
        {
            get { return m_FontData.richText; }
            set
            {
                if (m_FontData.richText == value)
                    return;
                m_FontData.richText = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        public bool resizeTextForBestFit
        {
            get { return m_FontData.bestFit; }
            set
            {
                if (m_FontData.bestFit == value)
                    return;
                m_FontData.bestFit = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        public int resizeTextMinSize
        {
            get { return m_FontData.minSize; }
            set
            {
                if (m_FontData.minSize == value)
                    return;
                m_FontData.minSize = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        public int resizeTextMaxSize
        {
            get { return m_FontData.maxSize; }
            set
            {
                if (m_FontData.maxSize == value)
                    return;
                m_FontData.maxSize = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        public TextAnchor alignment
        {
            get { return m_FontData.alignment; }
            set
            {
                if (m_FontData.alignment == value)
                    return;
                m_FontData.alignment = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        // Moves glyphs within their lines only: the size stays.
        public bool alignByGeometry
        {
            get { return m_FontData.alignByGeometry; }
            set
            {
                if (m_FontData.alignByGeometry == value)
                    return;
                m_FontData.alignByGeometry = value;
                SetVerticesDirty();
            }
        }

        public int fontSize
        {
            get { return m_FontData.fontSize; }
            set
            {
                if (m_FontData.fontSize == value)
                    return;
                m_FontData.fontSize = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        public HorizontalWrapMode horizontalOverflow
        {
            get { return m_FontData.horizontalOverflow; }
            set
            {
                if (m_FontData.horizontalOverflow == value)
                    return;
                m_FontData.horizontalOverflow = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        public VerticalWrapMode verticalOverflow
        {
            get { return m_FontData.verticalOverflow; }
            set
            {
                if (m_FontData.verticalOverflow == value)
                    return;
                m_FontData.verticalOverflow = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        public float lineSpacing
        {
            get { return m_FontData.lineSpacing; }
            set
            {
                if (m_FontData.lineSpacing == value)
                    return;
                m_FontData.lineSpacing = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        public FontStyle fontStyle
        {
            get { return m_FontData.fontStyle; }
            set
            {
                if (m_FontData.fontStyle == value)
                    return;
                m_FontData.fontStyle = value;
                SetVerticesDirty();
                SetLayoutDirty();
            }
        }

        // Generator pixels per UI unit: a dynamic font renders at the
        // canvas's scale; a fixed-size font is scaled from its own size.
        public float pixelsPerUnit
        {
            get
            {
                Canvas localCanvas = canvas;
                if (!localCanvas)
                    return 1f;
                Font f = font;
                if (!f || f.dynamic)
                    return localCanvas.scaleFactor;
                if (m_FontData.fontSize <= 0 || f.fontSize <= 0)
                    return 1f;
                return f.fontSize / (float)m_FontData.fontSize;
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            cachedTextGenerator.Invalidate();
            FontUpdateTracker.TrackText(this);
        }

        protected override void OnDisable()
        {
            FontUpdateTracker.UntrackText(this);
            base.OnDisable();
        }

        // Without a font the previous mesh stays.
        protected override void UpdateGeometry()
        {
            if (font != null)
                base.UpdateGeometry();
        }

        // Only a dynamic font renders the asked size and best-fit range; a
        // fixed-size font gets zeros, so the generator does not warn.
        public TextGenerationSettings GetGenerationSettings(Vector2 extents)
        {
            var settings = new TextGenerationSettings();
            settings.generationExtents = extents;
            Font f = font;
            if (f != null && f.dynamic)
            {
                settings.fontSize = m_FontData.fontSize;
                settings.resizeTextMinSize = m_FontData.minSize;
                settings.resizeTextMaxSize = m_FontData.maxSize;
            }
            settings.textAnchor = m_FontData.alignment;
            settings.alignByGeometry = m_FontData.alignByGeometry;
            settings.scaleFactor = pixelsPerUnit;
            settings.color = color;
            settings.font = f;
            settings.pivot = rectTransform.pivot;
            settings.richText = m_FontData.richText;
            settings.lineSpacing = m_FontData.lineSpacing;
            settings.fontStyle = m_FontData.fontStyle;
            settings.resizeTextForBestFit = m_FontData.bestFit;
            settings.updateBounds = false;
            settings.horizontalOverflow = (int)m_FontData.horizontalOverflow;
            settings.verticalOverflow = (int)m_FontData.verticalOverflow;
            return settings;
        }

        // The corner or edge point of an alignment, as a fraction of the box:
        // row = anchor / 3 from the top, column = anchor % 3 from the left.
        public static Vector2 GetTextAnchorPivot(TextAnchor anchor)
        {
            int value = (int)anchor;
            if (value < 0 || value > 8)
                return new Vector2(0f, 0f);
            return new Vector2((value % 3) * 0.5f, 1f - (value / 3) * 0.5f);
        }

        protected override void OnPopulateMesh(VertexHelper toFill)
        {
            if (font == null)
                return;

            m_DisableFontTextureRebuiltCallback = true;
            try
            {
                PopulateFromGenerator(toFill);
            }
            finally
            {
                m_DisableFontTextureRebuiltCallback = false;
            }
        }

        void PopulateFromGenerator(VertexHelper toFill)
        {
            Vector2 extents = rectTransform.rect.size;
            TextGenerationSettings settings = GetGenerationSettings(extents);
            cachedTextGenerator.Populate(text, settings);

            // The block moves by one offset that lands its reference point on
            // a pixel, so the glyphs keep their spacing.
            Rect inputRect = rectTransform.rect;
            Vector2 textAnchorPivot = GetTextAnchorPivot(m_FontData.alignment);
            Vector2 refPoint = new Vector2(Mathf.Lerp(inputRect.xMin, inputRect.xMax, textAnchorPivot.x),
                                           Mathf.Lerp(inputRect.yMin, inputRect.yMax, textAnchorPivot.y));
            Vector2 roundingOffset = PixelAdjustPoint(refPoint) - refPoint;

            // The generator's last quad marks the end of the text; never drawn.
            IList<UIVertex> verts = cachedTextGenerator.verts;
            int quads = (verts.Count - 4) / 4;
            toFill.Clear();
            if (quads <= 0)
                return;
            int vertCount = quads * 4;

            // The quads go over as one stream with their two triangles each
            // (the split of AddUIVertexQuad) in one native call that drops the
            // end quad and places the positions, so no 76-byte record or
            // position is copied in managed code (each such copy is a call).
            float unitsPerPixel = 1f / pixelsPerUnit;
            List<UIVertex> generated = verts as List<UIVertex>;
            if (generated != null)
            {
                toFill.AddPlacedUIVertexStream(generated, vertCount, unitsPerPixel, roundingOffset, QuadIndices(quads));
                return;
            }
            bool offset = roundingOffset != Vector2.zero;
            List<UIVertex> stream = ListPool<UIVertex>.Get();
            if (stream.Capacity < vertCount)
                stream.Capacity = vertCount;
            for (int i = 0; i < vertCount; ++i)
            {
                UIVertex v = verts[i];
                v.position *= unitsPerPixel;
                if (offset)
                {
                    v.position.x += roundingOffset.x;
                    v.position.y += roundingOffset.y;
                }
                stream.Add(v);
            }
            toFill.AddUIVertexStream(stream, QuadIndices(quads));
            ListPool<UIVertex>.Release(stream);
        }

        // (0, 1, 2), (2, 3, 0) for each quad, kept for the last length asked.
        static readonly List<int> s_QuadIndices = new List<int>();

        static List<int> QuadIndices(int quads)
        {
            int count = quads * 6;
            if (s_QuadIndices.Count > count)
                s_QuadIndices.RemoveRange(count, s_QuadIndices.Count - count);
            for (int q = s_QuadIndices.Count / 6; q < quads; ++q)
            {
                int first = q * 4;
                s_QuadIndices.Add(first);
                s_QuadIndices.Add(first + 1);
                s_QuadIndices.Add(first + 2);
                s_QuadIndices.Add(first + 2);
                s_QuadIndices.Add(first + 3);
                s_QuadIndices.Add(first);
            }
            return s_QuadIndices;
        }

        public virtual void CalculateLayoutInputHorizontal()
        {
        }

        public virtual void CalculateLayoutInputVertical()
        {
        }

        public virtual float minWidth
        {
            get { return 0f; }
        }

        // The unwrapped width: independent of the box.
        public virtual float preferredWidth
        {
            get
            {
                TextGenerationSettings settings = GetGenerationSettings(Vector2.zero);
                return cachedTextGeneratorForLayout.GetPreferredWidth(m_Text, settings) / pixelsPerUnit;
            }
        }

        public virtual float flexibleWidth
        {
            get { return -1f; }
        }

        public virtual float minHeight
        {
            get { return 0f; }
        }

        // The height wrapped to the box's current width.
        public virtual float preferredHeight
        {
            get
            {
                TextGenerationSettings settings = GetGenerationSettings(new Vector2(rectTransform.rect.size.x, 0f));
                return cachedTextGeneratorForLayout.GetPreferredHeight(m_Text, settings) / pixelsPerUnit;
            }
        }

        public virtual float flexibleHeight
        {
            get { return -1f; }
        }

        public virtual int layoutPriority
        {
            get { return 0; }
        }
    }
}
