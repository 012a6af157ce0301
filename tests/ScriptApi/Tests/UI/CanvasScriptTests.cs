using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class CanvasScriptTests
    {
        static int s_Heard;
        static void Hear() { s_Heard++; }
        static void NeverAdded() { s_Heard += 100; }

        [Test]
        public void WillRenderRunsItsListenersAndNothingWithoutThem()
        {
            s_Heard = 0;
            Canvas.ForceUpdateCanvases();
            Canvas.willRenderCanvases -= NeverAdded;
            Canvas.ForceUpdateCanvases();
            Canvas.willRenderCanvases += Hear;
            try
            {
                Canvas.willRenderCanvases -= NeverAdded;
                Canvas.ForceUpdateCanvases();
                Assert.AreEqual(1, s_Heard, "removing a handler never added leaves the others");
            }
            finally
            {
                Canvas.willRenderCanvases -= Hear;
            }
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual(1, s_Heard);
        }

        [Test]
        public void ARaycastLocationIsValidExactlyWhenTheGroupBlocks()
        {
            GameObject go = TestObjects.NewGameObject("group");
            CanvasGroup group = (CanvasGroup)TestObjects.AddComponent(go, typeof(CanvasGroup));
            Camera camera = DrawingFakes.NewCamera("camera");
            foreach (bool blocks in new[] { true, false })
            {
                UIFakes.SetBlocksRaycasts(group, blocks);
                Assert.AreEqual(blocks, group.IsRaycastLocationValid(Vector2.zero, null));
                Assert.AreEqual(blocks, group.IsRaycastLocationValid(new Vector2(-1e9f, float.NaN), camera));
            }
        }

        [Test]
        public void SetMaterialWithATextureKeepsTheSlotsThereAreAndFillsTheFirst()
        {
            GameObject go = TestObjects.NewGameObject("renderer");
            CanvasRenderer renderer = (CanvasRenderer)TestObjects.AddComponent(go, typeof(CanvasRenderer));
            Material material = DrawingFakes.NewMaterial();
            foreach (int count in new[] { 0, 3 })
            {
                renderer.materialCount = count;
                renderer.SetMaterial(material, (Texture)null);
                Assert.AreEqual(Math.Max(1, count), renderer.materialCount, "material count " + count);
            }
        }

        [Test]
        public void VertexStreamsPassTheirListsInOrder()
        {
            // Every channel of the two vertices differs, so a list in the
            // wrong place shows.
            var verts = new List<UIVertex>();
            for (int i = 1; i <= 2; i++)
            {
                UIVertex v = new UIVertex();
                v.position = new Vector3(i, 0, 0);
                v.color = new Color32((byte)i, 0, 0, 0);
                v.uv0 = new Vector2(i, 1);
                v.uv1 = new Vector2(i, 2);
                v.normal = new Vector3(i, 3, 0);
                v.tangent = new Vector4(i, 4, 0, 0);
                verts.Add(v);
            }
            var positions = new List<Vector3>();
            var colors = new List<Color32>();
            var uv0s = new List<Vector2>();
            var uv1s = new List<Vector2>();
            var normals = new List<Vector3>();
            var tangents = new List<Vector4>();
            var indices = new List<int>();

            CanvasRenderer.SplitUIVertexStreams(verts, positions, colors, uv0s, uv1s, normals, tangents, indices);
            Assert.AreEqual(new Vector3(2, 0, 0), positions[1]);
            Assert.AreEqual(new Color32(2, 0, 0, 0), colors[1]);
            Assert.AreEqual(new Vector2(2, 1), uv0s[1]);
            Assert.AreEqual(new Vector2(2, 2), uv1s[1]);
            Assert.AreEqual(new Vector3(2, 3, 0), normals[1]);
            Assert.AreEqual(new Vector4(2, 4, 0, 0), tangents[1]);
            Assert.AreEqual("0 1", string.Join(" ", indices));

            indices.Reverse();
            var rebuilt = new List<UIVertex>();
            CanvasRenderer.CreateUIVertexStream(rebuilt, positions, colors, uv0s, uv1s, normals, tangents, indices);
            Assert.AreEqual(2, rebuilt.Count);
            Assert.AreEqual(verts[1], rebuilt[0]);
            Assert.AreEqual(verts[0], rebuilt[1]);

            CanvasRenderer.AddUIVertexStream(rebuilt, positions, colors, uv0s, uv1s, normals, tangents);
            Assert.AreEqual(new Vector3(2, 0, 0), positions[0], "adding splits the vertices again");
        }

        [Test]
        public void ADefaultVertexIsZeroAndTheSimpleVertexFacesTheViewer()
        {
            UIVertex zero = new UIVertex();
            Assert.AreEqual(Vector3.zero, zero.position);
            Assert.AreEqual(Vector3.zero, zero.normal);
            Assert.AreEqual(new Color32(0, 0, 0, 0), zero.color);
            Assert.AreEqual(new Vector4(0f, 0f, 0f, 0f), zero.tangent);

            UIVertex simple = UIVertex.simpleVert;
            Assert.AreEqual(Vector3.zero, simple.position);
            Assert.AreEqual(new Vector3(0f, 0f, -1f), simple.normal);
            Assert.AreEqual(new Color32(255, 255, 255, 255), simple.color);
            Assert.AreEqual(Vector2.zero, simple.uv0);
            Assert.AreEqual(Vector2.zero, simple.uv1);
            Assert.AreEqual(new Vector4(1f, 0f, 0f, -1f), simple.tangent);
        }
    }
}
