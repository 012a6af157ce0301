using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class RawImageTests
    {
        readonly ImageScene m_Scene;

        public RawImageTests()
        {
            m_Scene = new ImageScene(100);
        }

        RawImage Make(Texture texture, float width, float height)
        {
            var go = new GameObject("Raw Image");
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(m_Scene.canvas.transform, false);
            rt.pivot = Vector2.zero;
            rt.sizeDelta = new Vector2(width, height);
            RawImage image = go.AddComponent<RawImage>();
            image.texture = texture;
            return image;
        }

        [Test]
        public void NativeSizeIsTheTexturesPixelsUnderTheUVRectangle()
        {
            // texture width, height, uv width, height -> size delta
            float[][] cases =
            {
                new[] { 100f, 50f, 0.5f, 1f, 50f, 50f }, new[] { 10f, 10f, 0.25f, 1f, 2f, 10f },
                new[] { 10f, 10f, 0.35f, 0.45f, 4f, 4f },
            };
            foreach (float[] c in cases)
            {
                RawImage image = Make(new Texture2D((int)c[0], (int)c[1]), 7f, 7f);
                image.uvRect = new Rect(0f, 0f, c[2], c[3]);
                RectTransform rt = image.rectTransform;
                rt.anchorMin = new Vector2(0.1f, 0.2f);
                rt.anchorMax = new Vector2(0.9f, 0.8f);
                image.SetNativeSize();
                Assert.AreEqual(new Vector2(c[4], c[5]), rt.sizeDelta, "case " + c[0] + " x " + c[2]);
                Assert.AreEqual(new Vector2(0.1f, 0.2f), rt.anchorMax);
            }
        }

        [Test]
        public void EqualSettingsAskForNothing()
        {
            var texture = new Texture2D(4, 4);
            RawImage image = Make(texture, 10f, 10f);
            image.uvRect = new Rect(0.5f, 0f, 0.5f, 1f);
            UITestHost.Step(1, 0.016f);
            int vertices = 0, materials = 0;
            image.RegisterDirtyVerticesCallback(() => vertices++);
            image.RegisterDirtyMaterialCallback(() => materials++);

            image.texture = texture;
            image.uvRect = new Rect(0.5f, 0f, 0.5f, 1f);
            Assert.AreEqual(0, vertices + materials);

            image.texture = new Texture2D(4, 4);
            Assert.AreEqual(1, vertices);
            Assert.AreEqual(1, materials);
            image.uvRect = new Rect(0f, 0f, -1f, 1f);
            Assert.AreEqual(2, vertices);
            Assert.AreEqual(1, materials);
        }

        [Test]
        public void TheQuadCarriesTheUVRectangle()
        {
            RawImage image = Make(new Texture2D(4, 4), 20f, 10f);
            image.uvRect = new Rect(0.5f, 0f, -0.5f, 2f);  // mirrored, twice as tall
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(4, UITestHost.RendererVertexCount(image.canvasRenderer));
            using (var vh = new VertexHelper())
            {
                typeof(RawImage).GetMethod("OnPopulateMesh", System.Reflection.BindingFlags.Instance |
                                                             System.Reflection.BindingFlags.NonPublic, null,
                                           new[] { typeof(VertexHelper) }, null).Invoke(image, new object[] { vh });
                List<Vector2> uv = ImageScene.UVs(vh);
                Assert.AreEqual(new Vector2(0.5f, 0f), uv[0]);
                Assert.AreEqual(new Vector2(0f, 2f), uv[2]);
                Assert.AreEqual(new Vector3(20f, 10f, 0f), ImageScene.Positions(vh)[2]);
            }

            image.texture = null;
            Assert.AreSame(Texture2D.whiteTexture, image.mainTexture, "untextured: the white texture, tinted");
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(4, UITestHost.RendererVertexCount(image.canvasRenderer));
        }
    }
}
