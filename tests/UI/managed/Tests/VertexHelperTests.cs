using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class VertexHelperTests
    {
        static UIVertex Vertex(float x, float y)
        {
            UIVertex v = UIVertex.simpleVert;
            v.position = new Vector3(x, y, 0f);
            v.color = new Color32((byte)x, (byte)y, 7, 255);
            v.uv0 = new Vector2(x / 10f, y / 10f);
            v.uv1 = new Vector2(y, x);
            v.tangent = new Vector4(x, y, 1f, 1f);
            return v;
        }

        static UIVertex[] Quad(float x)
        {
            return new[] { Vertex(x, 0f), Vertex(x, 1f), Vertex(x + 1f, 1f), Vertex(x + 1f, 0f) };
        }

        static string Indices(VertexHelper vh)
        {
            var stream = new List<UIVertex>();
            vh.GetUIVertexStream(stream);
            var xy = new List<string>();
            foreach (UIVertex v in stream)
                xy.Add(v.position.x + "," + v.position.y);
            return string.Join(" ", xy);
        }

        static Vector3 PositionAt(VertexHelper vh, int i)
        {
            UIVertex v = new UIVertex();
            vh.PopulateUIVertex(ref v, i);
            return v.position;
        }

        [Test]
        public void BuildsVerticesAndIndices()
        {
            using (var vh = new VertexHelper())
            {
                Assert.AreEqual(0, vh.currentVertCount);
                Assert.AreEqual(0, vh.currentIndexCount);

                vh.AddVert(new Vector3(1f, 2f, 3f), new Color32(1, 2, 3, 4), new Vector2(0.5f, 0.25f));
                UIVertex v = Vertex(9f, 9f);
                vh.PopulateUIVertex(ref v, 0);
                Assert.AreEqual(new Vector3(1f, 2f, 3f), v.position);
                Assert.AreEqual(new Color32(1, 2, 3, 4), v.color);
                Assert.AreEqual(new Vector2(0.5f, 0.25f), v.uv0);
                Assert.AreEqual(new Vector3(0f, 0f, -1f), v.normal);
                Assert.AreEqual(new Vector4(1f, 0f, 0f, -1f), v.tangent);
                Assert.AreEqual(new Vector2(0f, 0f), v.uv1);

                UIVertex full = Vertex(3f, 4f);
                vh.SetUIVertex(full, 0);
                UIVertex back = new UIVertex();
                vh.PopulateUIVertex(ref back, 0);
                Assert.AreEqual(full.uv1, back.uv1);
                Assert.AreEqual(full.tangent, back.tangent);
                Assert.AreEqual(full.color, back.color);
                Assert.Throws<ArgumentOutOfRangeException>(() => vh.PopulateUIVertex(ref back, 1));
                Assert.Throws<ArgumentOutOfRangeException>(() => vh.SetUIVertex(full, -1));

                vh.Clear();
                vh.AddUIVertexQuad(Quad(0f));
                vh.AddUIVertexQuad(Quad(5f));
                Assert.AreEqual(8, vh.currentVertCount);
                Assert.AreEqual("0,0 0,1 1,1 1,1 1,0 0,0 5,0 5,1 6,1 6,1 6,0 5,0", Indices(vh),
                                "0 1 2 2 3 0 4 5 6 6 7 4");
            }
        }

        [Test]
        public void StreamsReplaceTheVerticesAndAppendOrReplaceTheIndices()
        {
            using (var vh = new VertexHelper())
            {
                vh.AddUIVertexQuad(Quad(0f));
                vh.AddUIVertexStream(new List<UIVertex> { Vertex(10f, 0f), Vertex(11f, 0f), Vertex(12f, 0f) },
                                     new List<int> { 0, 1, 2 });
                Assert.AreEqual(3, vh.currentVertCount);
                Assert.AreEqual(9, vh.currentIndexCount);
                Assert.AreEqual(new Vector3(12f, 0f, 0f), PositionAt(vh, 2));
                // The quad's index 3 now names no vertex: refused, output kept.
                var refused = new List<UIVertex>();
                Assert.Throws<ArgumentOutOfRangeException>(() => vh.GetUIVertexStream(refused));
                vh.AddVert(new Vector3(13f, 0f, 0f), new Color32(), Vector2.zero);
                Assert.AreEqual("10,0 11,0 12,0 12,0 13,0 10,0 10,0 11,0 12,0", Indices(vh),
                                "the quad's indices, then 0 1 2 unchanged");

                vh.AddUIVertexStream(null, new List<int> { 2, 1, 0 });
                Assert.AreEqual(4, vh.currentVertCount, "no records: the vertices stay");
                Assert.AreEqual(12, vh.currentIndexCount);

                var triangles = new List<UIVertex>();
                for (int i = 0; i < 6; ++i)
                    triangles.Add(Vertex(20f + i, 1f));
                vh.AddUIVertexTriangleStream(triangles);
                Assert.AreEqual(6, vh.currentVertCount);
                Assert.AreEqual("20,1 21,1 22,1 23,1 24,1 25,1", Indices(vh), "indices 0 .. 5");

                var output = new List<UIVertex> { Vertex(99f, 99f) };
                vh.Clear();
                vh.AddUIVertexQuad(Quad(0f));
                vh.GetUIVertexStream(output);
                Assert.AreEqual(6, output.Count, "replaced, not appended");
                Assert.AreEqual(Quad(0f)[3].tangent, output[4].tangent, "every channel of vertex 3");
                Assert.AreEqual(Quad(0f)[3].uv1, output[4].uv1);
            }
        }

        [Test]
        public void DisposeGivesTheListsBackOnce()
        {
            var vh = new VertexHelper();
            vh.AddVert(Vector3.one, new Color32(), Vector2.zero);
            vh.Dispose();
            Assert.AreEqual(0, TestLog.During(vh.Dispose).Count, "a second Dispose does nothing");
            Assert.Throws<NullReferenceException>(() => vh.AddTriangle(0, 1, 2));
            using (var first = new VertexHelper())
            using (var second = new VertexHelper())
            {
                first.AddTriangle(0, 1, 2);
                Assert.AreEqual(0, second.currentIndexCount, "no list is shared");
                Assert.AreEqual(0, first.currentVertCount, "pooled lists come empty");
            }
        }
    
        [Test]
        public void FillMeshWritesEveryChannelUpToTheVertexLimit()
        {
            var mesh = new Mesh();
            using (var vh = new VertexHelper())
            {
                vh.AddUIVertexQuad(Quad(0f));
                vh.FillMesh(mesh);
            }
            using (var copy = new VertexHelper(mesh))
            {
                Assert.AreEqual(4, copy.currentVertCount);
                Assert.AreEqual(6, copy.currentIndexCount);
                Assert.AreEqual("0,0 0,1 1,1 1,1 1,0 0,0", Indices(copy));
                UIVertex v = new UIVertex();
                copy.PopulateUIVertex(ref v, 3);
                UIVertex expected = Quad(0f)[3];
                Assert.AreEqual(expected.color, v.color);
                Assert.AreEqual(expected.uv0, v.uv0);
                Assert.AreEqual(expected.uv1, v.uv1);
                Assert.AreEqual(expected.normal, v.normal);
                Assert.AreEqual(expected.tangent, v.tangent);
            }

            foreach (int count in new[] { 64999, 65000 })
            {
                using (var vh = new VertexHelper())
                {
                    for (int i = 0; i < count; ++i)
                        vh.AddVert(new Vector3(i, 0f, 0f), new Color32(), Vector2.zero);
                    if (count < 65000)
                    {
                        vh.FillMesh(mesh);
                        Assert.AreEqual(count, mesh.vertices.Length);
                    }
                    else
                    {
                        Assert.Throws<ArgumentException>(() => vh.FillMesh(mesh));
                        Assert.AreEqual(0, mesh.vertices.Length, "the mesh is left empty");
                    }
                }
            }
            Object.DestroyImmediate(mesh);
        }
    }
}
