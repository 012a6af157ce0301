using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class RectMask2DTests
    {
        Canvas m_Canvas;

        // An overlay canvas on the host's 640 x 480 screen: canvas space has
        // its origin at the screen's centre.
        public RectMask2DTests()
        {
            Canvas.ForceUpdateCanvases();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);
        }

        // A rectangle whose lower-left corner is (x, y) from the parent
        // rectangle's centre.
        static RectTransform MakeRect(Transform parent, string name, float x, float y, float w, float h)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.anchorMin = rt.anchorMax = new Vector2(0.5f, 0.5f);
            rt.pivot = Vector2.zero;
            rt.anchoredPosition = new Vector2(x, y);
            rt.sizeDelta = new Vector2(w, h);
            return rt;
        }

        static RectMask2D Mask(Transform parent, float x, float y, float w, float h)
        {
            return MakeRect(parent, "Mask", x, y, w, h).gameObject.AddComponent<RectMask2D>();
        }

        static ClipRecordingGraphic Target(Transform parent, float x = -10f, float y = -10f, float w = 20f,
                                           float h = 20f)
        {
            return MakeRect(parent, "Target", x, y, w, h).gameObject.AddComponent<ClipRecordingGraphic>();
        }

        [Test]
        public void NestedMasksClipToTheirIntersection()
        {
            RectMask2D outer = Mask(m_Canvas.transform, 0f, 0f, 100f, 100f);
            RectMask2D inner = Mask(outer.transform, 0f, 0f, 100f, 100f);
            ClipRecordingGraphic outerTarget = Target(outer.transform);
            ClipRecordingGraphic innerTarget = Target(inner.transform);
            Assert.AreEqual(new Rect(50f, 50f, 100f, 100f), inner.canvasRect);
            UITestHost.Step(1, 0.016f);

            Assert.AreEqual(new Rect(50f, 50f, 50f, 50f), innerTarget.lastClipRect);
            Assert.IsTrue(innerTarget.lastValid);
            Assert.AreEqual(new Rect(0f, 0f, 100f, 100f), outerTarget.lastClipRect);
            Assert.IsFalse(innerTarget.canvasRenderer.cull || outerTarget.canvasRenderer.cull);

            // Unchanged rectangles are not handed out again; Cull runs.
            innerTarget.record.Clear();
            UITestHost.Step(1, 0.016f);
            Assert.IsTrue(innerTarget.record.Count > 0 && innerTarget.record.TrueForAll(e => e.StartsWith("Cull")),
                          string.Join("|", innerTarget.record));

            // Disabling the inner mask hands its targets to the outer one.
            inner.enabled = false;
            Assert.AreEqual(0, ClipProbes.Targets(inner).Count);
            Assert.IsTrue(ClipProbes.Targets(outer).Contains(innerTarget));
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(new Rect(0f, 0f, 100f, 100f), innerTarget.lastClipRect);
            Assert.IsTrue(innerTarget.lastValid);

            // With no mask left the clipping is off.
            outer.enabled = false;
            Assert.IsFalse(innerTarget.lastValid);
            Assert.IsFalse(outerTarget.lastValid);
        }

        [Test]
        public void MasksThatOnlyTouchLeaveNoClipRectAndCullTheirTargets()
        {
            RectMask2D outer = Mask(m_Canvas.transform, 0f, 0f, 100f, 100f);
            RectMask2D inner = Mask(outer.transform, 50f, -50f, 50f, 100f);  // canvas x 100..150
            ClipRecordingGraphic target = Target(inner.transform);
            UITestHost.Step(1, 0.016f);
            Assert.IsFalse(target.lastValid);
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), target.lastClipRect);
            Assert.IsTrue(target.canvasRenderer.cull, "culled once re-tested");
            Assert.AreEqual(0, UITestHost.RendererVertexCount(target.canvasRenderer));

            // Moved inside, the target is shown again.
            inner.rectTransform.anchoredPosition = new Vector2(0f, 0f);
            UITestHost.Step(2, 0.016f);
            Assert.IsTrue(target.lastValid);
            Assert.IsFalse(target.canvasRenderer.cull);
            Assert.AreEqual(4, UITestHost.RendererVertexCount(target.canvasRenderer));
        }

        [Test]
        public void AddingAndRemovingTargets()
        {
            RectMask2D mask = Mask(m_Canvas.transform, 0f, 0f, 100f, 100f);
            ClipRecordingGraphic target = Target(mask.transform);
            UITestHost.Step(1, 0.016f);
            target.record.Clear();

            mask.AddClippable(target);
            mask.AddClippable(target);
            Assert.AreEqual(1, ClipProbes.Targets(mask).Count, "one entry");
            string handed = "SetClipRect " + new Rect(0f, 0f, 100f, 100f) + " True";
            Assert.AreEqual(2, target.record.FindAll(e => e == handed).Count, string.Join("|", target.record));

            ClipRecordingGraphic stranger = Target(m_Canvas.transform);
            stranger.enabled = false;
            stranger.record.Clear();
            mask.RemoveClippable(stranger);
            Assert.AreEqual("SetClipRect " + new Rect(0f, 0f, 0f, 0f) + " False",
                            string.Join("|", stranger.record), "a stranger's clipping goes off too");
            mask.AddClippable(null);
            mask.RemoveClippable(null);
            Assert.AreEqual(1, ClipProbes.Targets(mask).Count);
        }

        // Only a mask strictly above the graphic and not above its canvas.
        [Test]
        public void WhichMaskClipsAGraphic()
        {
            var outerRoot = MakeRect(null, "Above the canvas", 0f, 0f, 640f, 480f);
            outerRoot.gameObject.AddComponent<RectMask2D>();
            m_Canvas.transform.SetParent(outerRoot, false);
            ClipRecordingGraphic direct = Target(m_Canvas.transform);
            Assert.IsNull(MaskUtilities.GetRectMaskForClippable(direct), "a mask above the canvas");

            RectMask2D onCanvas = m_Canvas.gameObject.AddComponent<RectMask2D>();
            Assert.AreSame(onCanvas, MaskUtilities.GetRectMaskForClippable(direct), "the canvas's own mask");

            ClipRecordingGraphic own = Target(m_Canvas.transform);
            RectMask2D ownMask = own.gameObject.AddComponent<RectMask2D>();
            Assert.AreSame(onCanvas, MaskUtilities.GetRectMaskForClippable(own), "not its own object's");

            var masks = new List<RectMask2D>();
            MaskUtilities.GetRectMasksForClip(ownMask, masks);
            Assert.AreEqual(2, masks.Count);
            Assert.AreSame(ownMask, masks[0]);
            Assert.AreSame(onCanvas, masks[1]);

            own.maskable = false;
            own.enabled = false;
            own.enabled = true;
            Assert.IsFalse(ClipProbes.Targets(onCanvas).Contains(own), "not maskable: no clip parent");
        }

        [Test]
        public void FindCullAndClipWorldRectCases()
        {
            RectMask2D a = Mask(m_Canvas.transform, 0f, 0f, 100f, 100f);
            RectMask2D band = Mask(m_Canvas.transform, 90f, -50f, 100f, 200f);
            RectMask2D touching = Mask(m_Canvas.transform, 100f, 0f, 10f, 10f);
            bool valid;
            Rect r = Clipping.FindCullAndClipWorldRect(new List<RectMask2D>(), out valid);
            Assert.IsFalse(valid);
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), r, "empty");
            r = Clipping.FindCullAndClipWorldRect(new List<RectMask2D> { a, band }, out valid);
            Assert.IsTrue(valid);
            Assert.AreEqual(new Rect(90f, 0f, 10f, 100f), r, "the band");
            r = Clipping.FindCullAndClipWorldRect(new List<RectMask2D> { a, touching }, out valid);
            Assert.IsFalse(valid);
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), r, "touching");
        }

        // Without a canvas the mask and its targets compare world rectangles.
        [Test]
        public void AMaskWithoutACanvasUsesWorldSpace()
        {
            RectTransform root = MakeRect(null, "No canvas", 0f, 0f, 40f, 30f);
            root.position = new Vector3(5f, 7f, 0f);
            var mask = root.gameObject.AddComponent<RectMask2D>();
            Assert.AreEqual(new Rect(5f, 7f, 40f, 30f), mask.canvasRect);
            ClipRecordingGraphic target = Target(root);
            mask.PerformClipping();
            Assert.AreEqual(new Rect(5f, 7f, 40f, 30f), target.lastClipRect);
            Assert.IsTrue(target.lastValid);
            Assert.IsFalse(target.canvasRenderer.cull);
        }

        [Test]
        public void RaycastsReachTheChildrenOnlyInsideAnEnabledMask()
        {
            RectMask2D mask = Mask(m_Canvas.transform, 0f, 0f, 100f, 100f);
            ClipRecordingGraphic child = Target(mask.transform, -60f, -60f, 200f, 200f);
            UITestHost.Step(1, 0.016f);  // the overlay canvas fits the screen
            var inside = new Vector2(320f + 10f, 240f + 10f);
            var outside = new Vector2(320f - 10f, 240f + 10f);
            Assert.IsTrue(child.Raycast(inside, null));
            Assert.IsFalse(child.Raycast(outside, null), "outside the enabled mask");
            mask.enabled = false;
            Assert.IsTrue(child.Raycast(outside, null), "the mask is off");
        }
    }
}
