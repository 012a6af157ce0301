namespace TavixEngine.Tests
{
    // The screen fade overlay and the fades that tint it.
    public class ScreenFadeTests
    {
        [Test]
        public void TheOverlayIsMadeOnceUntilDestroyed()
        {
            TweenHost.Reset();
            TweenHost.SetScreen(1136, 640);
            GameObject overlay = TweenComponent.ScreenFadeAdd();
            Assert.IsNotNull(overlay);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 999999f), overlay.transform.position);
            GUITexture texture = overlay.GetComponent<GUITexture>();
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 0f), texture.color, "invisible until faded");
            var made = (Texture2D)TweenHost.GUITextureOf(texture);
            Assert.AreEqual(1136, made.width);
            Assert.AreEqual(640, made.height);
            Assert.AreEqual(Color.black, made.GetPixelBilinear(0.5f, 0.5f), "black");

            Assert.IsNull(TweenComponent.ScreenFadeAdd(), "one overlay at a time");
            Assert.IsTrue(made == TweenHost.GUITextureOf(texture), "the first keeps its texture");

            TweenComponent.ScreenFadeDepth(12);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 12f), overlay.transform.position);

            TweenComponent.ScreenFadeDestroy();
            TweenHost.Step(1, 0.1f);
            GameObject again = TweenComponent.ScreenFadeAdd();
            Assert.IsNotNull(again, "a new overlay after destruction");
            Assert.IsTrue(again != overlay);
        }

        [Test]
        public void FadesTintTheOverlayAndNeedOne()
        {
            TweenHost.Reset();
            TweenHost.SetScreen(8, 4);
            var bystander = new GameObject("bystander");
            var entries = TestLog.During(() => {
                TweenComponent.ScreenFadeTo(TweenComponent.MakeArgs("delta", 1f));
                TweenComponent.ScreenFadeFrom(1f, 1f);
            });
            Assert.AreEqual(2, entries.Count, "one error each");
            Assert.AreEqual(0, TweenComponent.registry.Count);
            Assert.AreEqual(0, bystander.GetComponents<TweenComponent>().Length);

            GameObject overlay = TweenComponent.ScreenFadeAdd();
            TweenComponent.ScreenFadeTo(1f, 0.5f);
            for (int i = 0; i < 10 && overlay.GetComponent<TweenComponent>() != null; ++i)
                TweenHost.Step(1, 0.1f);
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 1f), overlay.GetComponent<GUITexture>().color);
        }
    }
}
