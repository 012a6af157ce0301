using System;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    // The mesh builder of UI graphics and the mesh effects: one list per
    // vertex channel plus a triangle list, all taken from the list pools and
    // given back by Dispose, so a graphic can rebuild every frame without
    // allocating. Conversions between UIVertex lists and the channels run
    // in native code (CanvasRenderer's stream functions).
    public class VertexHelper : IDisposable
    {
        List<Vector3> m_Positions = ListPool<Vector3>.Get();
        List<Color32> m_Colors = ListPool<Color32>.Get();
        List<Vector2> m_Uv0S = ListPool<Vector2>.Get();
        List<Vector2> m_Uv1S = ListPool<Vector2>.Get();
        List<Vector3> m_Normals = ListPool<Vector3>.Get();
        List<Vector4> m_Tangents = ListPool<Vector4>.Get();
        List<int> m_Indices = ListPool<int>.Get();

        static readonly Vector4 s_DefaultTangent = new Vector4(1.0f, 0.0f, 0.0f, -1.0f);
        static readonly Vector3 s_DefaultNormal = Vector3.back;

        // Mesh indices are 16-bit: the last index must stay below 65535, and
        // the canvas keeps a margin under that.
        const int kMaxVertices = 65000;

        public VertexHelper()
        {
        }

        // Starts from the mesh's channels and its first sub-mesh's indices.
        public VertexHelper(Mesh m)
        {
            m_Positions.AddRange(m.vertices);
            m_Colors.AddRange(m.colors32);
            m_Uv0S.AddRange(m.uv);
            m_Uv1S.AddRange(m.uv2);
            m_Normals.AddRange(m.normals);
            m_Tangents.AddRange(m.tangents);
            m_Indices.AddRange(m.GetIndices(0));
        }

        // Empties every list; their capacity stays.
        public void Clear()
        {
            m_Positions.Clear();
            m_Colors.Clear();
            m_Uv0S.Clear();
            m_Uv1S.Clear();
            m_Normals.Clear();
            m_Tangents.Clear();
            m_Indices.Clear();
        }

        // Whether there are vertices and every one is fully transparent.
        internal bool AllVerticesTransparent()
        {
            if (m_Colors.Count == 0)
                return false;
            for (int i = 0; i < m_Colors.Count; i++)
                if (m_Colors[i].a != 0)
                    return false;
            return true;
        }

        public int currentVertCount
        {
            get { return m_Positions.Count; }
        }

        public int currentIndexCount
        {
            get { return m_Indices.Count; }
        }

        public void PopulateUIVertex(ref UIVertex vertex, int i)
        {
            vertex.position = m_Positions[i];
            vertex.color = m_Colors[i];
            vertex.uv0 = m_Uv0S[i];
            vertex.uv1 = m_Uv1S[i];
            vertex.normal = m_Normals[i];
            vertex.tangent = m_Tangents[i];
        }

        public void SetUIVertex(UIVertex vertex, int i)
        {
            m_Positions[i] = vertex.position;
            m_Colors[i] = vertex.color;
            m_Uv0S[i] = vertex.uv0;
            m_Uv1S[i] = vertex.uv1;
            m_Normals[i] = vertex.normal;
            m_Tangents[i] = vertex.tangent;
        }

        // Throws ArgumentException at 65000 vertices or more, after the mesh
        // was cleared: the mesh is then empty rather than half written.
        public void FillMesh(Mesh mesh)
        {
            mesh.Clear();
            if (m_Positions.Count >= kMaxVertices)
                throw new ArgumentException(UITexts.kTooManyVertices);
            mesh.SetVertices(m_Positions);
            mesh.SetColors(m_Colors);
            mesh.SetUVs(0, m_Uv0S);
            mesh.SetUVs(1, m_Uv1S);
            mesh.SetNormals(m_Normals);
            mesh.SetTangents(m_Tangents);
            mesh.SetTriangles(m_Indices, 0);
            mesh.RecalculateBounds();
        }

        // The lists go back to their pools; the helper is not used again. A
        // second Dispose does nothing (the pools must not get a null list).
        public void Dispose()
        {
            if (m_Positions == null)
                return;
            ListPool<Vector3>.Release(m_Positions);
            ListPool<Color32>.Release(m_Colors);
            ListPool<Vector2>.Release(m_Uv0S);
            ListPool<Vector2>.Release(m_Uv1S);
            ListPool<Vector3>.Release(m_Normals);
            ListPool<Vector4>.Release(m_Tangents);
            ListPool<int>.Release(m_Indices);
            m_Positions = null;
            m_Colors = null;
            m_Uv0S = null;
            m_Uv1S = null;
            m_Normals = null;
            m_Tangents = null;
            m_Indices = null;
        }

        public void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
        {
            m_Positions.Add(position);
            m_Colors.Add(color);
            m_Uv0S.Add(uv0);
            m_Uv1S.Add(uv1);
            m_Normals.Add(normal);
            m_Tangents.Add(tangent);
        }

        // A flat vertex facing the viewer.
        public void AddVert(Vector3 position, Color32 color, Vector2 uv0)
        {
            AddVert(position, color, uv0, Vector2.zero, s_DefaultNormal, s_DefaultTangent);
        }

        public void AddVert(UIVertex v)
        {
            AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent);
        }

        public void AddTriangle(int idx0, int idx1, int idx2)
        {
            m_Indices.Add(idx0);
            m_Indices.Add(idx1);
            m_Indices.Add(idx2);
        }

        // Four corners, split along the diagonal from the first to the third.
        public void AddUIVertexQuad(UIVertex[] verts)
        {
            int startIndex = currentVertCount;
            for (int i = 0; i < 4; i++)
                AddVert(verts[i].position, verts[i].color, verts[i].uv0, verts[i].uv1, verts[i].normal, verts[i].tangent);
            AddTriangle(startIndex, startIndex + 1, startIndex + 2);
            AddTriangle(startIndex + 2, startIndex + 3, startIndex);
        }

        // The records replace the vertices; the indices are appended as they
        // are (not offset).
        public void AddUIVertexStream(List<UIVertex> verts, List<int> indices)
        {
            if (verts != null)
                CanvasRenderer.AddUIVertexStream(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents);
            if (indices != null)
                m_Indices.AddRange(indices);
        }

        // The first count records replace the vertices, their positions moved
        // to position * scale + offset (x and y), in one native call, so no
        // 76-byte record or position passes through managed code; the indices
        // are appended as they are.
        internal void AddPlacedUIVertexStream(List<UIVertex> verts, int count, float scale, Vector2 offset,
                                              List<int> indices)
        {
            if (verts != null)
                CanvasRenderer.SplitPlacedUIVertexStreamInternal(verts, count, scale, offset.x, offset.y,
                                                                 offset != Vector2.zero, m_Positions, m_Colors,
                                                                 m_Uv0S, m_Uv1S, m_Normals, m_Tangents);
            if (indices != null)
                m_Indices.AddRange(indices);
        }

        // A triangle list, three records a triangle: it replaces everything
        // the helper held, with indices 0 .. n - 1.
        public void AddUIVertexTriangleStream(List<UIVertex> verts)
        {
            if (verts == null)
                return;
            CanvasRenderer.SplitUIVertexStreams(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents,
                                                m_Indices);
        }

        // One record per index (shared vertices repeated), replacing the
        // output list's contents.
        public void GetUIVertexStream(List<UIVertex> stream)
        {
            if (stream == null)
                return;
            CanvasRenderer.CreateUIVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents,
                                                m_Indices);
        }
    }
}
