using System;

namespace TavixEngine.Tests
{
    public class RendererBindingTests
    {
        [Test]
        public void SortingOrderWrapsToSixteenBitsAndRekeysTheRenderer()
        {
            SpriteRenderer renderer = RenderingFixtures.NewSpriteRenderer("sorted");
            int[][] cases =
            {
                // order set, order read, sort key on the default layer
                new[] { 40000, -25536, unchecked((int)0x80001C40) },
                new[] { -32768, -32768, unchecked((int)0x80000000) },
                new[] { 32767, 32767, unchecked((int)0x8000FFFF) },
                new[] { 65536 + 5, 5, unchecked((int)0x80008005) },
            };
            foreach (int[] c in cases)
            {
                renderer.sortingOrder = c[0];
                Assert.AreEqual(c[1], renderer.sortingOrder, "order " + c[0]);
                Assert.AreEqual(c[2], RenderingFixtures.GetSortingKey(renderer), "key of " + c[0]);
            }
            Assert.AreEqual(0, renderer.sortingLayerID);
        }

        [Test]
        public void EnabledFlagGoesThroughTheRenderer()
        {
            SpriteRenderer renderer = RenderingFixtures.NewSpriteRenderer("enabled");
            Assert.IsTrue(renderer.enabled);
            renderer.enabled = false;
            Assert.IsFalse(renderer.enabled);
            renderer.enabled = true;
            Assert.IsTrue(renderer.enabled);
        }

        [Test]
        public void SharedMaterialFillsSlotZeroKeepingTheSlotCount()
        {
            SpriteRenderer renderer = RenderingFixtures.NewSpriteRenderer("three slots");
            Material first = RenderingFixtures.NewMaterial("first");
            Material other = RenderingFixtures.NewMaterial("other");
            RenderingFixtures.SetMaterialCount(renderer, 3);
            Assert.IsNull(renderer.sharedMaterial, "an empty slot 0");
            renderer.sharedMaterial = first;
            renderer.sharedMaterial = other;
            int[] ids = RenderingFixtures.GetMaterialIDs(renderer);
            Assert.AreEqual(3, ids.Length);
            Assert.AreEqual(other.GetInstanceID(), ids[0]);
            Assert.AreEqual(0, ids[1]);
            Assert.AreSame(other, renderer.sharedMaterial);

            SpriteRenderer bare = RenderingFixtures.NewSpriteRenderer("no slots");
            RenderingFixtures.SetMaterialCount(bare, 0);
            Assert.IsNull(bare.sharedMaterial, "no slots");
            bare.sharedMaterial = null;
            Assert.AreEqual(1, RenderingFixtures.GetMaterialIDs(bare).Length, "a count of 0 raised to 1");
            Assert.IsNull(bare.sharedMaterial);
        }

        [Test]
        public void MaterialIsTheRenderersOwnCopyMadeOnce()
        {
            SpriteRenderer renderer = RenderingFixtures.NewSpriteRenderer("instancing");
            Material shared = RenderingFixtures.NewMaterial("Glow");
            renderer.sharedMaterial = shared;
            Material copy = renderer.material;
            Assert.AreSame(copy, renderer.material, "the second read gives the same copy");
            Assert.AreEqual("Glow (Instance)", copy.name);
            Assert.AreEqual(renderer.GetInstanceID(), RenderingFixtures.GetMaterialOwner(copy));
            Assert.AreSame(copy, renderer.sharedMaterial, "the copy took slot 0");
            Assert.AreEqual("Glow", shared.name);

            RenderingFixtures.SetMaterialCount(renderer, 2);
            renderer.sharedMaterial = shared;
            Material[] materials = renderer.materials;
            Assert.AreEqual(2, materials.Length);
            Assert.AreEqual("Glow (Instance)", materials[0].name);
            Assert.AreNotEqual(shared, materials[0]);
            Assert.AreEqual(renderer.GetInstanceID(), RenderingFixtures.GetMaterialOwner(materials[0]));
            Assert.AreSame(materials[0], renderer.materials[0], "every slot keeps its copy");
        }

        [Test]
        public void DestroyedRendererRaisesAndChangesNothing()
        {
            SpriteRenderer renderer = RenderingFixtures.NewSpriteRenderer("gone");
            Object.DestroyImmediate(renderer);
            Assert.Throws<NullReferenceException>(delegate { renderer.sortingOrder = 3; });
            Assert.Throws<NullReferenceException>(delegate { Material m = renderer.material; });
            Assert.Throws<NullReferenceException>(delegate { Material[] m = renderer.materials; });
        }

        [Test]
        public void ScreenAnswersFromTheScreenManager()
        {
            bool installed = RenderingFixtures.InstallFixedScreen();
            try
            {
                int width, height;
                float dpi;
                RenderingFixtures.GetScreenState(out width, out height, out dpi);
                Assert.IsTrue(width > 0, "a screen");
                Assert.AreEqual(width, Screen.width);
                Assert.AreEqual(height, Screen.height);
                Assert.AreEqual(dpi, Screen.dpi);
                Resolution[] resolutions = Screen.resolutions;
                Assert.IsNotNull(resolutions);
                Assert.AreEqual(0, resolutions.Length, "no list of resolutions");
            }
            finally
            {
                if (installed)
                    RenderingFixtures.RemoveFixedScreen();
            }
        }
    }
}
