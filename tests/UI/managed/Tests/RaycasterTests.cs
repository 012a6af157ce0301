using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class RaycasterTests
    {
        const int kScreen = 64;

        readonly Canvas m_Canvas;
        readonly GraphicRaycaster m_Raycaster;
        readonly EventSystem m_System;

        // A 64 x 64 screen with an overlay canvas and its raycaster.
        public RaycasterTests()
        {
            UITestHost.SetScreen(kScreen, kScreen, 96f);
            Canvas.ForceUpdateCanvases();
            EventSystem.currentSystem = null;
            RaycasterManager.All.Clear();
            m_System = new GameObject("system").AddComponent<EventSystem>();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);
            m_Raycaster = root.AddComponent<GraphicRaycaster>();
        }

        TestGraphic MakeGraphic(string name, float size)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(m_Canvas.transform, false);
            rt.sizeDelta = new Vector2(size, size);
            return go.AddComponent<TestGraphic>();
        }

        List<RaycastResult> Cast(float x, float y, int before = 0)
        {
            var results = new List<RaycastResult>();
            for (int i = 0; i < before; ++i)
                results.Add(new RaycastResult());
            var data = new PointerEventData(m_System) { position = new Vector2(x, y) };
            m_Raycaster.Raycast(data, results);
            results.RemoveRange(0, before);
            return results;
        }

        static string Names(List<RaycastResult> results)
        {
            var names = new List<string>();
            foreach (RaycastResult r in results)
                names.Add(r.gameObject.name + "@" + r.index + " d" + r.distance);
            return string.Join("|", names.ToArray());
        }

        [Test]
        public void HitsComeTopmostFirstWithTheirIndices()
        {
            var graphics = new List<TestGraphic>();
            for (int i = 0; i < 8; ++i)
            {
                TestGraphic g = MakeGraphic("g" + i, 32f);
                g.raycastTarget = i == 3 || i == 7;
                graphics.Add(g);
            }
            Assert.AreEqual("", Names(Cast(32f, 32f)), "depth -1: not drawn yet");
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(3, graphics[3].depth);
            Assert.AreEqual(7, graphics[7].depth);

            m_Raycaster.blockingObjects = BlockingObjects.All;
            Assert.AreEqual("g7@2 d0|g3@3 d0", Names(Cast(32f, 32f, 2)), "overlay: no blocking, distance 0");
            Assert.AreEqual("", Names(Cast(-1f, 32f)), "left of the screen");
            Assert.AreEqual("", Names(Cast(10f, 32f)), "beside the graphics");
        }

        // A fully transparent graphic with the default material hands its
        // renderer no geometry, so the canvas draws nothing for it, yet it
        // keeps its depth and takes raycasts above what it covers; it draws
        // again once it has a colour, and a material of its own keeps it.
        [Test]
        public void ATransparentGraphicDrawsNothingYetTakesRaycasts()
        {
            TestGraphic below = MakeGraphic("below", 32f);
            below.color = Color.red;
            TestGraphic layer = MakeGraphic("layer", 64f);
            layer.direct = true;
            layer.color = new Color(0f, 0f, 0f, 0f);
            UITestHost.Step(2, 0.016f);
            var red = new Color32(255, 0, 0, 255);
            Assert.AreEqual(red, UITestHost.ReadPixel(32, 32));
            Assert.AreEqual(0, UITestHost.RendererVertexCount(layer.canvasRenderer), "no geometry");
            Assert.AreEqual(1, layer.depth);
            Assert.AreEqual("layer@0 d0|below@1 d0", Names(Cast(32f, 32f)));
            Assert.AreEqual("layer@0 d0", Names(Cast(4f, 4f)), "outside the graphic below");

            layer.color = new Color(0f, 0f, 1f, 1f);
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(4, UITestHost.RendererVertexCount(layer.canvasRenderer));
            Assert.AreEqual(new Color32(0, 0, 255, 255), UITestHost.ReadPixel(32, 32), "drawn once coloured");

            layer.color = new Color(0f, 0f, 1f, 0f);
            layer.material = new Material(layer.defaultMaterial);
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(4, UITestHost.RendererVertexCount(layer.canvasRenderer), "a material of its own");
            Assert.AreEqual(red, UITestHost.ReadPixel(32, 32));
        }

        [Test]
        public void AGraphicFacingAwayIsSkippedUnlessAllowed()
        {
            TestGraphic g = MakeGraphic("turned", 32f);
            g.transform.rotation = Quaternion.Euler(0f, 180f, 0f);
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual("", Names(Cast(32f, 32f)));
            m_Raycaster.ignoreReversedGraphics = false;
            Assert.AreEqual("turned@0 d0", Names(Cast(32f, 32f)));
        }

        [Test]
        public void APhysicsRaycasterWithoutAnyCameraHitsNothing()
        {
            var physics = new GameObject("physics").AddComponent<PhysicsRaycaster>();
            // The raycaster brings its camera; without it nothing is left.
            Assert.IsNotNull(physics.GetComponent<Camera>());
            Object.DestroyImmediate(physics.GetComponent<Camera>());
            Assert.IsNull(Camera.main);
            Assert.IsNull(physics.eventCamera);
            Assert.AreEqual(16777215, physics.cameraDepth);
            Assert.AreEqual(-1, physics.effectiveMask);
            var results = new List<RaycastResult>();
            physics.Raycast(new PointerEventData(m_System) { position = new Vector2(5f, 5f) }, results);
            Assert.AreEqual(0, results.Count);
            var flat = new GameObject("physics 2D").AddComponent<Physics2DRaycaster>();
            Object.DestroyImmediate(flat.GetComponent<Camera>());
            flat.Raycast(new PointerEventData(m_System) { position = new Vector2(5f, 5f) }, results);
            Assert.AreEqual(0, results.Count);
        }

        [Test]
        public void TheStandaloneModuleClicksAGraphicThroughItsCanvas()
        {
            TestGraphic g = MakeGraphic("button", 32f);
            g.gameObject.AddComponent<PressReceiver>();
            new GameObject("system 2").AddComponent<StandaloneInputModule>();
            m_System.gameObject.AddComponent<StandaloneInputModule>();
            RecordingReceiver.record.Clear();
            UITestHost.Mouse(32f, 32f, 0, 0f);
            UITestHost.Step(1, 0.016f);
            UITestHost.Mouse(32f, 32f, 1, 0f);
            UITestHost.Mouse(32f, 32f, 0, 0f);
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual("down button|up button|click button", RecordingReceiver.Take());
        }

        [Test]
        public void AMovingClickingMouseOverFiftyGraphicsAllocatesNothing()
        {
            m_System.gameObject.AddComponent<StandaloneInputModule>();
            for (int i = 0; i < 50; ++i)
            {
                TestGraphic g = MakeGraphic("g" + i, 8f + i);
                g.gameObject.AddComponent<CountingReceiver>();
            }
            CountingReceiver.events = 0;
            long before = 0;
            for (int frame = 0; frame < 40; ++frame)
            {
                if (frame == 39)
                    before = System.GC.GetAllocatedBytesForCurrentThread();
                float x = 20f + (frame % 5) * 6f;
                UITestHost.Mouse(x, 30f, frame % 3 == 0 ? 1 : 0, frame % 4 == 0 ? 1f : 0f);
                UITestHost.Step(1, 0.016f);
            }
            long bytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            Assert.AreEqual(0L, bytes, "managed bytes of the frame");
            Assert.IsTrue(CountingReceiver.events > 20, "events were delivered: " + CountingReceiver.events);
        }
    }
}
