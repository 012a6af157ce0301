using System;
using TavixEngine.Serialization;
using TavixEngine.Sprites;

namespace TavixEngine.UI
{
    // Draws a sprite over the rectangle: stretched (simple), as a nine-slice
    // (sliced), with a repeated centre between its borders (tiled) or partly
    // revealed (filled, ImageFill.cs). It answers the layout's size queries
    // from the sprite and can refuse pointer hits on transparent pixels.
    //
    // The sprite drawn is the override sprite while one is set (sprite-swap
    // transitions), else the assigned one. Every rebuild writes straight into
    // the shared vertex helper; the only other storage is the class-wide
    // scratch below, so a rebuild allocates nothing. Main thread only.
    [ComponentMenuPath("UI/Image", 11)]
    public partial class Image : MaskableGraphic, ISerializationCallbackReceiver, ILayoutElement, ICanvasRaycastFilter
    {
        public enum Type
        {
            Simple = 0,
            Sliced = 1,
            Tiled = 2,
            Filled = 3
        }

        [FormerlySerializedAs("m_Frame")]
        [SerializeField]
        Sprite m_Sprite;

        [SerializeField]
        Type m_Type = Type.Simple;

        [SerializeField]
        bool m_PreserveAspect = false;

        [SerializeField]
        bool m_FillCenter = true;

        [SerializeField]
        FillMethod m_FillMethod = FillMethod.Radial360;

        [ValueRange(0f, 1f)]
        [SerializeField]
        float m_FillAmount = 1.0f;

        [SerializeField]
        bool m_FillClockwise = true;

        [SerializeField]
        int m_FillOrigin;

        [NonSerialized]
        Sprite m_OverrideSprite;

        [NonSerialized]
        float m_EventAlphaThreshold = 1f;

        // Sliced drawing's four column and row lines, and their UVs.
        static readonly Vector2[] s_VertScratch = new Vector2[4];
        static readonly Vector2[] s_UVScratch = new Vector2[4];

        // A tiled image draws at most this many quads: the mesh must stay
        // below 65000 vertices.
        const int kMaxTiledQuads = (65000 - 1) / 4;

        protected Image()
        {
            useLegacyMeshGeneration = false;
        }

        public Sprite sprite
        {
            get { return m_Sprite; }
            set
            {
                if (PropertySetter.SetClass(ref m_Sprite, value))
                    SetAllDirty();
            }
        }

        // Reads the sprite drawn: the override while one is set.
        public Sprite overrideSprite
        {
            get { return activeSprite; }
            set
            {
                if (PropertySetter.SetClass(ref m_OverrideSprite, value))
                    SetAllDirty();
            }
        }

        Sprite activeSprite
        {
            get { return m_OverrideSprite != null ? m_OverrideSprite : m_Sprite; }
        }

        public Type type
        {
            get { return m_Type; }
            set
            {
                if (m_Type == value)
                    return;
                m_Type = value;
                SetVerticesDirty();
            }
        }

        public bool preserveAspect
        {
            get { return m_PreserveAspect; }
            set
            {
                if (PropertySetter.SetStruct(ref m_PreserveAspect, value))
                    SetVerticesDirty();
            }
        }

        public bool fillCenter
        {
            get { return m_FillCenter; }
            set
            {
                if (PropertySetter.SetStruct(ref m_FillCenter, value))
                    SetVerticesDirty();
            }
        }

        // Each method numbers its origins from 0, so a new method starts at 0.
        public FillMethod fillMethod
        {
            get { return m_FillMethod; }
            set
            {
                if (m_FillMethod == value)
                    return;
                m_FillMethod = value;
                SetVerticesDirty();
                m_FillOrigin = 0;
            }
        }

        public float fillAmount
        {
            get { return m_FillAmount; }
            set
            {
                if (PropertySetter.SetStruct(ref m_FillAmount, ClampFill(value)))
                    SetVerticesDirty();
            }
        }

        public bool fillClockwise
        {
            get { return m_FillClockwise; }
            set
            {
                if (PropertySetter.SetStruct(ref m_FillClockwise, value))
                    SetVerticesDirty();
            }
        }

        public int fillOrigin
        {
            get { return m_FillOrigin; }
            set
            {
                if (PropertySetter.SetStruct(ref m_FillOrigin, value))
                    SetVerticesDirty();
            }
        }

        // Pointer hits on pixels whose alpha is below this are refused; at 1
        // or more no pixel is read.
        public float eventAlphaThreshold
        {
            get { return m_EventAlphaThreshold; }
            set { m_EventAlphaThreshold = value; }
        }

        // The property behind the field's former name; its callers must move
        // to sprite.
        [Obsolete("Not supported anymore.", true)]
        public Sprite frame
        {
            get { return null; }
            set { }
        }

        // [0, 1]; NaN counts as an empty fill, so no vertex is ever NaN.
        static float ClampFill(float value)
        {
            return value > 0f ? (value < 1f ? value : 1f) : 0f;
        }

        public override Texture mainTexture
        {
            get
            {
                Sprite active = activeSprite;
                if (active != null)
                    return active.texture;
                Material mat = material;
                if (mat != null && mat.mainTexture != null)
                    return mat.mainTexture;
                return s_WhiteTexture;
            }
        }

        public bool hasBorder
        {
            get
            {
                Sprite active = activeSprite;
                return active != null && active.border.sqrMagnitude > 0f;
            }
        }

        // Sprite pixels per canvas reference pixel: the assigned sprite's
        // density against the canvas's (100 for either that is missing).
        public float pixelsPerUnit
        {
            get
            {
                float spritePixelsPerUnit = 100f;
                if (m_Sprite != null)
                    spritePixelsPerUnit = m_Sprite.pixelsPerUnit;
                float referencePixelsPerUnit = 100f;
                Canvas c = canvas;
                if (c != null)
                    referencePixelsPerUnit = c.referencePixelsPerUnit;
                return spritePixelsPerUnit / referencePixelsPerUnit;
            }
        }

        // ---- Loading ----

        public virtual void OnBeforeSerialize()
        {
        }

        // Stored data may hold any origin and amount: an origin the method
        // does not know starts over at 0, the amount is clamped.
        public virtual void OnAfterDeserialize()
        {
            if (m_FillOrigin < 0)
                m_FillOrigin = 0;
            else if ((m_FillMethod == FillMethod.Horizontal || m_FillMethod == FillMethod.Vertical) && m_FillOrigin > 1)
                m_FillOrigin = 0;
            else if (m_FillOrigin > 3)
                m_FillOrigin = 0;
            m_FillAmount = ClampFill(m_FillAmount);
        }

        // ---- Geometry ----

        protected override void OnPopulateMesh(VertexHelper toFill)
        {
            if (activeSprite == null)
            {
                base.OnPopulateMesh(toFill);
                return;
            }
            switch (m_Type)
            {
            case Type.Simple:
                GenerateSimpleSprite(toFill, m_PreserveAspect);
                break;
            case Type.Sliced:
                GenerateSlicedSprite(toFill);
                break;
            case Type.Tiled:
                GenerateTiledSprite(toFill);
                break;
            case Type.Filled:
                GenerateFilledSprite(toFill, m_PreserveAspect);
                break;
            default:
                // The helper is shared: left as it is it would hold the last
                // graphic's mesh.
                toFill.Clear();
                break;
            }
        }

        // Left, bottom, right, top of the sprite's drawn area (its rectangle
        // less the packing's transparent margins), in local space.
        Vector4 GetDrawingDimensions(bool shouldPreserveAspect)
        {
            Sprite active = activeSprite;
            Vector4 padding = active == null ? Vector4.zero : DataUtility.GetPadding(active);
            Vector2 size = Vector2.zero;
            if (active != null)
            {
                Rect spriteRect = active.rect;
                size = new Vector2(spriteRect.width, spriteRect.height);
            }

            Rect r = GetPixelAdjustedRect();
            float spriteW = Mathf.Round(size.x);
            float spriteH = Mathf.Round(size.y);
            // A sprite less than half a pixel wide has no margins to keep
            // (dividing by its 0 would make every position NaN).
            var v = new Vector4(0f, 0f, 1f, 1f);
            if (spriteW != 0f)
            {
                v.x = padding.x / spriteW;
                v.z = (spriteW - padding.z) / spriteW;
            }
            if (spriteH != 0f)
            {
                v.y = padding.y / spriteH;
                v.w = (spriteH - padding.w) / spriteH;
            }

            if (shouldPreserveAspect && size.sqrMagnitude > 0f)
            {
                float spriteRatio = size.x / size.y;
                float rectRatio = r.width / r.height;
                if (spriteRatio > rectRatio)
                {
                    float oldHeight = r.height;
                    r.height = r.width * (1f / spriteRatio);
                    r.y += (oldHeight - r.height) * rectTransform.pivot.y;
                }
                else
                {
                    float oldWidth = r.width;
                    r.width = r.height * spriteRatio;
                    r.x += (oldWidth - r.width) * rectTransform.pivot.x;
                }
            }

            return new Vector4(r.x + r.width * v.x, r.y + r.height * v.y, r.x + r.width * v.z, r.y + r.height * v.w);
        }

        void GenerateSimpleSprite(VertexHelper vh, bool lPreserveAspect)
        {
            Vector4 v = GetDrawingDimensions(lPreserveAspect);
            Sprite active = activeSprite;
            Vector4 uv = active != null ? DataUtility.GetOuterUV(active) : Vector4.zero;
            Color32 color32 = color;
            vh.Clear();
            vh.AddVert(new Vector3(v.x, v.y), color32, new Vector2(uv.x, uv.y));
            vh.AddVert(new Vector3(v.x, v.w), color32, new Vector2(uv.x, uv.w));
            vh.AddVert(new Vector3(v.z, v.w), color32, new Vector2(uv.z, uv.w));
            vh.AddVert(new Vector3(v.z, v.y), color32, new Vector2(uv.z, uv.y));
            vh.AddTriangle(0, 1, 2);
            vh.AddTriangle(2, 3, 0);
        }

        void GenerateSlicedSprite(VertexHelper toFill)
        {
            if (!hasBorder)
            {
                GenerateSimpleSprite(toFill, false);
                return;
            }

            Sprite active = activeSprite;
            Vector4 outer = DataUtility.GetOuterUV(active);
            Vector4 inner = DataUtility.GetInnerUV(active);
            Vector4 padding = DataUtility.GetPadding(active);
            Vector4 border = active.border;

            Rect rect = GetPixelAdjustedRect();
            float ppu = pixelsPerUnit;
            Vector4 adjusted = GetAdjustedBorders(border / ppu, rect);
            padding = padding / ppu;

            s_VertScratch[0] = new Vector2(padding.x, padding.y);
            s_VertScratch[3] = new Vector2(rect.width - padding.z, rect.height - padding.w);
            s_VertScratch[1].x = adjusted.x;
            s_VertScratch[1].y = adjusted.y;
            s_VertScratch[2].x = rect.width - adjusted.z;
            s_VertScratch[2].y = rect.height - adjusted.w;
            for (int i = 0; i < 4; ++i)
            {
                s_VertScratch[i].x += rect.x;
                s_VertScratch[i].y += rect.y;
            }

            s_UVScratch[0] = new Vector2(outer.x, outer.y);
            s_UVScratch[1] = new Vector2(inner.x, inner.y);
            s_UVScratch[2] = new Vector2(inner.z, inner.w);
            s_UVScratch[3] = new Vector2(outer.z, outer.w);

            Color32 color32 = color;
            toFill.Clear();
            for (int x = 0; x < 3; ++x)
            {
                int x2 = x + 1;
                for (int y = 0; y < 3; ++y)
                {
                    if (!m_FillCenter && x == 1 && y == 1)
                        continue;
                    int y2 = y + 1;
                    AddQuad(toFill, new Vector2(s_VertScratch[x].x, s_VertScratch[y].y),
                            new Vector2(s_VertScratch[x2].x, s_VertScratch[y2].y), color32,
                            new Vector2(s_UVScratch[x].x, s_UVScratch[y].y),
                            new Vector2(s_UVScratch[x2].x, s_UVScratch[y2].y));
                }
            }
        }

        // A centre of repeated tiles between the borders, the edges repeated
        // along them and the four corners once. A tile size that is not a
        // positive number (no centre left between the borders, a density of
        // 0) gives that axis one stretched tile; a count that would reach
        // the mesh's vertex limit makes the tiles larger until it fits. The
        // loops count tiles instead of stepping a float, which stops moving
        // once the tile is small against the position.
        void GenerateTiledSprite(VertexHelper toFill)
        {
            Sprite active = activeSprite;
            Vector4 outer = DataUtility.GetOuterUV(active);
            Vector4 inner = DataUtility.GetInnerUV(active);
            Vector4 border = active.border;
            Rect spriteRect = active.rect;

            Rect rect = GetPixelAdjustedRect();
            float ppu = pixelsPerUnit;
            float tileWidth = (spriteRect.width - border.x - border.z) / ppu;
            float tileHeight = (spriteRect.height - border.y - border.w) / ppu;
            Vector4 adjusted = GetAdjustedBorders(border / ppu, rect);

            var uvMin = new Vector2(inner.x, inner.y);
            var uvMax = new Vector2(inner.z, inner.w);

            float xMin = adjusted.x;
            float xMax = rect.width - adjusted.z;
            float yMin = adjusted.y;
            float yMax = rect.height - adjusted.w;

            toFill.Clear();
            bool drawBorder = hasBorder;
            double columns = TileCount(xMin, xMax, ref tileWidth);
            double rows = TileCount(yMin, yMax, ref tileHeight);
            while (TiledQuads(columns, rows, drawBorder) > kMaxTiledQuads)
            {
                if (columns >= rows)
                {
                    tileWidth *= 2f;
                    columns = TileCount(xMin, xMax, ref tileWidth);
                }
                else
                {
                    tileHeight *= 2f;
                    rows = TileCount(yMin, yMax, ref tileHeight);
                }
            }
            int nx = (int)columns, ny = (int)rows;
            Color32 color32 = color;
            var offset = new Vector2(rect.x, rect.y);

            if (m_FillCenter)
            {
                for (int j = 0; j < ny; ++j)
                {
                    float y1 = yMin + j * tileHeight;
                    float y2 = y1 + tileHeight;
                    float clippedY = ClipTile(y1, ref y2, yMax, uvMin.y, uvMax.y);
                    for (int i = 0; i < nx; ++i)
                    {
                        float x1 = xMin + i * tileWidth;
                        float x2 = x1 + tileWidth;
                        float clippedX = ClipTile(x1, ref x2, xMax, uvMin.x, uvMax.x);
                        AddQuad(toFill, new Vector2(x1, y1) + offset, new Vector2(x2, y2) + offset, color32, uvMin,
                                new Vector2(clippedX, clippedY));
                    }
                }
            }

            if (!drawBorder)
                return;

            for (int j = 0; j < ny; ++j)
            {
                float y1 = yMin + j * tileHeight;
                float y2 = y1 + tileHeight;
                float clippedY = ClipTile(y1, ref y2, yMax, uvMin.y, uvMax.y);
                AddQuad(toFill, new Vector2(0, y1) + offset, new Vector2(xMin, y2) + offset, color32,
                        new Vector2(outer.x, uvMin.y), new Vector2(uvMin.x, clippedY));
                AddQuad(toFill, new Vector2(xMax, y1) + offset, new Vector2(rect.width, y2) + offset, color32,
                        new Vector2(uvMax.x, uvMin.y), new Vector2(outer.z, clippedY));
            }

            for (int i = 0; i < nx; ++i)
            {
                float x1 = xMin + i * tileWidth;
                float x2 = x1 + tileWidth;
                float clippedX = ClipTile(x1, ref x2, xMax, uvMin.x, uvMax.x);
                AddQuad(toFill, new Vector2(x1, 0) + offset, new Vector2(x2, yMin) + offset, color32,
                        new Vector2(uvMin.x, outer.y), new Vector2(clippedX, uvMin.y));
                AddQuad(toFill, new Vector2(x1, yMax) + offset, new Vector2(x2, rect.height) + offset, color32,
                        new Vector2(uvMin.x, uvMax.y), new Vector2(clippedX, outer.w));
            }

            AddQuad(toFill, new Vector2(0, 0) + offset, new Vector2(xMin, yMin) + offset, color32,
                    new Vector2(outer.x, outer.y), new Vector2(uvMin.x, uvMin.y));
            AddQuad(toFill, new Vector2(xMax, 0) + offset, new Vector2(rect.width, yMin) + offset, color32,
                    new Vector2(uvMax.x, outer.y), new Vector2(outer.z, uvMin.y));
            AddQuad(toFill, new Vector2(0, yMax) + offset, new Vector2(xMin, rect.height) + offset, color32,
                    new Vector2(outer.x, uvMax.y), new Vector2(uvMin.x, outer.w));
            AddQuad(toFill, new Vector2(xMax, yMax) + offset, new Vector2(rect.width, rect.height) + offset, color32,
                    new Vector2(uvMax.x, uvMax.y), new Vector2(outer.z, outer.w));
        }

        // How many tiles start in [min, max): none for an empty (or NaN)
        // span; a tile that is not a positive finite size becomes the span.
        static double TileCount(float min, float max, ref float tile)
        {
            float span = max - min;
            if (!(span > 0f))
                return 0.0;
            if (!(tile > 0f) || float.IsInfinity(tile))
                tile = span;
            double count = Math.Ceiling((double)span / tile);
            return count >= 1.0 ? count : 1.0;
        }

        static double TiledQuads(double columns, double rows, bool border)
        {
            return columns * rows + (border ? 2.0 * (columns + rows) + 4.0 : 0.0);
        }

        // Clips a tile at the span's end; answers the UV the clipped edge gets.
        static float ClipTile(float start, ref float end, float max, float uvMin, float uvMax)
        {
            if (end <= max)
                return uvMax;
            float clipped = uvMin + (max - start) * (uvMax - uvMin) / (end - start);
            end = max;
            return clipped;
        }

        // Four vertices of the image's colour and two triangles.
        static void AddQuad(VertexHelper vertexHelper, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin,
                            Vector2 uvMax)
        {
            int startIndex = vertexHelper.currentVertCount;
            vertexHelper.AddVert(new Vector3(posMin.x, posMin.y, 0), color, new Vector2(uvMin.x, uvMin.y));
            vertexHelper.AddVert(new Vector3(posMin.x, posMax.y, 0), color, new Vector2(uvMin.x, uvMax.y));
            vertexHelper.AddVert(new Vector3(posMax.x, posMax.y, 0), color, new Vector2(uvMax.x, uvMax.y));
            vertexHelper.AddVert(new Vector3(posMax.x, posMin.y, 0), color, new Vector2(uvMax.x, uvMin.y));
            vertexHelper.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
            vertexHelper.AddTriangle(startIndex + 2, startIndex + 3, startIndex);
        }

        static void AddQuad(VertexHelper vertexHelper, Vector3[] quadPositions, Color32 color, Vector3[] quadUVs)
        {
            int startIndex = vertexHelper.currentVertCount;
            for (int i = 0; i < 4; ++i)
                vertexHelper.AddVert(quadPositions[i], color, new Vector2(quadUVs[i].x, quadUVs[i].y));
            vertexHelper.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
            vertexHelper.AddTriangle(startIndex + 2, startIndex + 3, startIndex);
        }

        // Borders wider (or taller) together than the rectangle shrink in
        // proportion, so the centre never turns inside out.
        static Vector4 GetAdjustedBorders(Vector4 border, Rect rect)
        {
            for (int axis = 0; axis <= 1; axis++)
            {
                float combinedBorders = border[axis] + border[axis + 2];
                float size = axis == 0 ? rect.width : rect.height;
                if (size < combinedBorders && combinedBorders != 0)
                {
                    float borderScaleRatio = size / combinedBorders;
                    border[axis] *= borderScaleRatio;
                    border[axis + 2] *= borderScaleRatio;
                }
            }
            return border;
        }

        // ---- Size ----

        // The sprite's own size in canvas units.
        public override void SetNativeSize()
        {
            Sprite active = activeSprite;
            if (active == null)
                return;
            Rect spriteRect = active.rect;
            float w = spriteRect.width / pixelsPerUnit;
            float h = spriteRect.height / pixelsPerUnit;
            rectTransform.anchorMax = rectTransform.anchorMin;
            rectTransform.sizeDelta = new Vector2(w, h);
            SetAllDirty();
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

        // A sliced or tiled image wants its borders; the others the sprite.
        public virtual float preferredWidth
        {
            get
            {
                Sprite active = activeSprite;
                if (active == null)
                    return 0f;
                if (m_Type == Type.Sliced || m_Type == Type.Tiled)
                    return DataUtility.GetMinSize(active).x / pixelsPerUnit;
                return active.rect.width / pixelsPerUnit;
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

        public virtual float preferredHeight
        {
            get
            {
                Sprite active = activeSprite;
                if (active == null)
                    return 0f;
                if (m_Type == Type.Sliced || m_Type == Type.Tiled)
                    return DataUtility.GetMinSize(active).y / pixelsPerUnit;
                return active.rect.height / pixelsPerUnit;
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

        // ---- Hit test ----

        // Accepts the point where the sprite's alpha under it reaches the
        // threshold. A texture whose pixels cannot be read (or a sprite
        // whose texture rectangle is unknown) cannot refuse anything: that
        // is logged and the point accepted.
        public virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera)
        {
            if (m_EventAlphaThreshold >= 1f)
                return true;
            Sprite active = activeSprite;
            if (active == null)
                return true;
            Texture2D texture = active.texture;
            if (texture == null)
                return true;

            Vector2 local;
            RectTransformUtility.ScreenPointToLocalPointInRectangle(rectTransform, screenPoint, eventCamera, out local);
            Rect rect = GetPixelAdjustedRect();
            Vector2 pivot = rectTransform.pivot;
            local.x += pivot.x * rect.width;
            local.y += pivot.y * rect.height;
            local = MapCoordinate(local, rect);

            try
            {
                Rect spriteRect = active.textureRect;
                var normalized = new Vector2(local.x / spriteRect.width, local.y / spriteRect.height);
                float x = Mathf.Lerp(spriteRect.x, spriteRect.xMax, normalized.x) / texture.width;
                float y = Mathf.Lerp(spriteRect.y, spriteRect.yMax, normalized.y) / texture.height;
                return texture.GetPixelBilinear(x, y).a >= m_EventAlphaThreshold;
            }
            catch (TavixException e)
            {
                Debug.LogError(string.Format(UITexts.kImageUnreadableHitTest, e.Message), this);
                return true;
            }
        }

        // A point relative to the rectangle's lower-left corner, as a pixel
        // of the drawn sprite: the borders of a sliced or tiled image keep
        // their pixels, the centre stretches or repeats.
        Vector2 MapCoordinate(Vector2 local, Rect rect)
        {
            Sprite active = activeSprite;
            Rect spriteRect = active.rect;
            if (m_Type == Type.Simple || m_Type == Type.Filled)
                return new Vector2(local.x * spriteRect.width / rect.width, local.y * spriteRect.height / rect.height);

            Vector4 border = active.border;
            Vector4 adjustedBorder = GetAdjustedBorders(border / pixelsPerUnit, rect);
            for (int i = 0; i < 2; i++)
            {
                float rectSize = i == 0 ? rect.width : rect.height;
                float spriteSize = i == 0 ? spriteRect.width : spriteRect.height;
                if (local[i] <= adjustedBorder[i])
                    continue;
                if (rectSize - local[i] <= adjustedBorder[i + 2])
                {
                    local[i] -= rectSize - spriteSize;
                    continue;
                }
                if (m_Type == Type.Sliced)
                {
                    float lerp = Mathf.InverseLerp(adjustedBorder[i], rectSize - adjustedBorder[i + 2], local[i]);
                    local[i] = Mathf.Lerp(border[i], spriteSize - border[i + 2], lerp);
                }
                else
                {
                    local[i] -= adjustedBorder[i];
                    local[i] = Mathf.Repeat(local[i], spriteSize - border[i] - border[i + 2]);
                    local[i] += border[i];
                }
            }
            return local;
        }
    }
}
