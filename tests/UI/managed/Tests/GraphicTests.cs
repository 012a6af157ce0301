using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class GraphicTests
    {
        const int kScreen = 64;

        Canvas m_Canvas;

        // A 64 x 64 screen whose overlay canvas draws; the queues drained.
        public GraphicTests()
        {
            UITestHost.SetScreen(kScreen, kScreen, 96f);
            Canvas.ForceUpdateCanvases();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);
        }

        static RectTransform RectObject(string name, Transform parent)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            return rt;
        }

        TestGraphic MakeGraphic(float width, float height, Color color)
        {
            RectTransform rt = RectObject("Graphic", m_Canvas.transform);
            rt.sizeDelta = new Vector2(width, height);
            TestGraphic graphic = rt.gameObject.AddComponent<TestGraphic>();
            graphic.color = color;
            return graphic;
        }

        static List<Vector3> Positions(Mesh mesh)
        {
            return new List<Vector3>(mesh.vertices);
        }

        [Test]
        public void AGraphicOnAnOverlayCanvasReachesTheScreen()
        {
            TestGraphic graphic = MakeGraphic(32f, 32f, Color.red);
            Assert.AreEqual(-1, graphic.depth, "no canvas has drawn it yet");
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(0, graphic.depth);
            Assert.AreSame(m_Canvas, graphic.canvas);
            Assert.AreEqual(4, UITestHost.RendererVertexCount(graphic.canvasRenderer));
            Assert.AreEqual(1, graphic.geometryUpdates);
            Assert.AreEqual(1, graphic.canvasRenderer.materialCount);

            UITestHost.Step(1, 0.016f);
            var red = new Color32(255, 0, 0, 255);
            Color32 background = UITestHost.ReadPixel(0, 0);
            Assert.AreNotEqual(red, background);
            foreach (int at in new[] { 16, 31, 47 })
            {
                Assert.AreEqual(red, UITestHost.ReadPixel(at, 32), "x " + at);
                Assert.AreEqual(red, UITestHost.ReadPixel(32, at), "y " + at);
            }
            foreach (int at in new[] { 15, 48 })
            {
                Assert.AreEqual(background, UITestHost.ReadPixel(at, 32), "x " + at);
                Assert.AreEqual(background, UITestHost.ReadPixel(32, at), "y " + at);
            }
            Assert.AreEqual(1, graphic.geometryUpdates, "a clean graphic is not rebuilt");
        }

        [Test]
        public void TheDefaultQuadTakesTheColourAndTheRectangle()
        {
            foreach (bool direct in new[] { false, true })
            {
                TestGraphic graphic = MakeGraphic(32f, 16f, new Color(1f, 0.5f, 0f, 1f));
                graphic.direct = direct;
                var modifier = graphic.gameObject.AddComponent<RecordingMeshModifier>();
                UITestHost.Step(1, 0.016f);
                Assert.AreEqual(direct ? "VertexHelper 4" : "Mesh", string.Join("|", modifier.record));
                Assert.AreEqual(4, UITestHost.RendererVertexCount(graphic.canvasRenderer), "direct " + direct);
                using (var vh = new VertexHelper())
                {
                    CallPopulate(graphic, vh);
                    UIVertex v = new UIVertex();
                    vh.PopulateUIVertex(ref v, 0);
                    Assert.AreEqual(new Color32(255, 127, 0, 255), v.color);
                    Assert.AreEqual(new Vector3(-16f, -8f, 0f), v.position);
                    vh.PopulateUIVertex(ref v, 2);
                    Assert.AreEqual(new Vector3(16f, 8f, 0f), v.position);
                    Assert.AreEqual(new Vector2(1f, 1f), v.uv0);
                }
                Object.DestroyImmediate(graphic.gameObject);
            }
        }

        // OnPopulateMesh is protected: the graphic fills the helper as its
        // rebuild would.
        static void CallPopulate(Graphic graphic, VertexHelper vh)
        {
            typeof(Graphic).GetMethod("OnPopulateMesh", System.Reflection.BindingFlags.Instance |
                                                         System.Reflection.BindingFlags.NonPublic, null,
                                      new[] { typeof(VertexHelper) }, null).Invoke(graphic, new object[] { vh });
        }

        [Test]
        public void ZeroAndNegativeRectangles()
        {
            TestGraphic zero = MakeGraphic(0f, 32f, Color.red);
            TestGraphic negative = MakeGraphic(-1f, 32f, Color.red);
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(4, UITestHost.RendererVertexCount(zero.canvasRenderer), "a degenerate quad");
            Assert.AreEqual(0, UITestHost.RendererVertexCount(negative.canvasRenderer), "nothing");
        }

        [Test]
        public void RequestsRaiseOnlyWhatChanged()
        {
            TestGraphic graphic = MakeGraphic(32f, 32f, Color.red);
            UITestHost.Step(1, 0.016f);
            var requests = new List<string>();
            graphic.RegisterDirtyVerticesCallback(() => requests.Add("vertices"));
            graphic.RegisterDirtyMaterialCallback(() => requests.Add("material"));
            graphic.RegisterDirtyLayoutCallback(() => requests.Add("layout"));

            graphic.color = Color.red;
            Assert.AreEqual(0, requests.Count, "the same colour");
            graphic.color = Color.green;
            Assert.AreEqual("vertices", string.Join("|", requests));
            graphic.raycastTarget = false;
            Assert.AreEqual(1, requests.Count, "raycastTarget asks for nothing");

            requests.Clear();
            Material own = new Material(graphic.defaultMaterial);
            graphic.material = own;
            graphic.material = own;
            Assert.AreEqual("material", string.Join("|", requests), "the same material once");
            Assert.AreSame(own, graphic.material);
            graphic.material = null;
            Assert.AreEqual("Default UI Material", graphic.material.name);
            Assert.AreSame(Graphic.defaultGraphicMaterial, graphic.material);

            requests.Clear();
            graphic.SetAllDirty();
            Assert.AreEqual("layout|vertices|material", string.Join("|", requests));
            graphic.gameObject.SetActive(false);
            requests.Clear();
            graphic.SetAllDirty();
            Assert.AreEqual(0, requests.Count, "an inactive graphic asks for nothing");
        }

        [Test]
        public void ACulledGraphicKeepsItsWorkForLater()
        {
            TestGraphic graphic = MakeGraphic(32f, 32f, Color.red);
            UITestHost.Step(1, 0.016f);
            graphic.canvasRenderer.cull = true;
            graphic.color = new Color(0f, 0f, 1f, 1f);
            graphic.material = new Material(graphic.defaultMaterial);
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(1, graphic.geometryUpdates);
            Assert.AreEqual(1, graphic.materialUpdates);
            graphic.canvasRenderer.cull = false;
            graphic.SetVerticesDirty();
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(2, graphic.geometryUpdates);
            Assert.AreEqual(2, graphic.materialUpdates, "the pending material too");
        }

        // Culling alone, with nothing else changed, reaches the batches: the
        // element stops drawing, and draws again when no longer culled.
        [Test]
        public void ACulledGraphicIsNotDrawn()
        {
            TestGraphic graphic = MakeGraphic(32f, 32f, Color.red);
            UITestHost.Step(2, 0.016f);
            var red = new Color32(255, 0, 0, 255);
            Assert.AreEqual(red, UITestHost.ReadPixel(32, 32));
            graphic.canvasRenderer.cull = true;
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(UITestHost.ReadPixel(0, 0), UITestHost.ReadPixel(32, 32), "culled: the background");
            graphic.canvasRenderer.cull = false;
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(red, UITestHost.ReadPixel(32, 32), "drawn again");
        }

        [Test]
        public void MaterialModifiersChangeTheRenderedMaterial()
        {
            TestGraphic graphic = MakeGraphic(32f, 32f, Color.red);
            var modifier = graphic.gameObject.AddComponent<SwappingMaterialModifier>();
            modifier.replacement = new Material(graphic.defaultMaterial);
            Assert.AreSame(modifier.replacement, graphic.materialForRendering);
            Assert.AreSame(graphic.defaultMaterial, modifier.received);
        }

        [Test]
        public void CrossFadeAlphaAnimatesTheRenderersAlphaOnUnscaledTime()
        {
            TestGraphic graphic = MakeGraphic(32f, 32f, new Color(0.2f, 0.4f, 0.6f, 1f));
            graphic.canvasRenderer.SetColor(new Color(0.1f, 0.2f, 0.3f, 1f));
            UITestHost.Step(1, 0.05f);
            float timeScale = Time.timeScale;
            Time.timeScale = 0f;
            try
            {
                graphic.CrossFadeAlpha(0f, 0.2f, true);
                var alphas = new List<float> { graphic.canvasRenderer.GetColor().a };
                for (int i = 0; i < 4; ++i)
                {
                    UITestHost.Step(1, 0.05f);
                    alphas.Add(graphic.canvasRenderer.GetColor().a);
                }
                float[] expected = { 0.75f, 0.5f, 0.25f, 0f, 0f };
                for (int i = 0; i < expected.Length; ++i)
                    Assert.IsTrue(Math.Abs(expected[i] - alphas[i]) <= 1e-6f, "step " + i + ": " + alphas[i]);
                Color rgb = graphic.canvasRenderer.GetColor();
                Assert.AreEqual(new Color(0.1f, 0.2f, 0.3f, 0f), rgb, "red, green and blue untouched");
                Assert.AreEqual(new Color(0.2f, 0.4f, 0.6f, 1f), graphic.color);

                // To the colour it already has: nothing starts.
                graphic.canvasRenderer.SetColor(Color.white);
                graphic.CrossFadeColor(Color.white, 0.2f, true, true);
                UITestHost.Step(1, 0.05f);
                Assert.AreEqual(Color.white, graphic.canvasRenderer.GetColor());
            }
            finally
            {
                Time.timeScale = timeScale;
            }
        }

        [Test]
        public void RaycastAsksEveryFilterUpToTheFirstGroupIgnoringParents()
        {
            TestGraphic graphic = MakeGraphic(32f, 32f, Color.red);
            RectTransform middle = RectObject("Middle", m_Canvas.transform);
            graphic.transform.SetParent(middle, false);
            CanvasGroup top = m_Canvas.gameObject.AddComponent<CanvasGroup>();
            Assert.IsTrue(graphic.Raycast(new Vector2(32f, 32f), null));

            UITestHost.SetGroupRaycastFlags(top, false, false);
            Assert.IsFalse(graphic.Raycast(new Vector2(32f, 32f), null), "below a group that blocks nothing");

            CanvasGroup between = middle.gameObject.AddComponent<CanvasGroup>();
            UITestHost.SetGroupRaycastFlags(between, true, true);
            Assert.IsTrue(graphic.Raycast(new Vector2(32f, 32f), null), "the group above is not asked");
            UITestHost.SetGroupRaycastFlags(between, false, true);
            Assert.IsFalse(graphic.Raycast(new Vector2(32f, 32f), null), "the ignoring group itself counts");

            UITestHost.SetGroupRaycastFlags(between, true, true);
            var filter = m_Canvas.gameObject.AddComponent<SwappingMaterialModifier>();
            filter.acceptRaycasts = false;
            Assert.IsFalse(graphic.Raycast(new Vector2(32f, 32f), null), "other filters above are still asked");
            filter.acceptRaycasts = true;
            graphic.enabled = false;
            Assert.IsFalse(graphic.Raycast(new Vector2(32f, 32f), null), "a disabled graphic");
        }

        [Test]
        public void TheRegistryKeepsEachCanvasesEnabledGraphics()
        {
            TestGraphic a = MakeGraphic(8f, 8f, Color.red);
            TestGraphic b = MakeGraphic(8f, 8f, Color.red);
            IList<Graphic> graphics = GraphicRegistry.GetGraphicsForCanvas(m_Canvas);
            Assert.AreEqual(2, graphics.Count);
            Assert.AreSame(a, graphics[0]);
            b.enabled = false;
            Assert.AreEqual(1, GraphicRegistry.GetGraphicsForCanvas(m_Canvas).Count);

            var otherRoot = new GameObject("Other");
            otherRoot.AddComponent<RectTransform>();
            Canvas other = otherRoot.AddComponent<Canvas>();
            a.transform.SetParent(other.transform, false);
            Assert.AreEqual(0, GraphicRegistry.GetGraphicsForCanvas(m_Canvas).Count, "left with its parent");
            Assert.AreSame(a, GraphicRegistry.GetGraphicsForCanvas(other)[0]);
            Assert.AreSame(other, a.canvas);

            other.enabled = false;
            UITestHost.SendEngineMessage(a.gameObject, "OnCanvasHierarchyChanged");
            Assert.AreSame(other, a.canvas, "only disabled canvases above: the last one stays");

            Assert.AreEqual(0, GraphicRegistry.GetGraphicsForCanvas(null).Count);
            GraphicRegistry.RegisterGraphicForCanvas(null, a);
        }
    
        [Test]
        public void AFrameRebuildingChangedColoursAllocatesNothing()
        {
            var graphics = new TestGraphic[100];
            for (int i = 0; i < graphics.Length; ++i)
                graphics[i] = MakeGraphic(4f, 4f, Color.red);
            var colors = new[] { Color.red, Color.green };
            for (int frame = 0; frame < 3; ++frame)
            {
                foreach (TestGraphic graphic in graphics)
                    graphic.color = colors[frame % 2];
                UITestHost.Step(1, 0.016f);
            }
            long before = GC.GetAllocatedBytesForCurrentThread();
            foreach (TestGraphic graphic in graphics)
                graphic.color = colors[1];
            UITestHost.Step(1, 0.016f);
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Assert.AreEqual(0L, bytes, "managed bytes of the frame");
            Assert.AreEqual(4, graphics[99].geometryUpdates, "every graphic was rebuilt each time");
        }
    }
}
