using System;

namespace TavixEngine.Tests
{
    // The legacy GUI elements from scripts: a GUI texture's colour, and the
    // GUI layer of a full-screen camera naming the element under a point.
    public class GUILayerTests
    {
        static GUITexture Element(string name, Vector3 position, Vector3 scale)
        {
            GameObject go = TestObjects.NewGameObject(name);
            go.transform.position = position;
            go.transform.localScale = scale;
            return (GUITexture)TestObjects.AddComponent(go, typeof(GUITexture));
        }

        [Test]
        public void TextureColourRoundTripsAndHitTestsTakeTheGreaterZ()
        {
            GUITexture back = Element("back", new Vector3(0.5f, 0.5f, 1f), new Vector3(0.6f, 0.6f, 1f));
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 0.5f), back.color);
            back.color = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            Assert.AreEqual(new Color(0.1f, 0.2f, 0.3f, 0.4f), back.color);

            bool installed = RenderingFixtures.InstallFixedScreen();
            try
            {
                GUITexture front = Element("front", new Vector3(0.6f, 0.6f, 2f), new Vector3(0.4f, 0.4f, 1f));
                GameObject eye = TestObjects.NewGameObject("eye");
                TestObjects.AddComponent(eye, typeof(Camera));
                GUILayer layer = (GUILayer)TestObjects.AddComponent(eye, typeof(GUILayer));
                RenderingFixtures.ApplyGUIRegistrations(layer);
                int width, height;
                float dpi;
                RenderingFixtures.GetScreenState(out width, out height, out dpi);
                // Where both overlap the front one (z 2) wins; the back one
                // alone below it; nothing outside both.
                Assert.AreEqual(front, layer.HitTest(new Vector3(0.65f * width, 0.65f * height, 0f)));
                Assert.AreEqual(back, layer.HitTest(new Vector3(0.25f * width, 0.25f * height, 0f)));
                Assert.IsNull(layer.HitTest(new Vector3(0.05f * width, 0.95f * height, 0f)));
                Assert.IsNull(layer.HitTest(new Vector3(-5f, 10f, 0f)));
            }
            finally
            {
                if (installed)
                    RenderingFixtures.RemoveFixedScreen();
            }
        }
    }
}
