using System.Collections.Generic;

namespace TavixEngine.UI
{
    // Four shadows, one toward each diagonal, under the graphic.
    [ComponentMenuPath("UI/Effects/Outline", 15)]
    public class Outline : Shadow
    {
        protected Outline()
        {
        }

        // Each pass shadows the copy the previous one appended: after four,
        // the list holds the four tinted copies and the source on top.
        public override void ModifyMesh(VertexHelper vh)
        {
            if (!IsActive())
                return;
            List<UIVertex> verts = ListPool<UIVertex>.Get();
            vh.GetUIVertexStream(verts);

            int neededCapacity = verts.Count * 5;
            if (verts.Capacity < neededCapacity)
                verts.Capacity = neededCapacity;

            Color32 color = effectColor;
            Vector2 distance = effectDistance;
            int start = 0;
            int end = verts.Count;
            ApplyShadowToRange(verts, color, start, verts.Count, distance.x, distance.y);
            start = end;
            end = verts.Count;
            ApplyShadowToRange(verts, color, start, verts.Count, distance.x, -distance.y);
            start = end;
            end = verts.Count;
            ApplyShadowToRange(verts, color, start, verts.Count, -distance.x, distance.y);
            start = end;
            ApplyShadowToRange(verts, color, start, verts.Count, -distance.x, -distance.y);

            vh.Clear();
            vh.AddUIVertexTriangleStream(verts);
            ListPool<UIVertex>.Release(verts);
        }
    }
}
