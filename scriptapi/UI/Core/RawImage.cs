using System;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // Draws a whole texture (any texture, not a sprite) as one quad over the
    // rectangle; the UV rectangle picks the part shown, coordinates beyond
    // 0..1 following the texture's wrap mode.
    [ComponentMenuPath("UI/Raw Image", 12)]
    public class RawImage : MaskableGraphic
    {
        [FormerlySerializedAs("m_Tex")]
        [SerializeField]
        Texture m_Texture;

        [SerializeField]
        Rect m_UVRect = new Rect(0f, 0f, 1f, 1f);

        protected RawImage()
        {
            useLegacyMeshGeneration = false;
        }

        // The texture drawn: its own, else the material's, else white.
        public override Texture mainTexture
        {
            get
            {
                if (m_Texture != null)
                    return m_Texture;
                Material mat = material;
                if (mat != null && mat.mainTexture != null)
                    return mat.mainTexture;
                return s_WhiteTexture;
            }
        }

        public Texture texture
        {
            get { return m_Texture; }
            set
            {
                if (m_Texture == value)
                    return;
                m_Texture = value;
                SetVerticesDirty();
                SetMaterialDirty();
            }
        }

        public Rect uvRect
        {
            get { return m_UVRect; }
            set
            {
                if (m_UVRect.x == value.x && m_UVRect.y == value.y && m_UVRect.width == value.width &&
                    m_UVRect.height == value.height)
                    return;
                m_UVRect = value;
                SetVerticesDirty();
            }
        }

        // The texture's pixels under the UV rectangle, rounded half to even;
        // the rect transform's own change notices dirty the graphic.
        public override void SetNativeSize()
        {
            Texture tex = mainTexture;
            if (tex == null)
                return;
            float w = Mathf.Round(tex.width * uvRect.width);
            float h = Mathf.Round(tex.height * uvRect.height);
            rectTransform.anchorMax = rectTransform.anchorMin;
            rectTransform.sizeDelta = new Vector2(w, h);
        }

        protected override void OnPopulateMesh(VertexHelper vh)
        {
            Texture tex = mainTexture;
            vh.Clear();
            if (tex == null)
                return;

            Rect r = GetPixelAdjustedRect();
            var v = new Vector4(r.x, r.y, r.x + r.width, r.y + r.height);
            Color32 color32 = color;
            vh.AddVert(new Vector3(v.x, v.y), color32, new Vector2(m_UVRect.xMin, m_UVRect.yMin));
            vh.AddVert(new Vector3(v.x, v.w), color32, new Vector2(m_UVRect.xMin, m_UVRect.yMax));
            vh.AddVert(new Vector3(v.z, v.w), color32, new Vector2(m_UVRect.xMax, m_UVRect.yMax));
            vh.AddVert(new Vector3(v.z, v.y), color32, new Vector2(m_UVRect.xMax, m_UVRect.yMin));
            vh.AddTriangle(0, 1, 2);
            vh.AddTriangle(2, 3, 0);
        }
    }
}
