using System;

namespace TavixEngine.Tests
{
    public class LayoutResourceBindingTests
    {
        [Test]
        public void RectTransformValuesReachTheLayout()
        {
            GameObject parent = TestObjects.NewGameObject("canvas");
            RectTransform root = (RectTransform)TestObjects.AddComponent(parent, typeof(RectTransform));
            RenderingFixtures.SetRectValue(root, 3, new Vector2(200f, 100f));
            RectTransform rect = UIFakes.NewRect("panel", root);
            Vector2[] values =
            {
                new Vector2(0.25f, 0.25f), new Vector2(0.75f, 0.75f), new Vector2(10f, -5f),
                new Vector2(20f, 10f), new Vector2(0f, 1f),
            };
            for (int which = 0; which < values.Length; ++which)
            {
                RenderingFixtures.SetRectValue(rect, which, values[which]);
                Assert.AreEqual(values[which], RenderingFixtures.GetRectValue(rect, which), "value " + which);
            }
            // 100 + 20 wide, 50 + 10 high, drawn from its top-left pivot.
            Rect area;
            RenderingFixtures.GetRect(rect, out area);
            Assert.AreEqual(new Rect(0f, -60f, 120f, 60f), area);
        }

        [Test]
        public void PivotWithinTheToleranceChangesNothing()
        {
            RectTransform rect = UIFakes.NewRect("still", null);
            RenderingFixtures.SetRectValue(rect, 4, new Vector2(0.5f, 0.5f));
            RenderingFixtures.SetRectValue(rect, 4, new Vector2(0.50007f, 0.49993f));
            Assert.AreEqual(new Vector2(0.5f, 0.5f), RenderingFixtures.GetRectValue(rect, 4));
            RenderingFixtures.SetRectValue(rect, 4, new Vector2(0.5001f, 0.5f));
            Assert.AreEqual(new Vector2(0.5001f, 0.5f), RenderingFixtures.GetRectValue(rect, 4));
        }

        [Test]
        public void DestroyedRectTransformRaises()
        {
            RectTransform rect = UIFakes.NewRect("gone", null);
            Object.DestroyImmediate(rect.gameObject);
            Assert.Throws<NullReferenceException>(delegate { RenderingFixtures.GetRectValue(rect, 0); });
        }

        [Test]
        public void LoadFindsTheLowerCasedPathAndComponentsOfGameObjects()
        {
            Material star = RenderingFixtures.NewMaterial("star");
            GameObject hero = TestObjects.NewGameObject("hero");
            SpriteRenderer heroRenderer = (SpriteRenderer)TestObjects.AddComponent(hero, typeof(SpriteRenderer));
            try
            {
                RenderingFixtures.AddResource("ui/icons/star", star);
                RenderingFixtures.AddResource("sprites/hero", hero);

                Assert.AreSame(star, RenderingFixtures.Load("UI/Icons/Star", typeof(Material)));
                Assert.AreSame(star, RenderingFixtures.Load("UI\\Icons\\Star", typeof(Object)), "\\ is a separator");
                Assert.IsNull(RenderingFixtures.Load("UI/Icons/Star", typeof(Texture)), "no object of the type");
                Assert.IsNull(RenderingFixtures.Load("ui/icons/moon", typeof(Material)), "nothing at the path");
                Assert.AreSame(hero, RenderingFixtures.Load("Sprites/Hero", typeof(GameObject)));
                Assert.AreSame(heroRenderer, RenderingFixtures.Load("Sprites/Hero", typeof(Renderer)), "a component of it");
                Assert.AreSame(hero.transform, RenderingFixtures.Load("sprites/hero", typeof(Transform)));
                Assert.IsNull(RenderingFixtures.Load("sprites/hero", typeof(Camera)), "a component it lacks");

                NullReferenceException raised =
                    Assert.Throws<NullReferenceException>(delegate { RenderingFixtures.Load("sprites/hero", null); });
                Assert.AreEqual("(null)", raised.Message);
            }
            finally
            {
                RenderingFixtures.RemoveTestResources();
            }
        }

        [Test]
        public void PropertyIDsAreTheMaterialsOwnAndLayerValuesCountFromTheDefaultLayer()
        {
            int color = Shader.PropertyToID("_Color");
            Assert.AreEqual(color, Shader.PropertyToID("_Color"));
            Assert.AreNotEqual(color, Shader.PropertyToID("_MainTex"));
            Assert.AreEqual(-1, Shader.PropertyToID(null));
            Material material = RenderingFixtures.NewMaterial("ids");
            material.SetColor(color, new Color(1f, 0.5f, 0.25f, 1f));
            Assert.AreEqual(new Color(1f, 0.5f, 0.25f, 1f), material.GetColor("_Color"), "one ID for one name");

            Assert.AreEqual(0, SortingLayer.GetLayerValueFromID(0));
            RenderingFixtures.InstallSortingLayers();
            try
            {
                // layers Back (17), Default (0), Front (23)
                Assert.AreEqual(1, SortingLayer.GetLayerValueFromID(23), "Front");
                Assert.AreEqual(-1, SortingLayer.GetLayerValueFromID(17), "Back");
                Assert.AreEqual(0, SortingLayer.GetLayerValueFromID(0), "Default");
                Assert.AreEqual(0, SortingLayer.GetLayerValueFromID(5), "an ID no layer has");
            }
            finally
            {
                RenderingFixtures.RestoreTagManager();
            }
        }
    }
}
