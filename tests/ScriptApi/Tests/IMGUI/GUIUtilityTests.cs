using System;

namespace TavixEngine.Tests
{
    // The GUI's utility state: flash speed, copy buffer and default skin.
    public class GUIUtilityTests : IDisposable
    {
        public void Dispose()
        {
            DrawingFakes.Reset();
        }

        [Test]
        public void TheCursorFlashSpeedIsTwoSeconds()
        {
            Assert.AreEqual(2f, GUISettings.Internal_GetCursorFlashSpeed());
        }

        [Test]
        public void TheCopyBufferRoundTripsItsText()
        {
            GUIUtility.systemCopyBuffer = "h\u00e9llo";
            Assert.AreEqual("h\u00e9llo", GUIUtility.systemCopyBuffer);
            GUIUtility.systemCopyBuffer = null;
            Assert.AreEqual("", GUIUtility.systemCopyBuffer);
        }

        [Test]
        public void TheDefaultSkinIsRememberedUntilItIsGone()
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            DrawingFakes.SetGUIObjects(skin, null, null);
            Assert.AreSame(skin, GUIUtility.Internal_GetDefaultSkin(0));
            Assert.AreSame(skin, GUIUtility.Internal_GetDefaultSkin(3), "the skin mode is not used");
            // Gone: fetched again from the built-in resources, which this host has none of.
            Object.DestroyImmediate(skin);
            Assert.IsNull(GUIUtility.Internal_GetDefaultSkin(0));
        }
    }
}
