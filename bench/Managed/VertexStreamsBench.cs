using System.Collections.Generic;
using TavixEngine;

namespace TavixBench
{
    // Splitting 4,000 UI vertices into the six channel lists: the engine's
    // call against a script loop filling the same lists
    // (bench/script_vertex_streams.cpp). Each returns a count so no call is
    // dropped.
    public static class VertexStreamsBench
    {
        const int kVertices = 4000;
        static readonly List<UIVertex> s_Vertices = MakeVertices();
        static readonly List<Vector3> s_Positions = new List<Vector3>(kVertices);
        static readonly List<Color32> s_Colors = new List<Color32>(kVertices);
        static readonly List<Vector2> s_Uv0 = new List<Vector2>(kVertices);
        static readonly List<Vector2> s_Uv1 = new List<Vector2>(kVertices);
        static readonly List<Vector3> s_Normals = new List<Vector3>(kVertices);
        static readonly List<Vector4> s_Tangents = new List<Vector4>(kVertices);

        static List<UIVertex> MakeVertices()
        {
            var vertices = new List<UIVertex>(kVertices);
            for (int i = 0; i < kVertices; i++)
            {
                UIVertex v = UIVertex.simpleVert;
                v.position = new Vector3(i, i * 0.5f, 0f);
                v.uv0 = new Vector2(i * 0.001f, 1f);
                vertices.Add(v);
            }
            return vertices;
        }

        public static int Split(int calls)
        {
            for (int c = 0; c < calls; c++)
                CanvasRenderer.AddUIVertexStream(s_Vertices, s_Positions, s_Colors, s_Uv0, s_Uv1, s_Normals,
                                                 s_Tangents);
            return s_Positions.Count;
        }

        public static int ScriptLoop(int calls)
        {
            for (int c = 0; c < calls; c++)
            {
                s_Positions.Clear();
                s_Colors.Clear();
                s_Uv0.Clear();
                s_Uv1.Clear();
                s_Normals.Clear();
                s_Tangents.Clear();
                for (int i = 0; i < s_Vertices.Count; i++)
                {
                    UIVertex v = s_Vertices[i];
                    s_Positions.Add(v.position);
                    s_Colors.Add(v.color);
                    s_Uv0.Add(v.uv0);
                    s_Uv1.Add(v.uv1);
                    s_Normals.Add(v.normal);
                    s_Tangents.Add(v.tangent);
                }
            }
            return s_Positions.Count;
        }

        public static long AllocatedBytes()
        {
            return System.GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
