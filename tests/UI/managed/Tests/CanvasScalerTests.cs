using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class CanvasScalerTests
    {
        Canvas m_Canvas;

        public CanvasScalerTests()
        {
            Canvas.ForceUpdateCanvases();
            UITestHost.SetScreen(800, 600, 96f);
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);
        }

        static void Near(float expected, float actual, string note)
        {
            if (!(Math.Abs(expected - actual) <= 1e-4f))
                Assert.Fail(string.Format("expected {0}, was {1} ({2})", expected, actual, note));
        }

        static void Frame()
        {
            UITestHost.Step(1, 0.016f);
        }

        CanvasScaler Scaler(CanvasScaler.ScaleMode mode)
        {
            CanvasScaler scaler = m_Canvas.gameObject.AddComponent<CanvasScaler>();
            scaler.uiScaleMode = mode;
            return scaler;
        }

        [Test]
        public void ScaleWithScreenSizeBlendsWidthAndHeightInPowersOfTwo()
        {
            CanvasScaler scaler = Scaler(CanvasScaler.ScaleMode.ScaleWithScreenSize);
            var match = CanvasScaler.ScreenMatchMode.MatchWidthOrHeight;
            var cases = new[]
            {
                new { w = 1600, h = 1200, mode = match, weight = 0f, factor = 2f },
                new { w = 1600, h = 1200, mode = match, weight = 0.5f, factor = 2f },
                new { w = 1600, h = 1200, mode = match, weight = 1f, factor = 2f },
                new { w = 1600, h = 600, mode = match, weight = 0f, factor = 2f },
                new { w = 1600, h = 600, mode = match, weight = 1f, factor = 1f },
                new { w = 1600, h = 600, mode = match, weight = 0.5f, factor = 1.41421f },
                new { w = 1600, h = 600, mode = match, weight = 7f, factor = 1f },
                new { w = 1600, h = 600, mode = CanvasScaler.ScreenMatchMode.Expand, weight = 0f, factor = 1f },
                new { w = 1600, h = 600, mode = CanvasScaler.ScreenMatchMode.Shrink, weight = 0f, factor = 2f },
                new { w = 400, h = 600, mode = CanvasScaler.ScreenMatchMode.Shrink, weight = 0f, factor = 1f },
                new { w = 400, h = 600, mode = CanvasScaler.ScreenMatchMode.Expand, weight = 0f, factor = 0.5f },
            };
            foreach (var c in cases)
            {
                UITestHost.SetScreen(c.w, c.h, 96f);
                scaler.screenMatchMode = c.mode;
                scaler.matchWidthOrHeight = c.weight;
                Frame();
                Near(c.factor, m_Canvas.scaleFactor, c.w + " x " + c.h + " " + c.mode + " at " + c.weight);
                Near(100f, m_Canvas.referencePixelsPerUnit, "reference pixels per unit");
            }
        }

        [Test]
        public void ConstantPhysicalSizeFollowsTheScreenDensity()
        {
            CanvasScaler scaler = Scaler(CanvasScaler.ScaleMode.ConstantPhysicalSize);
            var cases = new[]
            {
                new { dpi = 326f, unit = CanvasScaler.Unit.Points, factor = 4.52778f, ppu = 75f },
                new { dpi = 326f, unit = CanvasScaler.Unit.Inches, factor = 326f, ppu = 1.04167f },
                new { dpi = 254f, unit = CanvasScaler.Unit.Centimeters, factor = 100f, ppu = 2.64583f },
                new { dpi = 254f, unit = CanvasScaler.Unit.Millimeters, factor = 10f, ppu = 26.4583f },
                new { dpi = 300f, unit = CanvasScaler.Unit.Picas, factor = 50f, ppu = 6.25f },
                new { dpi = 300f, unit = (CanvasScaler.Unit)9, factor = 300f, ppu = 1.04167f },
                new { dpi = 0f, unit = CanvasScaler.Unit.Points, factor = 1.33333f, ppu = 75f },
            };
            foreach (var c in cases)
            {
                UITestHost.SetScreen(800, 600, c.dpi);
                scaler.physicalUnit = c.unit;
                Frame();
                string note = c.dpi + " dpi in " + c.unit;
                Near(c.factor, m_Canvas.scaleFactor, note);
                Near(c.ppu, m_Canvas.referencePixelsPerUnit, note);
            }
        }

        [Test]
        public void ConstantPixelSizeAndWorldSpaceUseTheStoredFactors()
        {
            CanvasScaler scaler = Scaler(CanvasScaler.ScaleMode.ConstantPixelSize);
            scaler.scaleFactor = 1.5f;
            scaler.referencePixelsPerUnit = 50f;
            scaler.dynamicPixelsPerUnit = 3f;
            Frame();
            Near(1.5f, m_Canvas.scaleFactor, "constant pixel size");
            Near(50f, m_Canvas.referencePixelsPerUnit, "constant pixel size");

            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.WorldSpace);
            scaler.uiScaleMode = CanvasScaler.ScaleMode.ScaleWithScreenSize;
            Frame();
            Near(3f, m_Canvas.scaleFactor, "world space, whatever the mode");
        }

        [Test]
        public void OnlyChangedValuesAreWrittenAndDisablingPutsTheDefaultsBack()
        {
            CanvasScaler scaler = Scaler(CanvasScaler.ScaleMode.ScaleWithScreenSize);
            UITestHost.SetScreen(1600, 1200, 96f);
            Frame();
            Near(2f, m_Canvas.scaleFactor, "scaled");
            // Someone else's value stays until the scaler's own changes.
            m_Canvas.scaleFactor = 5f;
            Frame();
            Near(5f, m_Canvas.scaleFactor, "not written again");

            scaler.enabled = false;
            Near(1f, m_Canvas.scaleFactor, "disabled");
            Near(100f, m_Canvas.referencePixelsPerUnit, "disabled");
        }

        // Frames with nothing changed skip the scaling; each change of an
        // input, made after such frames, must still show in the next one.
        [Test]
        public void EveryInputChangeAfterUnchangedFramesIsSeenInTheNextFrame()
        {
            CanvasScaler scaler = Scaler(CanvasScaler.ScaleMode.ScaleWithScreenSize);
            scaler.matchWidthOrHeight = 1f;
            UITestHost.SetScreen(1600, 1200, 96f);
            var steps = new[]
            {
                new { note = "start", change = (Action)(() => { }), factor = 2f, ppu = 100f },
                new { note = "screen resized", change = (Action)(() => UITestHost.SetScreen(1600, 600, 96f)), factor = 1f, ppu = 100f },
                new { note = "weight", change = (Action)(() => scaler.matchWidthOrHeight = 0f), factor = 2f, ppu = 100f },
                new { note = "match mode", change = (Action)(() => scaler.screenMatchMode = CanvasScaler.ScreenMatchMode.Expand), factor = 1f, ppu = 100f },
                new { note = "reference resolution", change = (Action)(() => scaler.referenceResolution = new Vector2(800f, 300f)), factor = 2f, ppu = 100f },
                new { note = "reference pixels per unit", change = (Action)(() => scaler.referencePixelsPerUnit = 50f), factor = 2f, ppu = 50f },
                new { note = "someone else's factor stays", change = (Action)(() => m_Canvas.scaleFactor = 5f), factor = 5f, ppu = 50f },
                new { note = "disabled and enabled again", change = (Action)(() => { scaler.enabled = false; scaler.enabled = true; }), factor = 2f, ppu = 50f },
                new { note = "world space", change = (Action)(() => UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.WorldSpace)), factor = 1f, ppu = 50f },
                new { note = "overlay again", change = (Action)(() => UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay)), factor = 2f, ppu = 50f },
            };
            foreach (var step in steps)
            {
                UITestHost.Step(2, 0.016f);
                step.change();
                Frame();
                Near(step.factor, m_Canvas.scaleFactor, step.note);
                Near(step.ppu, m_Canvas.referencePixelsPerUnit, step.note);
            }

            // Nested under another canvas, then its canvas gone: left alone,
            // nothing logged.
            var outer = new GameObject("Outer");
            outer.AddComponent<RectTransform>();
            outer.AddComponent<Canvas>();
            m_Canvas.transform.SetParent(outer.transform, false);
            Frame();
            float nestedFactor = m_Canvas.scaleFactor;
            UITestHost.SetScreen(3200, 2400, 96f);
            Frame();
            Assert.AreEqual(nestedFactor, m_Canvas.scaleFactor, "nested");
            List<LoggedEntry> logged = TestLog.During(() =>
            {
                Object.DestroyImmediate(m_Canvas);
                UITestHost.Step(2, 0.016f);
            });
            Assert.AreEqual(0, logged.Count, "canvas destroyed");
        }

        [Test]
        public void ReferenceResolutionComponentsStayAwayFromZero()
        {
            CanvasScaler scaler = Scaler(CanvasScaler.ScaleMode.ConstantPixelSize);
            scaler.referenceResolution = new Vector2(0f, -0.000001f);
            Assert.AreEqual(new Vector2(0.00001f, -0.00001f), scaler.referenceResolution);
            scaler.referenceResolution = new Vector2(-3f, 0.00001f);
            Assert.AreEqual(new Vector2(-3f, 0.00001f), scaler.referenceResolution);
        }

        [Test]
        public void ANestedCanvasOrOneWithoutACanvasIsLeftAlone()
        {
            var child = new GameObject("Nested");
            child.AddComponent<RectTransform>().SetParent(m_Canvas.transform, false);
            Canvas nested = child.AddComponent<Canvas>();
            Frame();
            float before = nested.scaleFactor;
            CanvasScaler scaler = child.AddComponent<CanvasScaler>();
            scaler.scaleFactor = 3f;
            Frame();
            Assert.AreEqual(before, nested.scaleFactor, "nested");

            var bare = new GameObject("Bare");
            bare.AddComponent<RectTransform>();
            CanvasScaler lone = bare.AddComponent<CanvasScaler>();
            List<LoggedEntry> logged = TestLog.During(() =>
            {
                Frame();
                lone.enabled = false;
            });
            Assert.AreEqual(0, logged.Count);
        }

        // Values that are not finite would break every position on the
        // canvas: they are not written, and logged once.
        [Test]
        public void ResultsThatAreNotFiniteAreNotWritten()
        {
            CanvasScaler scaler = Scaler(CanvasScaler.ScaleMode.ConstantPhysicalSize);
            UITestHost.SetScreen(800, 600, 144f);
            scaler.physicalUnit = CanvasScaler.Unit.Inches;
            Frame();
            Near(144f, m_Canvas.scaleFactor, "before");
            scaler.defaultSpriteDPI = 0f;
            UITestHost.SetScreen(800, 600, 72f);
            List<LoggedEntry> logged = TestLog.During(() => UITestHost.Step(3, 0.016f));
            Assert.AreEqual(1, logged.Count, "logged once");
            Near(72f, m_Canvas.scaleFactor, "the finite factor is written");
            Near(100f / 96f, m_Canvas.referencePixelsPerUnit, "the last finite value stays");

            scaler.uiScaleMode = CanvasScaler.ScaleMode.ScaleWithScreenSize;
            scaler.referenceResolution = new Vector2(float.NaN, 600f);
            TestLog.During(Frame);
            Near(72f, m_Canvas.scaleFactor, "NaN is not written");
        }
    }
}
