using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class TextureBindingTests
    {
        const string NotReadable = "Texture 'pixels' is not readable, the texture memory can not be accessed from " +
                                   "scripts. You can make the texture readable in the Texture Import Settings.";

        [Test]
        public void OutOfRangeSizeRaisesAndKeepsNoTexture()
        {
            int before = TestObjects.CountLiveObjects();
            Texture2D texture = RenderingFixtures.UnconstructedTexture();
            TavixException raised = null;
            List<LoggedEntry> log = TestLog.During(delegate
            {
                raised = Assert.Throws<TavixException>(
                    delegate { RenderingFixtures.CreateTexture(texture, 16385, 4, 4, false, false); });
            });
            Assert.AreEqual("Failed to create texture because of invalid parameters.", raised.Message);
            Assert.AreEqual(1, log.Count);
            Assert.AreEqual("Texture has out of range width / height", log[0].message);
            Assert.IsTrue(texture == null, "the wrapper has no native object");
            Assert.AreEqual(before, TestObjects.CountLiveObjects(), "the half-made texture is gone");
        }

        [Test]
        public void CreatedTexturesTakeTheirLevelsAndColourSpace()
        {
            // width, height, mipmap, linear -> levels, stored colour space (0 linear, 1 sRGB)
            int[][] cases =
            {
                new[] { 64, 32, 1, 1, 7, 0 },
                new[] { 64, 32, 0, 0, 1, 1 },
                new[] { 1, 1, 1, 0, 1, 1 },
            };
            foreach (int[] c in cases)
            {
                Texture2D texture = RenderingFixtures.UnconstructedTexture();
                RenderingFixtures.CreateTexture(texture, c[0], c[1], 4, c[2] != 0, c[3] != 0);
                int levels, colorSpace;
                bool readable;
                RenderingFixtures.GetTextureState(texture, out levels, out colorSpace, out readable);
                string note = c[0] + " x " + c[1] + " mipmap " + c[2] + " linear " + c[3];
                Assert.AreEqual(c[4], levels, note);
                Assert.AreEqual(c[5], colorSpace, note);
                Assert.IsTrue(readable, note);
                Assert.AreEqual(c[0], RenderingFixtures.TextureWidth(texture), note);
                Assert.AreEqual(c[1], RenderingFixtures.TextureHeight(texture), note);
            }
        }

        [Test]
        public void PixelCallsOnAnUnreadableTextureRaiseAndChangeNothing()
        {
            Color red = new Color(1f, 0f, 0f, 1f);
            Texture2D texture = RenderingFixtures.NewTexture2D(4, 4, false, ref red);
            Color read = new Color(0.5f, 0.5f, 0.5f, 0.5f);
            TavixException raised = Assert.Throws<TavixException>(
                delegate { RenderingFixtures.GetPixelBilinear(texture, 0.5f, 0.5f, out read); });
            Assert.AreEqual(NotReadable, raised.Message);
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 0.5f), read, "the colour is not written");
            Assert.Throws<TavixException>(
                delegate { RenderingFixtures.SetPixels(texture, 0, 0, 1, 1, new Color[1], 0); });
            Assert.Throws<TavixException>(delegate { texture.Apply(false, false); });

            Texture2D readable = RenderingFixtures.NewTexture2D(4, 4, true, ref red);
            Assert.AreEqual(red, readable.GetPixelBilinear(0.5f, 0.5f));
            Color blue = new Color(0f, 0f, 1f, 1f);
            Color[] blues = { blue, blue, blue, blue, blue, blue, blue, blue, blue, blue, blue, blue, blue, blue, blue, blue };
            RenderingFixtures.SetPixels(readable, 0, 0, 4, 4, blues, 0);
            Assert.AreEqual(blue, readable.GetPixelBilinear(0.5f, 0.5f));
        }

        [Test]
        public void SetPixelsWithoutColoursLogsAndAnEmptyBlockIsSilent()
        {
            Color red = new Color(1f, 0f, 0f, 1f);
            Texture2D texture = RenderingFixtures.NewTexture2D(4, 4, true, ref red);
            LoggedEntry entry = TestLog.Single(delegate { RenderingFixtures.SetPixels(texture, 0, 0, 2, 2, null, 0); });
            Assert.AreEqual("Array size must be at least width*height", entry.message);
            Assert.AreEqual(0, TestLog.During(delegate { RenderingFixtures.SetPixels(texture, 0, 0, 0, 2, null, 0); }).Count);
            Assert.AreEqual(red, texture.GetPixelBilinear(0.25f, 0.25f), "nothing changed");
        }

        [Test]
        public void LoadImageOfUnknownBytesGivesThePlaceholderAndMayEndReadability()
        {
            Color red = new Color(1f, 0f, 0f, 1f);
            Texture2D texture = RenderingFixtures.NewTexture2D(4, 4, true, ref red);
            Assert.IsTrue(texture.LoadImage(new byte[] { 1, 2, 3, 4, 5 }, true));
            Assert.AreEqual(8, RenderingFixtures.TextureWidth(texture));
            Assert.AreEqual(8, RenderingFixtures.TextureHeight(texture));
            TavixException raised = Assert.Throws<TavixException>(delegate { texture.Apply(true, false); });
            Assert.AreEqual(NotReadable, raised.Message);
        }

        [Test]
        public void BuiltinTexturesAndDestroyedTextures()
        {
            int whiteID, blackID;
            RenderingFixtures.GetBuiltinTextureIDs(out whiteID, out blackID);
            Texture2D white = Texture2D.whiteTexture;
            Texture2D black = Texture2D.blackTexture;
            Assert.AreEqual(whiteID, object.ReferenceEquals(white, null) ? 0 : white.GetInstanceID());
            Assert.AreEqual(blackID, object.ReferenceEquals(black, null) ? 0 : black.GetInstanceID());
            Assert.AreSame(white, Texture2D.whiteTexture, "one wrapper");

            Color red = new Color(1f, 0f, 0f, 1f);
            Texture2D texture = RenderingFixtures.NewTexture2D(4, 4, true, ref red);
            Object.DestroyImmediate(texture);
            Assert.Throws<NullReferenceException>(delegate { RenderingFixtures.TextureWidth(texture); });
            Assert.Throws<NullReferenceException>(delegate { texture.LoadImage(new byte[1], false); });
        }
    }
}
