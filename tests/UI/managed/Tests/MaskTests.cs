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

            // Switched off, the inner mask leaves its graphic an ordinary
            // graphic under the outer mask.
            inner.enabled = false;
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(kUnderOneMask, MaskProbes.Stencil(inner.graphic.materialForRendering));
            Assert.AreEqual(kUnderOneMask, MaskProbes.Stencil(image.materialForRendering));
        }

        // A stand-in for a graphic under the tested one, whose depth the
        // transforms above it decide.
        static int DepthBelow(Transform parent)
        {
            var probe = new GameObject("Probe");
            probe.AddComponent<RectTransform>().SetParent(parent, false);
            Transform root = MaskUtilities.FindRootSortOverrideCanvas(probe.transform);
            int depth = MaskUtilities.GetStencilDepth(probe.transform, root);
            Object.DestroyImmediate(probe);
            return depth;
        }

        [Test]
        public void OnlyActiveMasksWithActiveGraphicsCount()
        {
            Mask outer = MakeMask("Outer", m_Canvas.transform, 100f);
            Mask inner = MakeMask("Inner", outer.transform, 80f);
            var cases = new List<KeyValuePair<string, Action>>
            {
                new KeyValuePair<string, Action>("both", () => { }),
                new KeyValuePair<string, Action>("inner mask off", () => inner.enabled = false),
                new KeyValuePair<string, Action>("inner graphic off", () => inner.graphic.enabled = false),
                new KeyValuePair<string, Action>("inner graphic gone",
                                                 () => Object.DestroyImmediate(inner.graphic)),
            };
            int[] expected = { 2, 1, 1, 1 };
            for (int i = 0; i < cases.Count; ++i)
            {
                cases[i].Value();
                Assert.AreEqual(expected[i], DepthBelow(inner.transform), cases[i].Key);
            }
            Assert.IsNull(inner.graphic, "a mask without a graphic");
            Assert.AreEqual(0, MaskUtilities.GetStencilDepth(inner.transform, inner.transform), "stop at itself");
            Assert.AreEqual(0, MaskUtilities.GetStencilDepth(outer.transform, m_Canvas.transform), "own mask");

            // A canvas that sorts on its own ends the count at its transform:
            // its own mask counts, the ones above it do not.
            Mask sorted = MakeMask("Sorted", inner.transform, 60f);
            Canvas sortedCanvas = sorted.gameObject.AddComponent<Canvas>();
            sortedCanvas.overrideSorting = true;
            Assert.AreSame(sorted.transform, MaskUtilities.FindRootSortOverrideCanvas(sorted.transform));
            Assert.AreEqual(1, DepthBelow(sorted.transform));
            Assert.AreEqual(0, MaskUtilities.GetStencilDepth(sorted.transform, sorted.transform));
            sortedCanvas.overrideSorting = false;
            Assert.AreSame(m_Canvas.transform, MaskUtilities.FindRootSortOverrideCanvas(sorted.transform),
                           "the topmost canvas");
            Assert.AreEqual(2, DepthBelow(sorted.transform));
            Assert.IsNull(MaskUtilities.FindRootSortOverrideCanvas(null));
            Assert.IsNull(MaskUtilities.FindRootSortOverrideCanvas(new GameObject("Loose").transform));
        }

        [Test]
        public void GraphicsBelowFollowTheirMasksComingAndGoing()
        {
            Mask mask = MakeMask("Mask", m_Canvas.transform, 64f);
            TestMaskableGraphic image = MakeGraphic("Image", mask.transform, 128f, Color.red);
            UITestHost.Step(1, 0.016f);
            var steps = new List<KeyValuePair<string, Action>>
            {
                new KeyValuePair<string, Action>("mask off", () => mask.enabled = false),
                new KeyValuePair<string, Action>("mask on", () => mask.enabled = true),
                new KeyValuePair<string, Action>("mask graphic off", () => mask.graphic.enabled = false),
                new KeyValuePair<string, Action>("mask graphic on", () => mask.graphic.enabled = true),
                new KeyValuePair<string, Action>("image moved out", () => image.transform.SetParent(m_Canvas.transform, false)),
                new KeyValuePair<string, Action>("image moved in", () => image.transform.SetParent(mask.transform, false)),
            };
            bool[] masked = { false, true, false, true, false, true };
            // A switched-on mask keeps its two copies while its graphic is
            // off; the image gives its copy back whenever it is not masked.
            int[] copies = { 0, 3, 2, 3, 2, 3 };
            for (int i = 0; i < steps.Count; ++i)
            {
                int before = image.materialUpdates;
                steps[i].Value();
                UITestHost.Step(1, 0.016f);
                Assert.IsTrue(image.materialUpdates > before, steps[i].Key + ": the image's material was rebuilt");
                Material used = image.materialForRendering;
                Assert.AreEqual(masked[i] ? kUnderOneMask : "0 0 8 255 255 15", MaskProbes.Stencil(used), steps[i].Key);
                Assert.AreEqual(copies[i], MaskProbes.CachedCopies(), steps[i].Key);
            }
            Assert.AreEqual(1, UITestHost.RendererPopMaterialCount(mask.graphic.canvasRenderer));
            mask.enabled = false;
            Assert.AreEqual(-1, UITestHost.RendererPopMaterialCount(mask.graphic.canvasRenderer), "pop entry off");
        }

        [Test]
        public void AMaskNestedDeeperThanEightLogsAndDrawsUnmasked()
        {
            Transform parent = m_Canvas.transform;
            var masks = new List<Mask>();
            for (int i = 0; i < 9; ++i)
            {
                masks.Add(MakeMask("Mask " + i, parent, 100f));
                parent = masks[i].transform;
            }
            List<LoggedEntry> logged = TestLog.During(() => UITestHost.Step(1, 0.016f))
                                           .FindAll(entry => entry.message.Contains("mask"));
            Assert.AreEqual(1, logged.Count, "one error: " + string.Join(" | ", logged));
            Assert.AreEqual(masks[8].gameObject.GetInstanceID(), logged[0].instanceID, "the deep mask is named");
            Assert.AreEqual("255 2 3 127 255 15", MaskProbes.Stencil(MaskProbes.MaskMaterial(masks[7])), "depth 7");
            Assert.IsNull(MaskProbes.MaskMaterial(masks[8]));
            Assert.AreEqual(16, MaskProbes.CachedCopies(), "two for each of the eight");
        }

        [Test]
        public void TheCacheSharesCopiesAndCountsTheirUsers()
        {
            Material baseMat = Graphic.defaultGraphicMaterial;
            Material first = StencilMaterial.Add(baseMat, 1, StencilOp.Replace, CompareFunction.Always,
                                                 ColorWriteMask.All);
            Material second = StencilMaterial.Add(baseMat, 1, StencilOp.Replace, CompareFunction.Always,
                                                  ColorWriteMask.All, 255, 255);
            Assert.AreSame(first, second, "the short form's masks are 255");
            Assert.AreEqual("1 2 8 255 255 15", MaskProbes.Stencil(first));
            Assert.AreEqual(HideFlags.HiddenAndNotSaved, first.hideFlags);
            Assert.IsFalse(first == StencilMaterial.Add(baseMat, 1, StencilOp.Replace, CompareFunction.Always,
                                                        ColorWriteMask.All, 255, 254), "another write mask");
            Assert.AreEqual(2, MaskProbes.CachedCopies());

            StencilMaterial.Remove(first);
            UITestHost.Step(1, 0.016f);
            Assert.IsTrue(first != null, "one user left");
            StencilMaterial.Remove(first);
            StencilMaterial.Remove(first);  // no longer cached: ignored
            UITestHost.Step(1, 0.016f);
            Assert.IsTrue(first == null, "the last user destroyed it");
            Assert.AreEqual(1, MaskProbes.CachedCopies());

            Assert.AreSame(baseMat, StencilMaterial.Add(baseMat, 0, StencilOp.Keep, CompareFunction.Always,
                                                        ColorWriteMask.All), "nothing to change");
            Assert.IsNull(StencilMaterial.Add(null, 1, StencilOp.Keep, CompareFunction.Equal, ColorWriteMask.All));
            Material hidden = StencilMaterial.Add(baseMat, 0, StencilOp.Keep, CompareFunction.Always, 0);
            Assert.IsFalse(baseMat == hidden, "colour mask 0 needs a copy");
            Assert.AreEqual("0 0 8 255 255 0", MaskProbes.Stencil(hidden));
            Assert.AreEqual(2, MaskProbes.CachedCopies());
            Assert.AreEqual(0, TestLog.During(() =>
            {
                StencilMaterial.Remove(null);
                StencilMaterial.Remove(baseMat);
            }).Count);
            Assert.AreEqual(2, MaskProbes.CachedCopies(), "uncached materials are ignored");

            Material plain = UITestHost.MakeMaterialWithoutShader();
            LoggedEntry warning = TestLog.Single(() => Assert.AreSame(
                plain, StencilMaterial.Add(plain, 1, StencilOp.Keep, CompareFunction.Equal, ColorWriteMask.All)));
            Assert.IsTrue(warning.message.Contains("No Shader") && warning.message.Contains("_Stencil)"),
                          warning.message);
            Assert.AreEqual(plain.GetInstanceID(), warning.instanceID);
            Assert.AreEqual(2, MaskProbes.CachedCopies(), "a material that cannot be masked is not cached");

            var obsolete = typeof(StencilMaterial).GetMethod("Add", new[] { typeof(Material), typeof(int) });
            Assert.IsNull(obsolete.Invoke(null, new object[] { baseMat, 1 }), "the two-argument form");

            StencilMaterial.ClearAll();
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(0, MaskProbes.CachedCopies());
            Assert.IsTrue(hidden == null, "ClearAll destroys the copies");
        }

        [Test]
        public void OnlyAStencilWriterClipsAlpha()
        {
            Material baseMat = Graphic.defaultGraphicMaterial;
            var cases = new[]
            {
                new { op = StencilOp.Replace, write = 255, clip = true },
                new { op = StencilOp.Replace, write = 0, clip = false },
                new { op = StencilOp.Keep, write = 255, clip = false },
                new { op = StencilOp.Zero, write = 1, clip = true },
            };
            foreach (var c in cases)
            {
                Material copy = StencilMaterial.Add(baseMat, 1, c.op, CompareFunction.Always, ColorWriteMask.All, 255,
                                                    c.write);
                Assert.AreEqual(c.clip, MaskProbes.AlphaClip(copy), c.op + " write " + c.write);
                Assert.IsTrue(copy.name.Contains("AlphaClip:" + c.clip), copy.name);
            }
        }

        [Test]
        public void MasksAndGraphicsToggledInAnyOrderGiveEveryCopyBack()
        {
            Mask outer = MakeMask("Outer", m_Canvas.transform, 100f);
            Mask inner = MakeMask("Inner", outer.transform, 80f);
            var components = new List<Behaviour>
            {
                outer, outer.graphic, inner, inner.graphic,
                MakeGraphic("A", outer.transform, 40f, Color.red),
                MakeGraphic("B", inner.transform, 40f, Color.red),
                MakeGraphic("C", inner.transform, 40f, Color.green),
                MakeGraphic("D", m_Canvas.transform, 40f, Color.red),
            };
            var random = new System.Random(100);
            var held = new List<Material>();
            for (int round = 0; round < 300; ++round)
            {
                Behaviour target = components[random.Next(components.Count)];
                switch (random.Next(5))
                {
                    case 0:
                    case 1:
                        target.enabled = !target.enabled;
                        break;
                    case 2:
                        target.gameObject.SetActive(!target.gameObject.activeSelf);
                        break;
                    case 3:
                        var mask = target as Mask;
                        if (mask != null)
                            mask.showMaskGraphic = !mask.showMaskGraphic;
                        break;
                    default:
                        var graphic = target as MaskableGraphic;
                        if (graphic != null)
                            graphic.maskable = !graphic.maskable;
                        break;
                }
                if (random.Next(3) == 0)
                {
                    UITestHost.Step(1, 0.016f);
                    held.Clear();
                    foreach (Behaviour component in components)
                        MaskProbes.AddHeld(held, component);
                    MaskProbes.CheckCacheHeldBy(held, "round " + round);
                }
            }
            // Everything off, in a shuffled order.
            for (int i = components.Count - 1; i > 0; --i)
            {
                int j = random.Next(i + 1);
                Behaviour swap = components[i];
                components[i] = components[j];
                components[j] = swap;
            }
            foreach (Behaviour component in components)
            {
                component.enabled = false;
                UITestHost.Step(1, 0.016f);
            }
            Assert.AreEqual(0, MaskProbes.CachedCopies());
        }

        [Test]
        public void CullingFollowsTheClipRectangleOnlyAfterAMove()
        {
            TestMaskableGraphic graphic = MakeGraphic("Graphic", m_Canvas.transform, 40f, Color.red);
            UITestHost.Step(1, 0.016f);
            var record = new List<string>();
            graphic.onCullStateChanged.AddListener(culled => record.Add(culled ? "culled" : "shown"));
            graphic.RegisterDirtyVerticesCallback(() => record.Add("vertices"));

            Assert.IsFalse(graphic.canvasRenderer.hasMoved);
            graphic.Cull(new Rect(0f, 0f, 1f, 1f), false);
            Assert.IsFalse(graphic.canvasRenderer.cull, "a renderer that has not moved is not tested");
            Assert.AreEqual(0, record.Count);

            graphic.rectTransform.anchoredPosition = new Vector2(0f, 0f);
            graphic.rectTransform.anchoredPosition = new Vector2(1f, 0f);
            graphic.rectTransform.anchoredPosition = new Vector2(0f, 0f);
            Assert.IsTrue(graphic.canvasRenderer.hasMoved);
            // The graphic covers (-20, -20) to (20, 20) of the canvas.
            var cases = new[]
            {
                new { rect = new Rect(-10f, -10f, 5f, 5f), valid = false, cull = true, record = "culled|vertices" },
                new { rect = new Rect(-10f, -10f, 5f, 5f), valid = false, cull = true, record = "" },
                new { rect = new Rect(19f, -20f, 10f, 40f), valid = true, cull = false, record = "shown|vertices" },
                new { rect = new Rect(20f, -20f, 10f, 40f), valid = true, cull = true, record = "culled|vertices" },
                new { rect = new Rect(-20f, 20f, 40f, 10f), valid = true, cull = true, record = "" },
                new { rect = new Rect(30f, 30f, -20f, -20f), valid = true, cull = false, record = "shown|vertices" },
            };
            foreach (var c in cases)
            {
                record.Clear();
                graphic.Cull(c.rect, c.valid);
                string note = c.rect + " valid " + c.valid;
                Assert.AreEqual(c.cull, graphic.canvasRenderer.cull, note);
                Assert.AreEqual(c.record, string.Join("|", record), note);
            }
        }

        [Test]
        public void AnActiveMaskLetsRaycastsThroughOnlyInsideIt()
        {
            Mask mask = MakeMask("Mask", m_Canvas.transform, 64f);
            UITestHost.Step(1, 0.016f);
            Assert.IsTrue(mask.IsRaycastLocationValid(new Vector2(80f, 80f), null));
            Assert.IsFalse(mask.IsRaycastLocationValid(new Vector2(10f, 80f), null));
            mask.enabled = false;
            Assert.IsTrue(mask.IsRaycastLocationValid(new Vector2(10f, 80f), null), "an inactive mask");
        }

        [Test]
        public void MaskedRebuildsAllocateNothingOnceWarm()
        {
            Mask outer = MakeMask("Outer", m_Canvas.transform, 100f);
            Mask inner = MakeMask("Inner", outer.transform, 80f);
            var graphics = new List<MaskableGraphic> { outer.graphic as MaskableGraphic, inner.graphic as MaskableGraphic };
            for (int i = 0; i < 20; ++i)
                graphics.Add(MakeGraphic("G" + i, i % 2 == 0 ? outer.transform : inner.transform, 10f, Color.red));
            for (int frame = 0; frame < 3; ++frame)
            {
                foreach (MaskableGraphic graphic in graphics)
                    graphic.RecalculateMasking();
                UITestHost.Step(1, 0.016f);
            }
            long before = GC.GetAllocatedBytesForCurrentThread();
            foreach (MaskableGraphic graphic in graphics)
                graphic.RecalculateMasking();
            UITestHost.Step(1, 0.016f);
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Assert.AreEqual(0L, bytes, "managed bytes of the frame");
            Assert.AreEqual(6, MaskProbes.CachedCopies(), "two per mask, one per depth");
        }
    }
}
