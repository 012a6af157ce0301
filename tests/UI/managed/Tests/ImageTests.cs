using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // Simple, sliced and tiled images, their settings, sizes and hit test,
    // on 100 x 100 sprites at 100 pixels per unit under a canvas of 100.
    public class ImageTests
    {
        readonly ImageScene m_Scene;

        public ImageTests()
        {
            m_Scene = new ImageScene(100);
        }

        static VertexHelper Built(PopulatedImage image)
        {
            var vh = new VertexHelper();
            image.Populate(vh);
            return vh;
        }

        [Test]
        public void SlicedImageNarrowerThanItsBordersScalesThemDown()
        {
            var image = m_Scene.Make<PopulatedImage>(ImageScene.Sprite(20f), 30f, 100f);
            image.type = Image.Type.Sliced;
            Assert.AreEqual(1f, image.pixelsPerUnit);
            using (VertexHelper vh = Built(image))
            {
                Assert.AreEqual(36, vh.currentVertCount);
                List<Vector3> p = ImageScene.Positions(vh);
                Assert.AreEqual("0 15 30", ImageScene.Distinct(p, 0), "x 0, 15, 15, 30: a centre column of width 0");
                Assert.AreEqual("0 20 80 100", ImageScene.Distinct(p, 1));
                List<Vector2> uv = ImageScene.UVs(vh);
                Assert.AreEqual(new Vector2(0f, 0f), uv[0]);
                Assert.AreEqual(new Vector2(0.2f, 0.2f), uv[2], "the corner quad reaches the inner UV");
            }

            image.fillCenter = false;
            using (VertexHelper vh = Built(image))
                Assert.AreEqual(32, vh.currentVertCount, "8 quads");

            image.sprite = ImageScene.Sprite(0f);
            using (VertexHelper vh = Built(image))
            {
                Assert.AreEqual(4, vh.currentVertCount, "no border: the simple quad");
                Assert.AreEqual("0 30", ImageScene.Distinct(ImageScene.Positions(vh), 0));
            }
        }

        [Test]
        public void TiledImageRepeatsTheSpriteAndClipsTheLastTile()
        {
            var image = m_Scene.Make<PopulatedImage>(ImageScene.Sprite(0f), 250f, 100f);
            image.type = Image.Type.Tiled;
            using (VertexHelper vh = Built(image))
            {
                Assert.AreEqual(12, vh.currentVertCount);
                List<Vector3> p = ImageScene.Positions(vh);
                List<Vector2> uv = ImageScene.UVs(vh);
                float[] starts = { 0f, 100f, 200f };
                for (int q = 0; q < 3; ++q)
                    Assert.AreEqual(starts[q], p[4 * q].x, "tile " + q);
                Assert.AreEqual(250f, p[10].x, "the last tile is 50 wide");
                Assert.AreEqual(1f, uv[6].x);
                Assert.AreEqual(0.5f, uv[10].x, "half of the tile's UV");
            }
        }

        [Test]
        public void TiledImageBoundsItsTiles()
        {
            // Borders of 60 leave a tile of -20: one stretched tile per axis
            // between the (scaled) borders.
            var image = m_Scene.Make<PopulatedImage>(ImageScene.Sprite(60f), 300f, 300f);
            image.type = Image.Type.Tiled;
            using (VertexHelper vh = Built(image))
                Assert.AreEqual(4 * (1 + 4 + 4), vh.currentVertCount, "a centre, four edges, four corners");

            // Tiles of 0.0001 units over 10000 x 10000 would be 1e16 quads.
            var rect = new Rect(0f, 0f, 100f, 100f);
            var border = new Vector4(1f, 1f, 1f, 1f);
            Sprite dense = UITestHost.NewSprite(ImageScene.Texture(100, Color.white, Color.white), ref rect, ref border,
                                                1e8f);
            image.sprite = dense;
            image.rectTransform.sizeDelta = new Vector2(10000f, 10000f);
            int built = 0;
            foreach (bool fillCenter in new[] { false, true })
            {
                image.fillCenter = fillCenter;
                using (VertexHelper vh = Built(image))
                {
                    built = vh.currentVertCount;
                    Assert.IsTrue(vh.currentVertCount < 65000, "vertices " + vh.currentVertCount);
                    Assert.IsTrue(vh.currentVertCount > 1000, "still tiled: " + vh.currentVertCount);
                    float right = 0f;
                    foreach (Vector3 p in ImageScene.Positions(vh))
                        right = Math.Max(right, p.x);
                    Assert.AreEqual(10000f, right, "the tiles still cover the rectangle");
                }
            }
            UITestHost.Step(1, 0.016f);
            Assert.AreEqual(built, UITestHost.RendererVertexCount(image.canvasRenderer), "the canvas takes the mesh");
        }

        [Test]
        public void SettingsAskForRebuildsOnlyWhenTheyChange()
        {
            var image = m_Scene.Make<PopulatedImage>(ImageScene.Sprite(0f), 10f, 10f);
            UITestHost.Step(1, 0.016f);
            int vertices = 0, layouts = 0;
            image.RegisterDirtyVerticesCallback(() => vertices++);
            image.RegisterDirtyLayoutCallback(() => layouts++);

            image.sprite = image.sprite;
            image.type = Image.Type.Simple;
            image.fillAmount = 1f;
            image.fillCenter = true;
            image.eventAlphaThreshold = 0.5f;
            Assert.AreEqual(0, vertices + layouts, "nothing changed");

            image.fillAmount = 0.5f;
            image.fillClockwise = false;
            Assert.AreEqual(2, vertices);
            Assert.AreEqual(0, layouts);
            image.overrideSprite = ImageScene.Sprite(0f);
            Assert.AreEqual(1, layouts, "a new sprite asks for layout too");

            // amount -> stored
            float[][] amounts = { new[] { 1.5f, 1f }, new[] { -1f, 0f }, new[] { float.NaN, 0f }, new[] { 0.25f, 0.25f } };
            foreach (float[] c in amounts)
            {
                image.fillAmount = c[0];
                Assert.AreEqual(c[1], image.fillAmount, "fillAmount " + c[0]);
            }

            image.fillMethod = Image.FillMethod.Radial360;
            image.fillOrigin = 3;
            image.fillMethod = Image.FillMethod.Horizontal;
            Assert.AreEqual(0, image.fillOrigin, "a new method starts at origin 0");
        }

        [Test]
        public void LoadingRepairsTheFillOriginAndAmount()
        {
            var image = m_Scene.Make<PopulatedImage>(ImageScene.Sprite(0f), 10f, 10f);
            // method, stored origin -> loaded origin
            int[][] cases =
            {
                new[] { (int)Image.FillMethod.Vertical, 2, 0 }, new[] { (int)Image.FillMethod.Horizontal, 1, 1 },
                new[] { (int)Image.FillMethod.Radial90, 3, 3 }, new[] { (int)Image.FillMethod.Radial360, 4, 0 },
                new[] { (int)Image.FillMethod.Radial180, -1, 0 },
            };
            foreach (int[] c in cases)
            {
                image.fillMethod = (Image.FillMethod)c[0];
                image.fillOrigin = c[1];
                var copy = (Image)Object.Instantiate(image);
                Assert.AreEqual(c[2], copy.fillOrigin, "method " + c[0] + " origin " + c[1]);
                Assert.AreEqual((Image.FillMethod)c[0], copy.fillMethod);
                Object.DestroyImmediate(copy.gameObject);
            }
        }

        [Test]
        public void SizesComeFromTheSprite()
        {
            var image = m_Scene.Make<PopulatedImage>(ImageScene.Sprite(20f), 10f, 30f);
            Assert.AreEqual(100f, image.preferredWidth);
            Assert.AreEqual(100f, image.preferredHeight);
            image.type = Image.Type.Sliced;
            Assert.AreEqual(40f, image.preferredWidth, "the borders");
            image.type = Image.Type.Tiled;
            Assert.AreEqual(40f, image.preferredHeight);
            Assert.AreEqual(0f, image.minWidth);
            Assert.AreEqual(-1f, image.flexibleHeight);
            Assert.AreEqual(0, image.layoutPriority);

            RectTransform rt = image.rectTransform;
            rt.anchorMin = new Vector2(0.25f, 0.25f);
            rt.anchorMax = new Vector2(0.75f, 0.75f);
            image.SetNativeSize();
            Assert.AreEqual(new Vector2(0.25f, 0.25f), rt.anchorMax, "anchors stop stretching");
            Assert.AreEqual(new Vector2(100f, 100f), rt.sizeDelta);

            image.sprite = null;
            Assert.AreEqual(0f, image.preferredWidth);
            rt.sizeDelta = new Vector2(7f, 7f);
            image.SetNativeSize();
            Assert.AreEqual(new Vector2(7f, 7f), rt.sizeDelta, "no sprite: nothing happens");
        }

        [Test]
        public void PreserveAspectCentresTheSpriteInTheRectangle()
        {
            var rect = new Rect(0f, 0f, 200f, 100f);
            var border = Vector4.zero;
            Sprite wide = UITestHost.NewSprite(ImageScene.Texture(200, Color.white, Color.white), ref rect, ref border,
                                               100f);
            var image = m_Scene.Make<PopulatedImage>(wide, 100f, 100f);
            image.rectTransform.pivot = new Vector2(0.5f, 0.5f);
            image.preserveAspect = true;
            using (var vh = new VertexHelper())
            {
                image.Populate(vh);
                List<Vector3> p = ImageScene.Positions(vh);
                Assert.AreEqual("-50 50", ImageScene.Distinct(p, 0));
                Assert.AreEqual("-25 25", ImageScene.Distinct(p, 1));
            }
        }

        // The image covers the 100 x 100 screen; its sprite's left half is
        // transparent.
        PopulatedImage HitTestImage(Texture2D texture, Image.Type type)
        {
            var image = m_Scene.Make<PopulatedImage>(null, 100f, 100f);
            image.rectTransform.anchoredPosition = new Vector2(-50f, -50f);
            image.overrideSprite = ImageScene.Sprite(texture, new Vector4(10f, 10f, 10f, 10f));
            image.type = type;
            return image;
        }

        [Test]
        public void AlphaHitTestReadsTheDrawnSprite()
        {
            Texture2D halfClear = ImageScene.Texture(100, Color.white, new Color(1f, 1f, 1f, 0f));
            // Only an override sprite: the test maps through the sprite it
            // draws.
            PopulatedImage image = HitTestImage(halfClear, Image.Type.Simple);
            image.eventAlphaThreshold = 0.5f;
            UITestHost.Step(1, 0.016f);
            foreach (Image.Type type in new[] { Image.Type.Simple, Image.Type.Sliced, Image.Type.Tiled })
            {
                image.type = type;
                Assert.IsFalse(image.IsRaycastLocationValid(new Vector2(25f, 50f), null), type + " at 1/4");
                Assert.IsTrue(image.IsRaycastLocationValid(new Vector2(75f, 50f), null), type + " at 3/4");
            }
        }

        [Test]
        public void UnreadablePixelsAreLoggedAndAccepted()
        {
            Texture2D locked = ImageScene.Texture(100, Color.white, new Color(1f, 1f, 1f, 0f));
            locked.Apply(false, true);
            PopulatedImage image = HitTestImage(locked, Image.Type.Simple);
            UITestHost.Step(1, 0.016f);

            Assert.AreEqual(0, TestLog.During(() =>
                Assert.IsTrue(image.IsRaycastLocationValid(new Vector2(25f, 50f), null))).Count,
                "threshold 1 reads no pixel");

            image.eventAlphaThreshold = 0.5f;
            bool accepted = false;
            LoggedEntry error = TestLog.Single(() => accepted = image.IsRaycastLocationValid(new Vector2(25f, 50f), null));
            Assert.IsTrue(accepted);
            Assert.IsTrue(error.message.Contains("cannot read its sprite's texture"), error.message);
            Assert.AreEqual(image.GetInstanceID(), error.instanceID);
        }

        [Test]
        public void WithoutASpriteTheImageIsTheGraphicsQuad()
        {
            var image = m_Scene.Make<PopulatedImage>(null, 20f, 10f);
            image.color = Color.red;
            foreach (Image.Type type in new[] { Image.Type.Sliced, Image.Type.Tiled, Image.Type.Filled })
            {
                image.type = type;
                using (VertexHelper vh = Built(image))
                {
                    Assert.AreEqual(4, vh.currentVertCount, type.ToString());
                    Assert.AreEqual(200f, ImageScene.Area(vh));
                }
            }
            Assert.AreSame(Texture2D.whiteTexture, image.mainTexture);
            Assert.IsTrue(image.IsRaycastLocationValid(Vector2.zero, null));

            // A type the image does not know leaves no other graphic's mesh.
            image.sprite = ImageScene.Sprite(0f);
            image.type = (Image.Type)7;
            using (var vh = new VertexHelper())
            {
                vh.AddVert(Vector3.one, Color.red, Vector2.zero);
                image.Populate(vh);
                Assert.AreEqual(0, vh.currentVertCount);
            }
        }

        [Test]
        public void RebuildsAllocateNothing()
        {
            var images = new List<Image>();
            Sprite sprite = ImageScene.Sprite(20f);
            foreach (Image.Type type in new[] { Image.Type.Simple, Image.Type.Sliced, Image.Type.Tiled, Image.Type.Filled })
            {
                foreach (Image.FillMethod method in new[] { Image.FillMethod.Radial360, Image.FillMethod.Radial180,
                                                            Image.FillMethod.Radial90, Image.FillMethod.Horizontal })
                {
                    Image image = m_Scene.Make<Image>(sprite, 250f, 90f);
                    image.type = type;
                    image.fillMethod = method;
                    images.Add(image);
                }
            }
            var amounts = new[] { 0.3f, 0.7f };
            for (int frame = 0; frame < 3; ++frame)
            {
                foreach (Image image in images)
                    image.fillAmount = amounts[frame % 2];
                UITestHost.Step(1, 0.016f);
            }
            long before = GC.GetAllocatedBytesForCurrentThread();
            foreach (Image image in images)
                image.fillAmount = amounts[1];
            UITestHost.Step(1, 0.016f);
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Assert.AreEqual(0L, bytes);
        }
    }
}
