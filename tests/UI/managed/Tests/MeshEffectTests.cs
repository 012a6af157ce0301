using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class MeshEffectTests
    {
        Canvas m_Canvas;

        public MeshEffectTests()
        {
            Canvas.ForceUpdateCanvases();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);
        }

        TestGraphic MakeGraphic()
        {
            var go = new GameObject("Graphic");
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(m_Canvas.transform, false);
            rt.sizeDelta = new Vector2(20f, 10f);
            var graphic = go.AddComponent<TestGraphic>();
            graphic.direct = true;
            return graphic;
        }

        // One quad as a triangle list: 6 vertices of the given alpha.
        static VertexHelper Quad(byte alpha)
        {
            var vh = new VertexHelper();
            var color = new Color32(200, 100, 50, alpha);
            vh.AddVert(new Vector3(0f, 0f), color, Vector2.zero);
            vh.AddVert(new Vector3(0f, 10f), color, Vector2.up);
            vh.AddVert(new Vector3(20f, 10f), color, Vector2.one);
            vh.AddVert(new Vector3(20f, 0f), color, Vector2.right);
            vh.AddTriangle(0, 1, 2);
            vh.AddTriangle(2, 3, 0);
            return vh;
        }

        static List<UIVertex> Stream(VertexHelper vh)
        {
            var stream = new List<UIVertex>();
            vh.GetUIVertexStream(stream);
            return stream;
        }

        [Test]
        public void AShadowCopiesTheQuadBehindTheSource()
        {
            var shadow = MakeGraphic().gameObject.AddComponent<Shadow>();
            using (VertexHelper vh = Quad(255))
            {
                List<UIVertex> source = Stream(vh);
                shadow.ModifyMesh(vh);
                List<UIVertex> result = Stream(vh);
                Assert.AreEqual(12, result.Count);
                for (int i = 0; i < 6; i++)
                {
                    Assert.AreEqual(source[i].position + new Vector3(1f, -1f, 0f), result[i].position, "shadow " + i);
                    Assert.AreEqual(new Color32(0, 0, 0, 127), result[i].color, "shadow " + i);
                    Assert.AreEqual(source[i].position, result[i + 6].position, "source " + i);
                    Assert.AreEqual(source[i].color, result[i + 6].color, "source " + i);
                }
            }
        }

        [Test]
        public void ShadowAlphaFollowsTheSourceOnlyWithUseGraphicAlpha()
        {
            var shadow = MakeGraphic().gameObject.AddComponent<Shadow>();
            // source alpha, useGraphicAlpha, effect alpha -> shadow alpha
            var cases = new[]
            {
                new object[] { (byte)128, true, 0.5f, (byte)63 },
                new object[] { (byte)255, true, 0.5f, (byte)127 },
                new object[] { (byte)0, true, 1f, (byte)0 },
                new object[] { (byte)128, false, 0.5f, (byte)127 },
                new object[] { (byte)0, false, 0.5f, (byte)127 },
            };
            foreach (object[] c in cases)
            {
                shadow.useGraphicAlpha = (bool)c[1];
                shadow.effectColor = new Color(0.2f, 0.4f, 1.5f, (float)c[2]);
                using (VertexHelper vh = Quad((byte)c[0]))
                {
                    shadow.ModifyMesh(vh);
                    var expected = new Color32(51, 102, 255, (byte)c[3]);
                    Assert.AreEqual(expected, Stream(vh)[0].color, string.Format("{0} {1} {2}", c[0], c[1], c[2]));
                }
            }
        }

        [Test]
        public void AnOutlineDrawsFourCopiesUnderTheSource()
        {
            var outline = MakeGraphic().gameObject.AddComponent<Outline>();
            outline.effectDistance = new Vector2(2f, 3f);
            using (VertexHelper vh = Quad(255))
            {
                List<UIVertex> source = Stream(vh);
                outline.ModifyMesh(vh);
                List<UIVertex> result = Stream(vh);
                Assert.AreEqual(30, result.Count);
                var offsets = new[] { new Vector3(2f, 3f), new Vector3(2f, -3f), new Vector3(-2f, 3f),
                                      new Vector3(-2f, -3f), Vector3.zero };
                for (int copy = 0; copy < 5; copy++)
                {
                    for (int i = 0; i < 6; i++)
                    {
                        UIVertex v = result[copy * 6 + i];
                        Assert.AreEqual(source[i].position + offsets[copy], v.position, "copy " + copy + ", " + i);
                        Assert.AreEqual(copy < 4 ? new Color32(0, 0, 0, 127) : source[i].color, v.color,
                                        "copy " + copy + ", " + i);
                    }
                }
            }
        }

        // Effects run in component order: a shadow after an outline
        // shadows all five copies.
        [Test]
        public void EffectsRunInComponentOrderInTheGraphicsRebuild()
        {
            TestGraphic graphic = MakeGraphic();
            graphic.gameObject.AddComponent<Outline>();
            graphic.gameObject.AddComponent<Shadow>();
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(60, UITestHost.RendererVertexCount(graphic.canvasRenderer));
        }

        [Test]
        public void SwitchedOffEffects()
        {
            TestGraphic graphic = MakeGraphic();
            var shadow = graphic.gameObject.AddComponent<Shadow>();
            var outline = graphic.gameObject.AddComponent<Outline>();
            var uv1 = graphic.gameObject.AddComponent<PositionAsUV1>();
            shadow.enabled = false;
            outline.enabled = false;
            uv1.enabled = false;
            using (VertexHelper vh = Quad(255))
            {
                shadow.ModifyMesh(vh);
                outline.ModifyMesh(vh);
                Assert.AreEqual(6, Stream(vh).Count, "a disabled shadow or outline leaves the mesh");
                uv1.ModifyMesh(vh);
                var v = new UIVertex();
                vh.PopulateUIVertex(ref v, 2);
                Assert.AreEqual(new Vector2(20f, 10f), v.uv1, "a disabled PositionAsUV1 still writes");
            }
        }

        [Test]
        public void SettingsAskForVerticesOnlyOnAChange()
        {
            TestGraphic graphic = MakeGraphic();
            var shadow = graphic.gameObject.AddComponent<Shadow>();
            UITestHost.Step(1, 0.016f);
            var requests = new RequestCounter(graphic);
            shadow.effectDistance = new Vector2(1000f, -1000f);
            Assert.AreEqual(new Vector2(600f, -600f), shadow.effectDistance);
            Assert.AreEqual("layout 0 vertices 1 material 0", requests.ToString());
            requests.Clear();
            shadow.effectDistance = new Vector2(600f, -601f);
            Assert.AreEqual("layout 0 vertices 0 material 0", requests.ToString(), "the same once clamped");

            shadow.enabled = false;
            Assert.AreEqual(1, requests.vertices, "disabling");
            shadow.enabled = true;
            Assert.AreEqual(2, requests.vertices, "enabling");

            var lone = new GameObject("No graphic").AddComponent<Shadow>();
            lone.effectColor = Color.red;
            lone.enabled = false;
            Assert.AreEqual(Color.red, lone.effectColor, "no graphic to ask");
        }

        // The whole-mesh form the legacy generation calls.
        [Test]
        public void TheMeshFormRunsTheEffectOnTheMesh()
        {
            TestGraphic graphic = MakeGraphic();
            graphic.direct = false;
            graphic.gameObject.AddComponent<Outline>();
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(30, UITestHost.RendererVertexCount(graphic.canvasRenderer));
        }

        [Test]
        public void RebuildsWithEffectsAllocateNothingOnceWarm()
        {
            TestGraphic graphic = MakeGraphic();
            graphic.gameObject.AddComponent<Outline>();
            graphic.gameObject.AddComponent<Shadow>();
            graphic.gameObject.AddComponent<PositionAsUV1>();
            bool red = false;
            Action rebuild = () =>
            {
                red = !red;
                graphic.color = red ? Color.red : Color.white;
                UITestHost.Step(1, 0.016f);
            };
            for (int i = 0; i < 3; i++)
                rebuild();
            var perFrame = new long[20];
            for (int i = 0; i < perFrame.Length; i++)
            {
                long before = GC.GetAllocatedBytesForCurrentThread();
                rebuild();
                perFrame[i] = GC.GetAllocatedBytesForCurrentThread() - before;
            }
            Assert.AreEqual("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", string.Join(" ", perFrame));
        }
    }
}
