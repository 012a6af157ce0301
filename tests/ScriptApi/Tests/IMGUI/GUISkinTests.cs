using System;
using System.Collections.Generic;
using System.Reflection;

namespace TavixEngine.Tests
{
    // The skin's lookup of its slots and custom styles, its settings, and the
    // error style for names it does not have.
    public class GUISkinTests : IDisposable
    {
        readonly GUISkin m_Skin = ScriptableObject.CreateInstance<GUISkin>();

        public void Dispose()
        {
            Object.DestroyImmediate(m_Skin);
            DrawingFakes.Reset();
        }

        static GUIStyle Named(string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            return style;
        }

        [Test]
        public void StylesAreFoundWhateverTheCaseAndSlotStylesTakeTheSlotsName()
        {
            Assert.AreSame(m_Skin.button, m_Skin.FindStyle("bUtToN"));
            Assert.AreSame(m_Skin.window, m_Skin.FindStyle("window"));
            GUIStyle mine = Named("mine");
            m_Skin.button = mine;
            Assert.AreEqual("Button", mine.name);
            Assert.AreSame(mine, m_Skin.FindStyle("BUTTON"));
            Assert.AreEqual(20, GUISkin.kSlotNames.Length);
        }

        [Test]
        public void CustomStylesSkipNullsAndANullArrayStillBuildsTheLookup()
        {
            m_Skin.customStyles = new GUIStyle[] { null, Named("Extra") };
            Assert.IsNotNull(m_Skin.FindStyle("extra"));
            List<LoggedEntry> logged = TestLog.During(() => m_Skin.customStyles = null);
            Assert.AreEqual(1, logged.Count);
            Assert.AreEqual((int)LogType.Log, logged[0].type);
            Assert.AreEqual(ScriptApiTexts.SkinWithoutCustomStyles, logged[0].message);
            Assert.IsNull(m_Skin.FindStyle("extra"));
            Assert.AreSame(m_Skin.box, m_Skin.FindStyle("Box"));
            int count = 0;
            foreach (GUIStyle style in m_Skin)
                if (style != null)
                    ++count;
            Assert.AreEqual(20, count);
        }

        [Test]
        public void TheSettingsGiveTheirFlashSpeedOrThePlatformsDefault()
        {
            Assert.AreEqual(2f, m_Skin.settings.cursorFlashSpeed, "a negative stored speed");
            typeof(GUISettings).GetField("m_CursorFlashSpeed", BindingFlags.Instance | BindingFlags.NonPublic)
                .SetValue(m_Skin.settings, 0f);
            Assert.AreEqual(0f, m_Skin.settings.cursorFlashSpeed);
            Assert.AreEqual(Color.white, m_Skin.settings.cursorColor);
            Assert.AreEqual(new Color(0.5f, 0.5f, 1f, 1f), m_Skin.settings.selectionColor);
        }

        [Test]
        public void AMissingNameGivesTheErrorStyleAndAWarningNamingTheSkin()
        {
            DrawingFakes.SetGUIState(1, (int)EventType.Repaint);
            m_Skin.name = "Mine";
            GUIStyle found = null;
            LoggedEntry warning = TestLog.Single(() => found = m_Skin.GetStyle("missing"));
            Assert.AreSame(GUISkin.error, found);
            Assert.AreEqual((int)LogType.Warning, warning.type);
            Assert.IsTrue(warning.message.Contains("\"missing\"") && warning.message.Contains("\"Mine\"") &&
                          warning.message.Contains("Repaint"), warning.message);
            Assert.IsTrue(GUISkin.error.stretchHeight);

            // A destroyed skin finds nothing, with an error.
            GUISkin gone = ScriptableObject.CreateInstance<GUISkin>();
            Object.DestroyImmediate(gone);
            LoggedEntry error = TestLog.Single(() => Assert.IsNull(gone.FindStyle("Box")));
            Assert.AreEqual((int)LogType.Error, error.type);
        }

        [Test]
        public void AStyleFromAStringComesFromTheCurrentSkin()
        {
            DrawingFakes.SetGUIState(1, (int)EventType.Repaint);
            GUI.skin = m_Skin;
            GUIStyle label = "label";
            Assert.AreSame(m_Skin.label, label);
        }
    }
}
