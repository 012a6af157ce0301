using System;

namespace TavixEngine.Tests
{
    // The native button over GUI frames of the host: presses, keys and the
    // hot control.
    public class ButtonTests : IDisposable
    {
        readonly GameObject m_Host;

        public ButtonTests()
        {
            GUIHost.Begin();
            m_Host = new GameObject("Button host");
            m_Host.AddComponent<GUIButtonScript>();
            GUIHost.Frame(0.016f);
            CallLog.Take();
        }

        public void Dispose()
        {
            Object.DestroyImmediate(m_Host);
            GUIHost.End();
            CallLog.Take();
        }

        [Test]
        public void ADownAndUpInsidePressOnceAndFreeTheHotControl()
        {
            GUIHost.Press(EventType.MouseDown, 20f, 20f);
            Assert.AreEqual(GUIButtonScript.s_ButtonID, GUIHost.HotControl());
            Assert.AreEqual("", CallLog.Take());
            GUIHost.Press(EventType.MouseUp, 20f, 20f);
            Assert.AreEqual("pressed changed", CallLog.Take());
            Assert.AreEqual(0, GUIHost.HotControl());
            GUIHost.Frame(0.016f);
            Assert.AreEqual("", CallLog.Take(), "once");
        }

        [Test]
        public void AnUpOutsideAfterADownInsideIsNoPressButFreesTheHotControl()
        {
            GUIHost.Press(EventType.MouseDown, 109f, 39f);
            Assert.AreNotEqual(0, GUIHost.HotControl());
            GUIHost.Press(EventType.MouseUp, 110f, 20f);
            Assert.AreEqual("", CallLog.Take());
            Assert.AreEqual(0, GUIHost.HotControl());
            // A down outside takes nothing.
            GUIHost.Press(EventType.MouseDown, 5f, 5f);
            Assert.AreEqual(0, GUIHost.HotControl());
        }

        [Test]
        public void SpaceOnTheFocusedButtonPressesItOtherKeysDoNothing()
        {
            GUIHost.SetKeyboardControl(GUIButtonScript.s_ButtonID);
            GUIHost.Key('a');
            Assert.AreEqual("", CallLog.Take());
            GUIHost.Key(' ');
            Assert.AreEqual("pressed changed", CallLog.Take());
            // Without the focus, space is nothing.
            GUIHost.SetKeyboardControl(0);
            GUIHost.Key(' ');
            Assert.AreEqual("", CallLog.Take());
        }

        [Test]
        public void TheGUIDepthIsOneInsideOnGUIAndZeroOutside()
        {
            Assert.AreEqual(1, GUIButtonScript.s_Depth);
            Assert.AreEqual(0, GUIUtility.Internal_GetGUIDepth());
        }

        [Test]
        public void ANullButtonStyleRaisesGetRef()
        {
            DrawingFakes.SetGUIState(1, (int)EventType.Repaint);
            try
            {
                Rect position = new Rect(0f, 0f, 10f, 10f);
                Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(
                    () => GUI.INTERNAL_CALL_DoButton(ref position, GUIContent.none, IntPtr.Zero)).Message);
            }
            finally
            {
                DrawingFakes.Reset();
            }
        }
    }
}
