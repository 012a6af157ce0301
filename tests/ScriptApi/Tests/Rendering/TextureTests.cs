using System;

namespace TavixEngine.Tests
{
    public class TextureTests
    {
        [Test]
        public void NewTexturesPassTheirDefaults()
        {
            UIFakes.Reset();
            new Texture2D(8, 8);
            new Texture2D(16, 4, (TextureFormat)3, false);
            Assert.AreEqual("Internal_Create(8, 8, format 5, mipmap 1, linear 0, handle null)\n" +
                            "Internal_Create(16, 4, format 3, mipmap 0, linear 0, handle null)\n",
                            UIFakes.TakeCalls());
        }

        [Test]
        public void SetPixelsOfAMipLevelWritesTheWholeLevel()
        {
            UIFakes.Reset();
            DrawingFakes.Reset();
            Texture2D texture = new Texture2D(64, 8);
            Color[] colors = new Color[64];
            // width, height, mip level -> block
            int[][] cases =
            {
                new[] { 64, 8, 4, 4, 1 },
                new[] { 16, 4, 3, 2, 1 },
                new[] { 16, 4, 0, 16, 4 },
                new[] { 16, 4, 33, 8, 2 },  // the shift count is taken modulo 32
            };
            UIFakes.TakeCalls();
            foreach (int[] c in cases)
            {
                DrawingFakes.SetTextureSize(c[0], c[1]);
                texture.SetPixels(colors, c[2]);
                Assert.AreEqual("SetPixels(0, 0, " + c[3] + ", " + c[4] + ", colors, " + c[2] + ")\n", UIFakes.TakeCalls());
            }
            texture.SetPixels(colors);
            Assert.AreEqual("SetPixels(0, 0, 16, 4, colors, 0)\n", UIFakes.TakeCalls());
            DrawingFakes.Reset();
        }
    }
}
