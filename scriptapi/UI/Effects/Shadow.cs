using System.Collections.Generic;

namespace TavixEngine.UI
{
    // One tinted copy of the graphic's triangles, offset by effectDistance
    // and drawn behind them.
    [ComponentMenuPath("UI/Effects/Shadow", 14)]
    public class Shadow : BaseMeshEffect
    {
        const float kMaxEffectDistance = 600f;

        [SerializeField]
        Color m_EffectColor = new Color(0f, 0f, 0f, 0.5f);

        [SerializeField]
        Vector2 m_EffectDistance = new Vector2(1f, -1f);

        [SerializeField]
        bool m_UseGraphicAlpha = true;

        protected Shadow()
        {
        }

        public Color effectColor
        {
            get { return m_EffectColor; }
            set
            {
                m_EffectColor = value;
                if (graphic != null)
                    graphic.SetVerticesDirty();
            }
        }

        // Each component within +-600 units.
        public Vector2 effectDistance
        {
            get { return m_EffectDistance; }
            set
            {
                value.x = Mathf.Clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
                value.y = Mathf.Clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
                if (m_EffectDistance == value)
                    return;
                m_EffectDistance = value;
                if (graphic != null)
                    graphic.SetVerticesDirty();
            }
        }

        // Whether a shadow vertex fades with the vertex it copies.
        public bool useGraphicAlpha
        {
            get { return m_UseGraphicAlpha; }
            set
            {
                m_UseGraphicAlpha = value;
                if (graphic != null)
                    graphic.SetVerticesDirty();
            }
        }

        // Turns verts[start, end) into the shadow in place and appends the
        // untouched vertices behind, in the same order: the list is drawn in
        // order, so the source lies on top. Whole triangles while start and
        // end are multiples of three.
        protected void ApplyShadowToRange(List<UIVertex> verts, Color32 color, int start, int end, float x, float y)
        {
            int neededCapacity = verts.Count * 2;
            if (verts.Capacity < neededCapacity)
                verts.Capacity = neededCapacity;
            for (int i = start; i < end; ++i)
            {
                UIVertex vt = verts[i];
                verts.Add(vt);

                Vector3 v = vt.position;
                v.x += x;
                v.y += y;
                vt.position = v;
                Color32 newColor = color;
                if (m_UseGraphicAlpha)
                    newColor.a = (byte)((newColor.a * vt.color.a) / 255);
                vt.color = newColor;
                verts[i] = vt;
            }
        }

        protected void ApplyShadow(List<UIVertex> verts, Color32 color, int start, int end, float x, float y)
        {
            int neededCapacity = verts.Count * 2;
            if (verts.Capacity < neededCapacity)
                verts.Capacity = neededCapacity;
            ApplyShadowToRange(verts, color, start, end, x, y);
        }

        public override void ModifyMesh(VertexHelper vh)
        {
            if (!IsActive())
                return;
            List<UIVertex> output = ListPool<UIVertex>.Get();
            vh.GetUIVertexStream(output);
            ApplyShadow(output, effectColor, 0, output.Count, effectDistance.x, effectDistance.y);
            vh.Clear();
            vh.AddUIVertexTriangleStream(output);
            ListPool<UIVertex>.Release(output);
        }
    }
}
