using System;

namespace TavixEngine.Tests
{
    public class GUIDrawingTests : IDisposable
    {
        // The GUI state goes back to no pass after every test.
        public void Dispose()
        {
            DrawingFakes.Reset();
        }

        const int kRepaint = 7;
        const int kLayout = 8;

        static Texture s_Image;
        static Material s_Blend;
        static Material s_Blit;

        // A repaint pass at depth 1 with white GUI colour, a 100 x 200 image
        // and the two GUI materials, named "blend" and "blit".
        static void BeginRepaintPass()
        {
            DrawingFakes.Reset();
            DrawingFakes.SetGUIState(1, kRepaint);
            s_Blend = DrawingFakes.NewMaterial();
            s_Blend.name = "blend";
            s_Blit = DrawingFakes.NewMaterial();
            s_Blit.name = "blit";
            DrawingFakes.SetGUIObjects(null, s_Blend, s_Blit);
            s_Image = DrawingFakes.NewTexture("image");
        }

        static string Drawn(string screen, string source, string material)
        {
            return "DrawTexture(screen " + screen + ", image, source " + source +
                   ", borders 0 0 0 0, colour 255 255 255 255, padding 0, " + material + ")\n";
        }

        [Test]
        public void ScaleModesFitTheImageOrItsSource()
        {
            BeginRepaintPass();
            Rect square = new Rect(10f, 0f, 100f, 100f);
            GUI.DrawTexture(square, s_Image, ScaleMode.ScaleToFit);
            GUI.DrawTexture(square, s_Image, ScaleMode.ScaleAndCrop);
            GUI.DrawTexture(square, s_Image, ScaleMode.StretchToFill, false);
            Assert.AreEqual(Drawn("(35, 0, 50, 100)", "(0, 0, 1, 1)", "blend") +
                            Drawn("(10, 0, 100, 100)", "(0, 0.25, 1, 0.5)", "blend") +
                            Drawn("(10, 0, 100, 100)", "(0, 0, 1, 1)", "blit"),
                            DrawingFakes.TakeCalls());

            // A wide image: the other branch of each mode; an unknown mode draws nothing.
            Rect origin = new Rect(0f, 0f, 100f, 100f);
            GUI.DrawTexture(origin, s_Image, ScaleMode.ScaleToFit, true, 2f);
            GUI.DrawTexture(origin, s_Image, ScaleMode.ScaleAndCrop, true, 2f);
            GUI.DrawTexture(origin, s_Image, (ScaleMode)3, true, 2f);
            Assert.AreEqual(Drawn("(0, 25, 100, 50)", "(0, 0, 1, 1)", "blend") +
                            Drawn("(0, 0, 100, 100)", "(0.25, 0, 0.5, 1)", "blend"),
                            DrawingFakes.TakeCalls());
        }

        [Test]
        public void TheGUIColourTintsTheDraw()
        {
            BeginRepaintPass();
            Color tint = new Color(0.2f, 0.4f, 0f, 1f);
            DrawingFakes.SetGUIColor(ref tint);
            GUI.DrawTexture(new Rect(0f, 0f, 10f, 20f), s_Image, ScaleMode.StretchToFill);
            StringAssertContains("colour 51 102 0 255", DrawingFakes.TakeCalls());
        }

        static void StringAssertContains(string part, string text)
        {
            Assert.IsTrue(text.Contains(part), "\"" + text + "\" holds \"" + part + "\"");
        }

        [Test]
        public void OnlyRepaintDrawsAndOnlyAGUIPassMayAsk()
        {
            BeginRepaintPass();
            Rect square = new Rect(0f, 0f, 100f, 100f);
            DrawingFakes.SetGUIState(1, kLayout);
            Assert.AreEqual(0, TestLog.During(() => GUI.DrawTexture(square, s_Image, ScaleMode.ScaleToFit)).Count);
            Assert.AreEqual("", DrawingFakes.TakeCalls(), "a layout event draws nothing");

            DrawingFakes.SetGUIState(0, kRepaint);
            Assert.Throws<ArgumentException>(() => GUI.DrawTexture(square, s_Image, ScaleMode.ScaleToFit));
            Assert.Throws<ArgumentException>(() => { GUISkin skin = GUI.skin; });
            Assert.Throws<ArgumentException>(() => { GUI.skin = null; });
            Assert.AreEqual("", DrawingFakes.TakeCalls());
        }

        [Test]
        public void AMissingImageIsAWarning()
        {
            BeginRepaintPass();
            Rect square = new Rect(0f, 0f, 100f, 100f);
            Object.DestroyImmediate(s_Image);
            LoggedEntry destroyed = TestLog.Single(() => GUI.DrawTexture(square, s_Image, ScaleMode.ScaleToFit));
            Assert.AreEqual((int)LogType.Warning, destroyed.type);
            Assert.AreEqual(ScriptApiTexts.DrawTextureWithoutImage, destroyed.message);
            TestLog.Single(() => GUI.DrawTexture(square, null, ScaleMode.ScaleToFit));
            Assert.AreEqual("", DrawingFakes.TakeCalls());
        }

        [Test]
        public void ANullSkinMakesTheModesDefaultSkinCurrent()
        {
            BeginRepaintPass();
            GUISkin fallback = ScriptableObject.CreateInstance<GUISkin>();
            Font font = TextFixtures.NewBakedFont();
            font.name = "baked";
            fallback.font = font;
            DrawingFakes.SetGUIObjects(fallback, null, null);
            GUIUtility.s_SkinMode = 2;
            Font fontBeforeCallback = null;
            GUISkin.m_SkinChanged = () => fontBeforeCallback = DrawingFakes.GetGUIDefaultFont();
            try
            {
                GUI.skin = null;
                Assert.AreEqual(font, fontBeforeCallback);
                Assert.AreEqual(fallback, GUI.skin);
                Assert.AreEqual(fallback, GUISkin.current);

                GUISkin mine = ScriptableObject.CreateInstance<GUISkin>();
                GUI.skin = mine;
                Assert.IsNull(fontBeforeCallback, "a given skin without a font leaves none");
                Assert.AreEqual(mine, GUISkin.current);
            }
            finally
            {
                GUISkin.m_SkinChanged = null;
                GUIUtility.s_SkinMode = 0;
                DrawingFakes.Reset();
            }
        }

        [Test]
        public void GizmoCallsPassTheirValues()
        {
            DrawingFakes.Reset();
            Gizmos.color = new Color(1f, 0f, 0f, 1f);
            Gizmos.DrawLine(new Vector3(1f, 2f, 3f), new Vector3(4f, 5f, 6f));
            Gizmos.DrawWireSphere(new Vector3(0f, 1f, 0f), 2.5f);
            Assert.AreEqual("set_color(1, 0, 0, 1)\n" +
                            "DrawLine((1, 2, 3), (4, 5, 6))\n" +
                            "DrawWireSphere((0, 1, 0), 2.5)\n",
                            DrawingFakes.TakeCalls());
        }
    }
}
