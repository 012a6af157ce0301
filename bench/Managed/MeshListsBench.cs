using System;
using System.Collections.Generic;
using TavixEngine;

namespace TavixBench
{
    // A 400-vertex, 600-index mesh refilled from lists through the four list
    // calls scripts make (bench/script_mesh_lists.cpp holds it against the
    // same mesh edits from C++). The lists are made once; each refill
    // allocates nothing.
    public static class MeshListsBench
    {
        static List<Vector3> s_Vertices;
        static List<Vector3> s_Normals;
        static List<Vector2> s_UVs;
        static List<int> s_Triangles;

        static void Build()
        {
            s_Vertices = new List<Vector3>(400);
            s_Normals = new List<Vector3>(400);
            s_UVs = new List<Vector2>(400);
            for (int i = 0; i < 400; ++i)
            {
                int x = i % 20, y = i / 20;
                s_Vertices.Add(new Vector3(x, y, 0f));
                s_Normals.Add(new Vector3(0f, 0f, -1f));
                s_UVs.Add(new Vector2(x / 19f, y / 19f));
            }
            s_Triangles = new List<int>(600);
            for (int q = 0; q < 100; ++q)
            {
                int x = q % 19, y = q / 19, v = y * 20 + x;
                s_Triangles.Add(v);
                s_Triangles.Add(v + 20);
                s_Triangles.Add(v + 1);
                s_Triangles.Add(v + 1);
                s_Triangles.Add(v + 20);
                s_Triangles.Add(v + 21);
            }
        }

        public static int Refill(Mesh mesh, int times)
        {
            if (s_Vertices == null)
                Build();
            for (int i = 0; i < times; ++i)
            {
                mesh.SetVertices(s_Vertices);
                mesh.SetNormals(s_Normals);
                mesh.SetUVs(0, s_UVs);
                mesh.SetTriangles(s_Triangles, 0);
            }
            return times;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
