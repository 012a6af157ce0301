using System;
using System.Collections.Generic;

namespace TavixEngine
{
    // A mesh scripts build and edit. The list setters hand the list itself
    // to native code, which reads its backing array and count, so filling a
    // mesh from reused lists allocates nothing here.
    public sealed partial class Mesh : Object
    {
        public Mesh()
        {
            Internal_Create(this);
        }

        // Keeps the vertex layout.
        public void Clear()
        {
            Clear(true);
        }

        public void SetVertices(List<Vector3> inVertices)
        {
            SetVerticesInternal(inVertices);
        }

        public void SetNormals(List<Vector3> inNormals)
        {
            SetNormalsInternal(inNormals);
        }

        public void SetTangents(List<Vector4> inTangents)
        {
            SetTangentsInternal(inTangents);
        }

        public void SetColors(List<Color32> inColors)
        {
            SetColors32Internal(inColors);
        }

        // The list's count, not its backing array's length, is the number of
        // coordinates; each has two components.
        public void SetUVs(int channel, List<Vector2> uvs)
        {
            SetUVsInternal(ExtractListData(uvs), channel, 2, uvs.Count);
        }

        public void SetTriangles(List<int> inTriangles, int submesh)
        {
            SetTrianglesInternal(inTriangles, submesh);
        }
    }
}
