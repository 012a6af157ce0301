using System;
using System.Collections.Generic;

namespace TavixEngine
{
    // The geometry, materials, colour and clipping of one UI element, which
    // the canvas batches. Most members are native.
    public sealed partial class CanvasRenderer : Component
    {
        public void SetColor(Color color)
        {
            INTERNAL_CALL_SetColor(this, ref color);
        }

        public Color GetColor()
        {
            Color value = default(Color);
            INTERNAL_CALL_GetColor(this, out value);
            return value;
        }

        public void EnableRectClipping(Rect rect)
        {
            INTERNAL_CALL_EnableRectClipping(this, ref rect);
        }

        // The element's one material and its texture: the first slot, made to
        // exist without dropping the slots already there.
        public void SetMaterial(Material material, Texture texture)
        {
            materialCount = Math.Max(1, materialCount);
            SetMaterial(material, 0);
            SetTexture(texture);
        }

        // Native code fills the channel lists and the index list in place.
        public static void SplitUIVertexStreams(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors,
                                                List<Vector2> uv0S, List<Vector2> uv1S, List<Vector3> normals,
                                                List<Vector4> tangents, List<int> indicies)
        {
            SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
            SplitIndiciesStreamsInternal(verts, indicies);
        }

        public static void CreateUIVertexStream(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors,
                                                List<Vector2> uv0S, List<Vector2> uv1S, List<Vector3> normals,
                                                List<Vector4> tangents, List<int> indicies)
        {
            CreateUIVertexStreamInternal(verts, positions, colors, uv0S, uv1S, normals, tangents, indicies);
        }

        // The channels only: the caller keeps its own indices.
        public static void AddUIVertexStream(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors,
                                             List<Vector2> uv0S, List<Vector2> uv1S, List<Vector3> normals,
                                             List<Vector4> tangents)
        {
            SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
        }
    }
}
