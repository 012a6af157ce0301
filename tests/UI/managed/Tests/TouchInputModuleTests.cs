using TavixEngine.UI;

#pragma warning disable 618 // the module is obsolete, and kept for scenes that hold it

namespace TavixEngine.Tests
{
    public class TouchInputModuleTests
    {
        readonly EventSystem m_System;
        readonly TouchInputModule m_Module;
        readonly RegionRaycaster m_Raycaster;

        // One event system with the touch module forced active, over a
        // raycaster of screen rectangles, on real touches.
        public TouchInputModuleTests()
        {
            TouchInputModule.touchInputAvailableOverride = null;
            RecordingReceiver.record.Clear();
            EventSystem.currentSystem = null;
            RaycasterManager.All.Clear();
            var go = new GameObject("system");
            m_System = go.AddComponent<EventSystem>();
            m_Module = go.AddComponent<TouchInputModule>();
            m_Module.forceModuleActive = true;
            m_Raycaster = new GameObject("raycaster").AddComponent<RegionRaycaster>();
            UITestHost.Mouse(500f, 400f, 0, 0f);
            Frame();
            Assert.AreSame(m_Module, m_System.activeModule);
        }

        static void Frame()
        {
            UITestHost.Step(1, 0.04f);
        }

        RecordingReceiver Target(string name, float x, float y)
        {
            var receiver = new GameObject(name).AddComponent<RecordingReceiver>();
            m_Raycaster.Add(receiver.gameObject, x, y, 50f, 50f);
            return receiver;
        }

        [Test]
        public void ActivationNeedsForceOrALiveTouch()
        {
            Assert.IsTrue(m_Module.WantsActivation(), "forced, with no touch at all");
            m_Module.forceModuleActive = false;
            Assert.IsFalse(m_Module.WantsActivation(), "no touch, no force");
            UITestHost.Touch(0, 0, 10f, 10f, 0);
            Frame();
            Assert.IsTrue(m_Module.WantsActivation(), "a finger down");
            UITestHost.Touch(0, 3, 10f, 10f, 0);
            Frame();
            Assert.IsFalse(m_Module.WantsActivation(), "an ended touch");
        }

        [Test]
        public void EachFingerPressesAndReleasesOnItsOwn()
        {
            Target("A", 0f, 0f);
            Target("B", 100f, 0f);
            RecordingReceiver.Take();
            UITestHost.Touch(0, 0, 10f, 10f, 0);
            UITestHost.Touch(1, 0, 110f, 10f, 0);
            Frame();
            Assert.AreEqual("enter A|down A|potentialdrag A|enter B|down B|potentialdrag B", RecordingReceiver.Take());
            UITestHost.Touch(0, 2, 10f, 10f, 0);
            UITestHost.Touch(1, 3, 110f, 10f, 0);
            Frame();
            Assert.AreEqual("up B|click B|exit B", RecordingReceiver.Take(), "the first finger still holds A");
            UITestHost.Touch(0, 3, 10f, 10f, 0);
            Frame();
            Assert.AreEqual("up A|click A|exit A", RecordingReceiver.Take());
        }

        [Test]
        public void WithoutTouchInputTheLeftButtonStandsInForAFinger()
        {
            TouchInputModule.touchInputAvailableOverride = false;
            try
            {
                Target("A", 0f, 0f);
                RecordingReceiver.Take();
                UITestHost.Mouse(10f, 10f, 1, 0f);
                Frame();
                Assert.AreEqual("enter A|down A|potentialdrag A", RecordingReceiver.Take());
                UITestHost.Mouse(10f, 10f, 0, 0f);
                Frame();
                Assert.AreEqual("up A|click A|exit A", RecordingReceiver.Take());
                StringAssertContains(m_Module.ToString(), "mouse button");

                m_Module.forceModuleActive = false;
                UITestHost.Mouse(12f, 10f, 0, 0f);
                Frame();
                Assert.IsTrue(m_Module.WantsActivation(), "the mouse moved");
                Frame();
                Assert.IsFalse(m_Module.WantsActivation(), "the mouse rests");
            }
            finally
            {
                TouchInputModule.touchInputAvailableOverride = null;
            }
        }

        static void StringAssertContains(string text, string part)
        {
            Assert.IsTrue(text.Contains(part), "\"" + text + "\" names " + part);
        }
    }
}
