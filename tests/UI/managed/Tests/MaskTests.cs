using System;
using System.Collections.Generic;
using TavixEngine.Rendering;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class MaskTests
    {
        // Stencil states as MaskProbes.Stencil writes them: reference,
        // operation (Keep 0, Zero 1, Replace 2), comparison (Equal 3,
        // Always 8), read mask, write mask, colour mask.
        const string kOuterMask = "1 2 8 255 255 15";
        const string kOuterUnmask = "1 1 8 255 255 0";
        const string kUnderOneMask = "1 0 3 1 0 15";

        Canvas m_Canvas;

        // A 160 x 160 screen with an overlay canvas; the stencil cache empty.
        public MaskTests()
        {
            UITestHost.SetScreen(160, 160, 96f);
            Canvas.ForceUpdateCanvases();
            StencilMaterial.ClearAll();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            m_Canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(m_Canvas, RenderMode.ScreenSpaceOverlay);
        }

        static TestMaskableGraphic MakeGraphic(string name, Transform parent, float size, Color color)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.sizeDelta = new Vector2(size, size);
            TestMaskableGraphic graphic = go.AddComponent<TestMaskableGraphic>();
            graphic.color = color;
            return graphic;
        }

        static Mask MakeMask(string name, Transform parent, float size)
        {
            TestMaskableGraphic graphic = MakeGraphic(name, parent, size, new Color(0f, 0f, 1f, 1f));
            return graphic.gameObject.AddComponent<Mask>();
        }

        [Test]
        public void AMaskWritesItsBitAndTheGraphicsBelowTestIt()
        {
            Mask mask = MakeMask("Mask", m_Canvas.transform, 64f);
            TestMaskableGraphic image = MakeGraphic("Image", mask.transform, 128f, Color.red);
            UITestHost.Step(1, 0.016f);

            Assert.AreEqual(kOuterMask, MaskProbes.Stencil(mask.graphic.materialForRendering));
            Assert.AreEqual(kOuterUnmask, MaskProbes.Stencil(MaskProbes.UnmaskMaterial(mask)));
            Assert.AreEqual(1, UITestHost.RendererPopMaterialCount(mask.graphic.canvasRenderer));
            Assert.AreEqual(kUnderOneMask, MaskProbes.Stencil(image.materialForRendering));
            Assert.IsTrue(MaskProbes.AlphaClip(MaskProbes.MaskMaterial(mask)), "the stencil writer clips alpha");
            Assert.IsFalse(MaskProbes.AlphaClip(image.materialForRendering), "the tester does not");
            Assert.AreEqual(3, MaskProbes.CachedCopies(), "mask, unmask and image materials");

            mask.showMaskGraphic = false;
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual("1 2 8 255 255 0", MaskProbes.Stencil(mask.graphic.materialForRendering));
            Assert.AreEqual(kOuterUnmask, MaskProbes.Stencil(MaskProbes.UnmaskMaterial(mask)));
            Assert.AreEqual(3, MaskProbes.CachedCopies(), "the shown mask material was given back");

            image.maskable = false;
            UITestHost.Step(1, 0.016f);
            Assert.AreSame(Graphic.defaultGraphicMaterial, image.materialForRendering, "no stencil test");
            Assert.AreEqual(2, MaskProbes.CachedCopies(), "the image's copy was given back");
        }

        [Test]
        public void NestedMasksTakeOneBitPerLevel()
        {
            Mask outer = MakeMask("Outer", m_Canvas.transform, 100f);
            Mask inner = MakeMask("Inner", outer.transform, 80f);
            TestMaskableGraphic image = MakeGraphic("Image", inner.transform, 60f, Color.red);
            TestMaskableGraphic beside = MakeGraphic("Beside", outer.transform, 60f, Color.red);
            UITestHost.Step(1, 0.016f);

            Assert.AreEqual(kOuterMask, MaskProbes.Stencil(MaskProbes.MaskMaterial(outer)));
            Assert.AreEqual("3 2 3 1 3 15", MaskProbes.Stencil(MaskProbes.MaskMaterial(inner)));
            Assert.AreEqual("1 2 3 1 3 0", MaskProbes.Stencil(MaskProbes.UnmaskMaterial(inner)));
            Assert.AreEqual(1, UITestHost.RendererPopMaterialCount(inner.graphic.canvasRenderer));
            Assert.AreEqual("3 0 3 3 0 15", MaskProbes.Stencil(image.materialForRendering));
            Assert.AreEqual(kUnderOneMask, MaskProbes.Stencil(beside.materialForRendering));
        }
    }
}
