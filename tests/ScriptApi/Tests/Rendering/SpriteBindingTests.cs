using System;

namespace TavixEngine.Tests
{
    public class SpriteBindingTests
    {
        // A 256 x 128 atlas holding a 64 x 32 sprite trimmed to 60 x 28 at (100, 50).
        static SpriteFixture Trimmed(Vector4 border)
        {
            SpriteFixture fixture = new SpriteFixture();
            fixture.textureWidth = 256;
            fixture.textureHeight = 128;
            fixture.rect = new Rect(0f, 0f, 64f, 32f);
            fixture.textureRect = new Rect(100f, 50f, 60f, 28f);
            fixture.textureRectOffset = new Vector2(1f, 2f);
            fixture.border = border;
            fixture.pixelsPerUnit = 32f;
            return fixture;
        }

        static Vector4 Padding(Sprite s) { Vector4 v; RenderingFixtures.GetPadding(s, out v); return v; }
        static Vector4 OuterUV(Sprite s) { Vector4 v; RenderingFixtures.GetOuterUV(s, out v); return v; }
        static Vector4 InnerUV(Sprite s) { Vector4 v; RenderingFixtures.GetInnerUV(s, out v); return v; }
        static Vector2 MinSize(Sprite s) { Vector2 v; RenderingFixtures.GetMinSize(s, out v); return v; }

        [Test]
        public void TrimmedAtlasSpriteGivesPaddingAndBothUVRectangles()
        {
            SpriteFixture fixture = Trimmed(new Vector4(4f, 4f, 4f, 4f));
            Sprite sprite = RenderingFixtures.NewSprite(ref fixture);
            Assert.AreEqual(new Vector4(1f, 2f, 3f, 2f), Padding(sprite));
            Assert.AreEqual(new Vector4(0.390625f, 0.390625f, 0.625f, 0.609375f), OuterUV(sprite));
            Assert.AreEqual(new Vector4(0.40234375f, 0.40625f, 0.62109375f, 0.59375f), InnerUV(sprite));
            Assert.AreEqual(new Vector2(8f, 8f), MinSize(sprite));

            Rect rect, textureRect;
            Vector4 border;
            RenderingFixtures.SpriteRect(sprite, out rect);
            RenderingFixtures.SpriteTextureRect(sprite, out textureRect);
            RenderingFixtures.SpriteBorder(sprite, out border);
            Assert.AreEqual(new Rect(0f, 0f, 64f, 32f), rect);
            Assert.AreEqual(new Rect(100f, 50f, 60f, 28f), textureRect);
            Assert.AreEqual(new Vector4(4f, 4f, 4f, 4f), border);
            Assert.AreEqual(32f, sprite.pixelsPerUnit);
            Assert.AreEqual("atlas", sprite.texture.name);
        }

        [Test]
        public void MinimumSizeAddsTheBordersOfEachAxis()
        {
            // border (left, bottom, right, top) -> minimum size
            float[][] cases =
            {
                new[] { 1f, 2f, 3f, 4f, 4f, 6f },
                new[] { 2f, 3f, 4f, 5f, 6f, 8f },
                new[] { 0f, 0f, 0f, 0f, 0f, 0f },
            };
            foreach (float[] c in cases)
            {
                SpriteFixture fixture = Trimmed(new Vector4(c[0], c[1], c[2], c[3]));
                Assert.AreEqual(new Vector2(c[4], c[5]), MinSize(RenderingFixtures.NewSprite(ref fixture)));
            }
        }

        [Test]
        public void SpriteWithoutATextureSpansTheWholeUVSquare()
        {
            SpriteFixture fixture = Trimmed(new Vector4(4f, 4f, 4f, 4f));
            fixture.textureWidth = 0;
            Sprite sprite = RenderingFixtures.NewSprite(ref fixture);
            Assert.AreEqual(new Vector4(0f, 0f, 1f, 1f), OuterUV(sprite));
            Assert.AreEqual(new Vector4(0f, 0f, 1f, 1f), InnerUV(sprite));
            Assert.IsNull(sprite.texture);
        }

        [Test]
        public void TightlyPackedSpriteHasNoTextureRect()
        {
            SpriteFixture fixture = Trimmed(new Vector4());
            fixture.packingFlags = 1 | (2 << 2);
            Sprite sprite = RenderingFixtures.NewSprite(ref fixture);
            Rect textureRect = new Rect(7f, 7f, 7f, 7f);
            TavixException raised = Assert.Throws<TavixException>(
                delegate { RenderingFixtures.SpriteTextureRect(sprite, out textureRect); });
            Assert.AreEqual("Sprite is not rectangle-packed. TextureRect is invalid.", raised.Message);
            Assert.AreEqual(new Rect(7f, 7f, 7f, 7f), textureRect, "the raising call wrote nothing");
            fixture.packingFlags = 2;
            sprite = RenderingFixtures.NewSprite(ref fixture);
            RenderingFixtures.SpriteTextureRect(sprite, out textureRect);
            Assert.AreEqual(new Rect(100f, 50f, 60f, 28f), textureRect, "rectangle packing");
        }

        [Test]
        public void SpriteRendererShowsTheSpriteAndKeepsItsColour()
        {
            SpriteFixture fixture = Trimmed(new Vector4());
            Sprite sprite = RenderingFixtures.NewSprite(ref fixture);
            SpriteRenderer renderer = RenderingFixtures.NewSpriteRenderer("shows");
            RenderingFixtures.SetSprite(renderer, sprite);
            Assert.AreEqual(sprite.GetInstanceID(), RenderingFixtures.GetRendererSpriteID(renderer));
            RenderingFixtures.SetSprite(renderer, null);
            Assert.AreEqual(0, RenderingFixtures.GetRendererSpriteID(renderer), "null clears");

            RenderingFixtures.SetSprite(renderer, sprite);
            Object.DestroyImmediate(sprite);
            RenderingFixtures.SetSprite(renderer, sprite);
            Assert.AreEqual(0, RenderingFixtures.GetRendererSpriteID(renderer), "a destroyed sprite clears");

            Color tint = new Color(0.25f, 0.5f, 0.75f, 0.5f);
            RenderingFixtures.SetColor(renderer, ref tint);
            Color read;
            RenderingFixtures.GetColor(renderer, out read);
            Assert.AreEqual(tint, read);
        }

        [Test]
        public void DestroyedSpriteOrRendererRaises()
        {
            SpriteFixture fixture = Trimmed(new Vector4());
            Sprite sprite = RenderingFixtures.NewSprite(ref fixture);
            SpriteRenderer renderer = RenderingFixtures.NewSpriteRenderer("gone");
            Object.DestroyImmediate(sprite);
            Object.DestroyImmediate(renderer);
            Vector4 value;
            Assert.Throws<NullReferenceException>(delegate { RenderingFixtures.GetPadding(sprite, out value); });
            Assert.Throws<NullReferenceException>(delegate { float f = sprite.pixelsPerUnit; });
            Color color = new Color();
            Assert.Throws<NullReferenceException>(delegate { RenderingFixtures.SetColor(renderer, ref color); });
        }
    }
}
