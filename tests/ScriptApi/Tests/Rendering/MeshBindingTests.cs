using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class MeshBindingTests
    {
        static List<Vector3> Corners()
        {
            return new List<Vector3>
            {
                new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f), new Vector3(1f, 1f, 0f),
            };
        }

        static Mesh Quad(string name)
        {
            Mesh mesh = RenderingFixtures.NewMesh(name);
            RenderingFixtures.SetVertices(mesh, Corners());
            RenderingFixtures.SetTriangles(mesh, new List<int> { 0, 2, 1, 1, 2, 3 }, 0);
            return mesh;
        }

        [Test]
        public void ChannelsSetFromListsReadBack()
        {
            Mesh mesh = Quad("quad");
            var up = new Vector3(0f, 0f, -1f);
            RenderingFixtures.SetNormals(mesh, new List<Vector3> { up, up, up, up });
            var tangent = new Vector4(1f, 0f, 0f, -1f);
            RenderingFixtures.SetTangents(mesh, new List<Vector4> { tangent, tangent, tangent, tangent });
            var red = new Color32(255, 0, 0, 128);
            RenderingFixtures.SetColors(mesh, new List<Color32> { red, red, red, red });
            RenderingFixtures.SetUVs(mesh, 0, new List<Vector2> { Vector2.zero, Vector2.right, Vector2.up, Vector2.one });

            Assert.AreEqual(new Vector3(1f, 1f, 0f), mesh.vertices[3]);
            Assert.AreEqual(4, mesh.normals.Length);
            Assert.AreEqual(up, mesh.normals[2]);
            Assert.AreEqual(tangent, mesh.tangents[1]);
            Assert.AreEqual(red, mesh.colors32[0]);
            Assert.AreEqual(Vector2.one, mesh.uv[3]);
            Assert.AreEqual(0, mesh.uv2.Length, "one texture set: no second");
            int[] indices = mesh.GetIndices(0);
            Assert.AreEqual(6, indices.Length);
            Assert.AreEqual(3, indices[5]);
        }

        [Test]
        public void MeshWithoutVertexStorageGivesEmptyArrays()
        {
            Mesh mesh = RenderingFixtures.NewMesh("empty");
            Assert.IsNotNull(mesh.vertices);
            Assert.AreEqual(0, mesh.vertices.Length);
            Assert.AreEqual(0, mesh.normals.Length);
            Assert.AreEqual(0, mesh.tangents.Length);
            Assert.AreEqual(0, mesh.colors32.Length);
            Assert.AreEqual(0, mesh.uv.Length);
        }

        [Test]
        public void HalfFloatChannelsAreConvertedNotCopiedAsStored()
        {
            Mesh mesh = RenderingFixtures.NewHalfFloatMesh("packed", 3);
            Vector3[] positions = mesh.vertices;
            Assert.AreEqual(3, positions.Length);
            Assert.AreEqual(new Vector3(2f, 0.5f, -2f), positions[2]);
            Assert.AreEqual(new Vector3(0f, 1f, 0f), mesh.normals[2]);
            Assert.AreEqual(new Vector4(1f, 0f, 0f, -1f), mesh.tangents[2]);
        }

        [Test]
        public void UVSetsAreReplacedOrRemovedAndOddDimensionsIgnored()
        {
            Mesh mesh = Quad("uvs");
            Vector2[] uvs = { Vector2.zero, Vector2.right, Vector2.up, Vector2.one };
            RenderingFixtures.SetUVs(mesh, uvs, 1, 2, 4);
            Assert.AreEqual(Vector2.right, mesh.uv2[1]);
            foreach (int dimension in new[] { 1, 5 })
            {
                List<LoggedEntry> log = TestLog.During(delegate { RenderingFixtures.SetUVs(mesh, null, 1, dimension, 0); });
                Assert.AreEqual(0, log.Count, "dimension " + dimension);
                Assert.AreEqual(4, mesh.uv2.Length, "dimension " + dimension + " changes nothing");
            }
            RenderingFixtures.SetUVs(mesh, null, 1, 2, 0);
            Assert.AreEqual(0, mesh.uv2.Length, "a null array removes the set");
        }

        [Test]
        public void ArgumentsOfTheWrongKindRaiseAndChangeNothing()
        {
            Mesh mesh = Quad("checked");
            Assert.Throws<ArgumentException>(delegate { RenderingFixtures.SetVertices(mesh, new List<int> { 1, 2, 3 }); });
            Assert.Throws<ArgumentException>(delegate { RenderingFixtures.SetNormals(mesh, "not a list"); });
            Assert.Throws<ArgumentException>(
                delegate { RenderingFixtures.SetTriangles(mesh, new List<Vector3> { Vector3.one }, 0); });
            Vector3[] wide = { Vector3.one, Vector3.one, Vector3.one, Vector3.one };
            Assert.Throws<ArgumentException>(delegate { RenderingFixtures.SetUVs(mesh, wide, 0, 2, 4); }, "12-byte elements");
            Vector2[] shortArray = { Vector2.one, Vector2.one };
            Assert.Throws<ArgumentException>(delegate { RenderingFixtures.SetUVs(mesh, shortArray, 0, 2, 4); }, "count past the array");
            Assert.Throws<ArgumentException>(delegate { RenderingFixtures.SetUVs(mesh, shortArray, 0, 2, -1); }, "negative count");

            Assert.AreEqual(4, mesh.vertices.Length);
            Assert.AreEqual(new Vector3(1f, 1f, 0f), mesh.vertices[3]);
            Assert.AreEqual(0, mesh.normals.Length);
            Assert.AreEqual(0, mesh.uv.Length);
            Assert.AreEqual(6, mesh.GetIndices(0).Length);
        }

        [Test]
        public void UnreadableMeshLogsEachCallAndOnlyClears()
        {
            Mesh mesh = Quad("Quad");
            RenderingFixtures.SetMeshReadable(mesh, false);
            // call -> its message
            var calls = new List<KeyValuePair<Action, string>>
            {
                new KeyValuePair<Action, string>(delegate { Assert.AreEqual(0, mesh.normals.Length); },
                                                 "Not allowed to access normals on mesh 'Quad'"),
                new KeyValuePair<Action, string>(delegate { Assert.AreEqual(0, mesh.vertices.Length); },
                                                 "Not allowed to access vertices on mesh 'Quad'"),
                new KeyValuePair<Action, string>(delegate { Assert.AreEqual(0, mesh.uv.Length); },
                                                 "Not allowed to access uv on mesh 'Quad'"),
                new KeyValuePair<Action, string>(delegate { Assert.AreEqual(0, mesh.GetIndices(0).Length); },
                                                 "Not allowed to call GetIndices() on mesh 'Quad'"),
                new KeyValuePair<Action, string>(delegate { RenderingFixtures.SetTriangles(mesh, new List<int> { 0, 1, 2 }, 0); },
                                                 "Not allowed to call SetTriangles() on mesh 'Quad'"),
                new KeyValuePair<Action, string>(delegate { RenderingFixtures.SetVertices(mesh, new List<Vector3>()); },
                                                 "Not allowed to access vertices on mesh 'Quad'"),
                new KeyValuePair<Action, string>(delegate { mesh.RecalculateBounds(); },
                                                 "Not allowed to call RecalculateBounds() on mesh 'Quad'"),
            };
            foreach (KeyValuePair<Action, string> call in calls)
                Assert.AreEqual(call.Value, TestLog.Single(call.Key).message);

            RenderingFixtures.SetMeshReadable(mesh, true);
            Assert.AreEqual(4, mesh.vertices.Length, "nothing changed");
            Assert.AreEqual(6, mesh.GetIndices(0).Length);
            RenderingFixtures.SetMeshReadable(mesh, false);
            Assert.AreEqual(0, TestLog.During(delegate { RenderingFixtures.ClearMesh(mesh, false); }).Count);
            RenderingFixtures.SetMeshReadable(mesh, true);
            Assert.AreEqual(0, mesh.vertices.Length, "Clear works on an unreadable mesh");
        }

        [Test]
        public void OutOfRangeSubmeshAndDestroyedMeshes()
        {
            Mesh mesh = Quad("indices");
            LoggedEntry entry = TestLog.Single(delegate { Assert.AreEqual(0, mesh.GetIndices(1).Length); });
            Assert.AreEqual("Failed getting indices. Submesh index is out of bounds.", entry.message);

            Mesh made = (Mesh)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(Mesh));
            RenderingFixtures.CreateMesh(made);
            Assert.IsTrue(made != null, "bound to a new native mesh");
            Assert.AreEqual(0, made.vertices.Length);
            Object.DestroyImmediate(made);
            Assert.Throws<NullReferenceException>(delegate { Vector3[] v = made.vertices; });
            Assert.Throws<NullReferenceException>(delegate { RenderingFixtures.SetVertices(made, Corners()); });
            Assert.IsNull(RenderingFixtures.ExtractListData(null));
        }
    }
}
