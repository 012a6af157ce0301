using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class StandaloneInputModuleTests
    {
        readonly EventSystem m_System;
        readonly StandaloneInputModule m_Module;
        readonly RegionRaycaster m_Raycaster;

        // One event system with the standalone module, active from the
        // second frame, over a raycaster of screen rectangles.
        public StandaloneInputModuleTests()
        {
            RecordingReceiver.record.Clear();
            EventSystem.currentSystem = null;
            RaycasterManager.All.Clear();
            var go = new GameObject("system");
            m_System = go.AddComponent<EventSystem>();
            m_Module = go.AddComponent<StandaloneInputModule>();
            m_Raycaster = new GameObject("raycaster").AddComponent<RegionRaycaster>();
            UITestHost.Mouse(500f, 400f, 0, 0f);
            Frame();
            Assert.AreSame(m_Module, m_System.activeModule);
            RecordingReceiver.record.Clear();
        }

        static void Frame()
        {
            UITestHost.Step(1, 0.04f);
        }

        static T Make<T>(string name, Transform parent = null) where T : Component
        {
            var go = new GameObject(name);
            if (parent != null)
                go.transform.SetParent(parent, false);
            return go.AddComponent<T>();
        }

        [Test]
        public void PressAndReleaseInOneFrameClickAndReleasingElsewhereDoesNot()
        {
            var button = Make<PressReceiver>("button");
            m_Raycaster.Add(button.gameObject, 0f, 0f, 100f, 100f);
            UITestHost.Mouse(50f, 50f, 1, 0f);
            UITestHost.Mouse(50f, 50f, 0, 0f);
            Frame();
            Assert.AreEqual("down button|up button|click button", RecordingReceiver.Take());

            UITestHost.Mouse(50f, 50f, 1, 0f);
            Frame();
            UITestHost.Mouse(150f, 50f, 0, 0f);
            Frame();
            Assert.AreEqual("down button|up button", RecordingReceiver.Take());
        }

        [Test]
        public void ADragPastTheThresholdEndsThePressAndDropsOnTheTarget()
        {
            var dragged = Make<DragOnlyReceiver>("D");
            var pressed = Make<PressReceiver>("P", dragged.transform);
            var target = Make<DropOnlyReceiver>("T");
            m_Raycaster.Add(dragged.gameObject, 0f, 0f, 100f, 100f);
            m_Raycaster.Add(pressed.gameObject, 10f, 10f, 20f, 20f);
            m_Raycaster.Add(target.gameObject, 200f, 0f, 50f, 50f);

            UITestHost.Mouse(15f, 15f, 1, 0f);
            Frame();
            Assert.AreEqual("down P|potentialdrag D", RecordingReceiver.Take());
            UITestHost.Mouse(21f, 15f, 1, 0f);
            Frame();
            Assert.AreEqual("begindrag D|up P|drag D", RecordingReceiver.Take());
            UITestHost.Mouse(210f, 10f, 0, 0f);
            Frame();
            Assert.AreEqual("drop T|enddrag D", RecordingReceiver.Take(), "no click after a drag");
        }

        [Test]
        public void TheDragThresholdIsInclusive()
        {
            var dragged = Make<DragOnlyReceiver>("D");
            m_Raycaster.Add(dragged.gameObject, 0f, 0f, 100f, 100f);
            float[] moves = { 5f, 4.9f };
            string[] expected = { "begindrag D|drag D", "" };
            for (int i = 0; i < moves.Length; ++i)
            {
                UITestHost.Mouse(20f, 20f, 1, 0f);
                Frame();
                RecordingReceiver.Take();
                UITestHost.Mouse(20f + moves[i], 20f, 1, 0f);
                Frame();
                Assert.AreEqual(expected[i], RecordingReceiver.Take(), "move by " + moves[i]);
                UITestHost.Mouse(20f, 20f, 0, 0f);
                Frame();
            }
        }

        [Test]
        public void HoverExitsOnlyWhatThePointerLeft()
        {
            var panel = Make<RecordingReceiver>("panel");
            var a = Make<RecordingReceiver>("A", panel.transform);
            var b = Make<RecordingReceiver>("B", panel.transform);
            m_Raycaster.Add(panel.gameObject, 0f, 0f, 200f, 100f);
            m_Raycaster.Add(a.gameObject, 10f, 10f, 50f, 50f);
            m_Raycaster.Add(b.gameObject, 100f, 10f, 50f, 50f);

            UITestHost.Mouse(20f, 20f, 0, 0f);
            Frame();
            Assert.AreEqual("enter A|enter panel", RecordingReceiver.Take());
            UITestHost.Mouse(120f, 20f, 0, 0f);
            Frame();
            Assert.AreEqual("exit A|enter B", RecordingReceiver.Take());
            UITestHost.Mouse(300f, 300f, 0, 0f);
            Frame();
            Assert.AreEqual("exit panel|exit B", RecordingReceiver.Take(), "the chain in its order");
            Assert.IsFalse(m_System.IsPointerOverObject());
            Assert.IsFalse(m_System.IsPointerOverObject(42), "a pointer never seen");
        }

        [Test]
        public void AHeldDirectionMovesAtThePressAndThenRepeats()
        {
            var selected = Make<RecordingReceiver>("S");
            m_System.SetSelection(selected.gameObject);
            RecordingReceiver.Take();
            var moves = new List<string>();
            const int kRightArrow = 275;
            UITestHost.Key(kRightArrow, true);
            for (int frame = 0; frame < 22; ++frame)
            {
                Frame();
                foreach (string e in RecordingReceiver.record)
                {
                    if (e.StartsWith("move"))
                        moves.Add(frame + " " + e);
                }
                RecordingReceiver.record.Clear();
            }
            UITestHost.Key(kRightArrow, false);
            // Frames of 0.04 s: 0.52, 0.64 and 0.76 s after the press.
            Assert.AreEqual("0 move Right S|13 move Right S|16 move Right S|19 move Right S",
                            string.Join("|", moves.ToArray()));
        }

        [Test]
        public void SubmitGoesToTheSelectionAndActivationSelectsTheInitialSelection()
        {
            var first = Make<RecordingReceiver>("first");
            m_System.initialSelection = first.gameObject;
            m_System.enabled = false;
            m_System.enabled = true;
            Frame();
            Assert.AreSame(first.gameObject, m_System.selectedObject);
            RecordingReceiver.Take();
            const int kReturn = 13;
            UITestHost.Key(kReturn, true);
            Frame();
            UITestHost.Key(kReturn, false);
            Assert.AreEqual("selectedupdate first|submit first", RecordingReceiver.Take());
        }

        [Test]
        public void ATapEntersPressesClicksAndExitsAndIgnoresTheMouse()
        {
            var button = Make<RecordingReceiver>("button");
            m_Raycaster.Add(button.gameObject, 0f, 0f, 100f, 60f);
            UITestHost.Mouse(50f, 50f, 1, 0f);
            UITestHost.Touch(0, 0, 50f, 40f, 0);
            Frame();
            Assert.AreEqual("enter button|down button|potentialdrag button",
                            RecordingReceiver.Take(), "the mouse press in this frame is ignored");
            UITestHost.Mouse(50f, 50f, 0, 0f);
            UITestHost.Touch(0, 3, 50f, 40f, 0);
            Frame();
            Assert.AreEqual("up button|click button|exit button", RecordingReceiver.Take());
        }

        // A mouse button's data persists, so presses of one object less than
        // 0.3 s apart count up; a touch's data goes at its release, so two
        // quick taps are two first clicks.
        [Test]
        public void MousePressesCountASeriesAndEachTapStartsAfresh()
        {
            var button = Make<ClickCountReceiver>("button");
            m_Raycaster.Add(button.gameObject, 0f, 0f, 100f, 100f);
            System.Action click = () => {
                UITestHost.Mouse(50f, 50f, 1, 0f);
                UITestHost.Mouse(50f, 50f, 0, 0f);
                Frame();
            };
            click();
            UITestHost.Step(5, 0.04f);
            click();  // 0.24 s after the first press
            UITestHost.Step(7, 0.04f);
            click();  // 0.32 s after the second
            Assert.AreEqual("click button x1|click button x2|click button x1", RecordingReceiver.Take());

            for (int tap = 0; tap < 2; ++tap)
            {
                UITestHost.Touch(0, 0, 50f, 50f, 0);
                Frame();
                UITestHost.Touch(0, 3, 50f, 50f, 0);
                Frame();
            }
            Assert.AreEqual("click button x1|click button x1", RecordingReceiver.Take(), "taps 0.08 s apart");
        }
    }
}
