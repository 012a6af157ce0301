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
            UIFakes.Reset();
            CanvasGroup group = new CanvasGroup();
            Camera camera = DrawingFakes.NewCamera("camera");
            foreach (bool blocks in new[] { true, false })
            {
                UIFakes.SetBlocksRaycasts(blocks);
                Assert.AreEqual(blocks, group.IsRaycastLocationValid(Vector2.zero, null));
                Assert.AreEqual(blocks, group.IsRaycastLocationValid(new Vector2(-1e9f, float.NaN), camera));
            }
        }

        [Test]
        public void SetMaterialWithATextureKeepsTheSlotsThereAreAndFillsTheFirst()
        {
            CanvasRenderer renderer = new CanvasRenderer();
            Material material = DrawingFakes.NewMaterial();
            foreach (int count in new[] { 0, 3 })
            {
                UIFakes.Reset();
                UIFakes.SetMaterialCount(count);
                renderer.SetMaterial(material, (Texture)null);
                Assert.AreEqual("get_materialCount\n" +
                                "set_materialCount(" + Math.Max(1, count) + ")\n" +
                                "SetMaterial(unnamed, 0)\n" +
                                "SetTexture(null)\n",
                                UIFakes.TakeCalls(), "material count " + count);
            }
        }

        [Test]
        public void VertexStreamsPassTheirListsInOrder()
        {
            UIFakes.Reset();
            // Lists of 1 to 8 items, so the log shows which went where.
            var verts = new List<UIVertex>(new UIVertex[1]);
            var positions = new List<Vector3>(new Vector3[2]);
            var colors = new List<Color32>(new Color32[3]);
            var uv0s = new List<Vector2>(new Vector2[4]);
            var uv1s = new List<Vector2>(new Vector2[5]);
            var normals = new List<Vector3>(new Vector3[6]);
            var tangents = new List<Vector4>(new Vector4[7]);
            var indices = new List<int>(new int[8]);

            CanvasRenderer.AddUIVertexStream(verts, positions, colors, uv0s, uv1s, normals, tangents);
            CanvasRenderer.SplitUIVertexStreams(verts, positions, colors, uv0s, uv1s, normals, tangents, indices);
            CanvasRenderer.CreateUIVertexStream(verts, positions, colors, uv0s, uv1s, normals, tangents, indices);
            Assert.AreEqual("SplitUIVertexStreamsInternal(1, 2, 3, 4, 5, 6, 7)\n" +
                            "SplitUIVertexStreamsInternal(1, 2, 3, 4, 5, 6, 7)\n" +
                            "SplitIndiciesStreamsInternal(1, 8)\n" +
                            "CreateUIVertexStreamInternal(1, 2, 3, 4, 5, 6, 7, 8)\n",
                            UIFakes.TakeCalls());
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
