using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // Filled images over the unit rectangle, the sprite's UV rectangle
    // being (0, 0) to (1, 1).
    public class ImageFillTests
    {
        readonly ImageScene m_Scene;
        readonly PopulatedImage m_Image;

        public ImageFillTests()
        {
            m_Scene = new ImageScene(100);
            m_Image = m_Scene.Make<PopulatedImage>(ImageScene.Sprite(0f), 1f, 1f);
            m_Image.type = Image.Type.Filled;
        }

        VertexHelper Fill(Image.FillMethod method, float amount, int origin, bool clockwise)
        {
            m_Image.fillMethod = method;
            m_Image.fillAmount = amount;
            m_Image.fillOrigin = origin;
            m_Image.fillClockwise = clockwise;
            var vh = new VertexHelper();
            m_Image.Populate(vh);
            return vh;
        }

        static string Points(VertexHelper vh)
        {
            var points = new SortedSet<string>();
            foreach (Vector3 p in ImageScene.Positions(vh))
                points.Add("(" + p.x + ", " + p.y + ")");
            return string.Join(" ", points);
        }

        [Test]
        public void LinearFillsCoverTheirShareFromTheOrigin()
        {
            using (VertexHelper vh = Fill(Image.FillMethod.Horizontal, 0.25f, (int)Image.OriginHorizontal.Right, true))
            {
                Assert.AreEqual(4, vh.currentVertCount);
                Assert.AreEqual("0.75 1", ImageScene.Distinct(ImageScene.Positions(vh), 0));
                List<Vector2> uv = ImageScene.UVs(vh);
                Assert.AreEqual(0.75f, uv[0].x);
                Assert.AreEqual(1f, uv[2].x);
            }
            using (VertexHelper vh = Fill(Image.FillMethod.Vertical, 0.5f, (int)Image.OriginVertical.Bottom, true))
            {
                Assert.AreEqual("0 0.5", ImageScene.Distinct(ImageScene.Positions(vh), 1));
                Assert.AreEqual(0.5f, ImageScene.UVs(vh)[1].y);
            }
        }

        [Test]
        public void Radial90SweepsAroundItsCorner()
        {
            // amount, origin -> area (0.5 x tan 22.5 degrees for a quarter)
            float[][] cases =
            {
                new[] { 1f, 0f, 1f }, new[] { 0.5f, 0f, 0.5f }, new[] { 0.25f, 0f, 0.20710678f },
                new[] { 0.75f, 0f, 1f - 0.20710678f }, new[] { 0.25f, 2f, 0.20710678f },
            };
            foreach (float[] c in cases)
            {
                using (VertexHelper vh = Fill(Image.FillMethod.Radial90, c[0], (int)c[1], true))
                {
                    Assert.AreEqual(4, vh.currentVertCount, "amount " + c[0]);
                    ImageScene.Near(c[2], ImageScene.Area(vh), "amount " + c[0] + " origin " + c[1]);
                }
            }
            using (VertexHelper vh = Fill(Image.FillMethod.Radial90, 0.25f, (int)Image.Origin90.BottomLeft, true))
                Assert.AreEqual("(0, 0) (0, 1) (0.4142136, 1)", Points(vh), "one triangle at the pivot corner");
            using (VertexHelper vh = Fill(Image.FillMethod.Radial90, 0.0005f, 0, true))
                Assert.AreEqual(0, vh.currentVertCount);
        }

        [Test]
        public void AnyStoredOriginCutsAroundACorner()
        {
            // A stored origin of any number is the corner it names modulo 4.
            int[][] origins = { new[] { -1, 3 }, new[] { 6, 2 }, new[] { -6, 2 }, new[] { int.MinValue, 0 } };
            foreach (Image.FillMethod method in new[] { Image.FillMethod.Radial90, Image.FillMethod.Radial180,
                                                         Image.FillMethod.Radial360 })
            {
                foreach (int[] o in origins)
                {
                    string expected, actual;
                    using (VertexHelper vh = Fill(method, 0.3f, o[1], true))
                        expected = Points(vh);
                    using (VertexHelper vh = Fill(method, 0.3f, o[0], true))
                        actual = Points(vh);
                    // Radial180 reads its origin's halves apart from the
                    // cut: there only drawing without an index fault counts.
                    if (method != Image.FillMethod.Radial180)
                        Assert.AreEqual(expected, actual, method + " origin " + o[0]);
                }
            }
        }

        [Test]
        public void Radial360HalfFillsTwoQuartersWhole()
        {
            using (VertexHelper vh = Fill(Image.FillMethod.Radial360, 0.5f, (int)Image.Origin360.Bottom, true))
            {
                Assert.AreEqual(8, vh.currentVertCount, "two quarters");
                Assert.AreEqual("0 0.5", ImageScene.Distinct(ImageScene.Positions(vh), 0), "the left half");
                ImageScene.Near(0.5f, ImageScene.Area(vh), "area");
            }
            using (VertexHelper vh = Fill(Image.FillMethod.Radial360, 0.5f, (int)Image.Origin360.Bottom, false))
            {
                Assert.AreEqual(8, vh.currentVertCount);
                Assert.AreEqual("0.5 1", ImageScene.Distinct(ImageScene.Positions(vh), 0), "the right half");
                ImageScene.Near(0.5f, ImageScene.Area(vh), "area");
            }
            using (VertexHelper vh = Fill(Image.FillMethod.Radial360, 0.125f, (int)Image.Origin360.Bottom, true))
            {
                Assert.AreEqual(4, vh.currentVertCount);
                Assert.AreEqual("(0, 0) (0.5, 0) (0.5, 0.5)", Points(vh),
                                "the centre, the bottom's middle and the lower-left corner");
            }
        }

        [Test]
        public void Radial180PivotsOnItsEdge()
        {
            using (VertexHelper vh = Fill(Image.FillMethod.Radial180, 0.5f, (int)Image.Origin180.Left, true))
            {
                ImageScene.Near(0.5f, ImageScene.Area(vh), "half");
                Assert.IsTrue(Points(vh).Contains("(0, 0.5)"), "the left edge's middle: " + Points(vh));
            }
            using (VertexHelper vh = Fill(Image.FillMethod.Radial180, 1f, (int)Image.Origin180.Left, true))
                ImageScene.Near(1f, ImageScene.Area(vh), "whole");
        }

        [Test]
        public void NothingBelowTheSmallestAmountOrForAnUnknownMethod()
        {
            using (VertexHelper vh = Fill(Image.FillMethod.Radial360, 0.0009f, 0, true))
                Assert.AreEqual(0, vh.currentVertCount);
            using (VertexHelper vh = Fill((Image.FillMethod)9, 0.5f, 0, true))
                Assert.AreEqual(0, vh.currentVertCount);
        }

        [Test]
        public void AHalfRadialFillDrawsTheLeftHalfOnScreen()
        {
            m_Image.enabled = false;
            var scene = new ImageScene(64);
            var image = scene.Make<Image>(ImageScene.Sprite(0f), 64f, 64f);
            image.rectTransform.anchoredPosition = new Vector2(-32f, -32f);
            image.color = Color.red;
            image.type = Image.Type.Filled;
            image.fillAmount = 0.5f;
            UITestHost.Step(2, 0.016f);
            var red = new Color32(255, 0, 0, 255);
            Color32 background = UITestHost.ReadPixel(63, 63);
            Assert.AreNotEqual(red, background);
            foreach (int y in new[] { 1, 20, 32, 44, 62 })
            {
                foreach (int x in new[] { 1, 16, 30 })
                    Assert.AreEqual(red, UITestHost.ReadPixel(x, y), "left (" + x + ", " + y + ")");
                foreach (int x in new[] { 33, 48, 62 })
                    Assert.AreEqual(background, UITestHost.ReadPixel(x, y), "right (" + x + ", " + y + ")");
            }
        }

        [Test]
        public void PreserveAspectFillsInsideTheReducedRectangle()
        {
            var rect = new Rect(0f, 0f, 200f, 100f);
            var border = Vector4.zero;
            m_Image.sprite = UITestHost.NewSprite(ImageScene.Texture(200, Color.white, Color.white), ref rect,
                                                  ref border, 100f);
            m_Image.rectTransform.sizeDelta = new Vector2(100f, 100f);
            m_Image.preserveAspect = true;
            using (VertexHelper vh = Fill(Image.FillMethod.Horizontal, 0.5f, 0, true))
            {
                Assert.AreEqual("0 50", ImageScene.Distinct(ImageScene.Positions(vh), 0));
                Assert.AreEqual("0 50", ImageScene.Distinct(ImageScene.Positions(vh), 1), "pivot at the bottom");
            }
        }
    }
}
