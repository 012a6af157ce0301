using System;
using System.Collections.Generic;
using System.Reflection;

namespace TavixEngine.Tests
{
    public class EventTests
    {
        // The GUI pass calls it by name; so do these tests.
        static void MakeMasterEventCurrent(int displayIndex)
        {
            typeof(Event).GetMethod("Internal_MakeMasterEventCurrent", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { displayIndex });
        }

        [Test]
        public void ANewEventIsIgnoredWithoutACommandName()
        {
            DrawingFakes.Reset();
            Event e = new Event();
            Assert.AreEqual(EventType.Ignore, e.rawType);
            Assert.AreEqual(11, (int)e.rawType);
            Assert.AreEqual(EventType.Ignore, e.type);
            Assert.AreEqual("", e.commandName);
            Assert.AreEqual(0, GUIEventFixtures.DisplayIndexOf(e));
            Assert.AreEqual(5, GUIEventFixtures.DisplayIndexOf(new Event(5)));
            Assert.AreEqual("Ignore", e.ToString());
            Assert.AreEqual("Save", GUIEventFixtures.Make(EventType.CommandEvent13, commandName: "Save").commandName);
        }

        [Test]
        public void DisplayIndexesOutsideTheEightDisplaysAreRefused()
        {
            Event e = new Event(3);
            List<LoggedEntry> logged = TestLog.During(() => e.displayIndex = 8);
            Assert.AreEqual(1, logged.Count);
            Assert.IsTrue(logged[0].message.Contains("display index 8"), logged[0].message);
            Assert.AreEqual(3, GUIEventFixtures.DisplayIndexOf(e));
            e.displayIndex = 7;
            Assert.AreEqual(7, GUIEventFixtures.DisplayIndexOf(e));

            Event outside = null;
            Assert.AreEqual(1, TestLog.During(() => outside = new Event(-1)).Count);
            Assert.AreEqual(0, GUIEventFixtures.DisplayIndexOf(outside));
            // Reading its type consults display 0's state, not memory past the eight.
            Assert.AreEqual(EventType.Ignore, outside.type);
        }

        [Test]
        public void MouseEventsAtOnePositionAreEqualWhateverBit32AndRepaintsNeverAre()
        {
            DrawingFakes.Reset();
            Event a = GUIEventFixtures.Make(EventType.MouseDrag, 10f, 20f, modifiers: 1);
            Event b = GUIEventFixtures.Make(EventType.MouseDrag, 10f, 20f, modifiers: 1 | 32);
            Event moved = GUIEventFixtures.Make(EventType.MouseDrag, 11f, 20f, modifiers: 1);
            Event control = GUIEventFixtures.Make(EventType.MouseDrag, 10f, 20f, modifiers: 2);
            Assert.IsTrue(a.Equals(b));
            Assert.IsFalse(a.Equals(moved));
            Assert.IsFalse(a.Equals(control));
            Assert.IsFalse(a.Equals(null));
            Assert.IsFalse(a.Equals("MouseDrag"));

            Event repaint = GUIEventFixtures.Make(EventType.Repaint);
            Assert.IsFalse(repaint.Equals(GUIEventFixtures.Make(EventType.Repaint)));
            Assert.IsTrue(repaint.Equals(repaint));

            Event key = GUIEventFixtures.Make(EventType.KeyDown, modifiers: 5, keyCode: 97);
            Assert.AreEqual(97 * 37 | 5, key.GetHashCode());
            Assert.IsTrue(key.Equals(GUIEventFixtures.Make(EventType.KeyDown, modifiers: 5, keyCode: 97)));
            Assert.IsFalse(key.Equals(GUIEventFixtures.Make(EventType.KeyDown, modifiers: 5, keyCode: 98)));
            Assert.AreEqual(new Vector2(10f, 20f).GetHashCode() * 37 | 1, a.GetHashCode());
            Assert.AreEqual(1 * 37 | 0, repaint.GetHashCode());
            Assert.IsTrue(key.isKey);
            Assert.IsTrue(a.isMouse);
            Assert.IsFalse(repaint.isMouse);
        }

        [Test]
        public void TheMasterEventBecomesTheCurrentEventOfTheDisplay()
        {
            MakeMasterEventCurrent(1);
            Event master = Event.current;
            Assert.IsNotNull(master);
            Assert.AreEqual(1, GUIEventFixtures.DisplayIndexOf(master));
            Assert.AreEqual(master.m_Ptr, GUIEventFixtures.CurrentEventOf(1));

            MakeMasterEventCurrent(0);
            Assert.AreSame(master, Event.current);
            Assert.AreEqual(0, GUIEventFixtures.DisplayIndexOf(master));
            Assert.AreEqual(master.m_Ptr, GUIEventFixtures.CurrentEventOf(0));
        }

        [Test]
        public void TheTypeIsFilteredByTheDisplaysClipAndEnabledFlag()
        {
            DrawingFakes.Reset();
            MakeMasterEventCurrent(0);
            // The clip begun with the mouse off the whole-screen entry.
            GUIEventFixtures.SetRecord(Event.current, (int)EventType.Layout, -20000f, 0f, 0, 0, 0, null);
            GUIEventFixtures.BeginClip(0);
            Event down = GUIEventFixtures.Make(EventType.MouseDown, 5f, 5f);
            Assert.AreEqual(EventType.Ignore, down.type);
            Assert.AreEqual(EventType.MouseDown, down.rawType);
            Assert.AreEqual(EventType.MouseDrag, GUIEventFixtures.Make(EventType.MouseDrag).type);

            GUIEventFixtures.SetRecord(Event.current, (int)EventType.Layout, 5f, 5f, 0, 0, 0, null);
            GUIEventFixtures.BeginClip(0);
            Assert.AreEqual(EventType.MouseDown, down.type);

            GUIEventFixtures.SetEnabled(0, false);
            try
            {
                Assert.AreEqual(EventType.Ignore, down.type);
                Assert.AreEqual(EventType.Ignore, GUIEventFixtures.Make(EventType.KeyDown).type);
                Assert.AreEqual(EventType.Repaint, GUIEventFixtures.Make(EventType.Repaint).type);
                Assert.AreEqual(EventType.Used, GUIEventFixtures.Make(EventType.Used).type);
            }
            finally
            {
                GUIEventFixtures.SetEnabled(0, true);
                GUIEventFixtures.ClearClip(0);
            }
        }

        [Test]
        public void PopEventTakesTheOldestQueuedEventOrLeavesTheEventAlone()
        {
            GUIEventFixtures.ClearQueue();
            Event e = GUIEventFixtures.Make(EventType.KeyUp, 1f, 2f, keyCode: 13);
            Assert.IsFalse(Event.PopEvent(e));
            Assert.AreEqual(EventType.KeyUp, e.rawType);
            Assert.AreEqual(new Vector2(1f, 2f), e.mousePosition);
            Assert.AreEqual(13, (int)e.keyCode);

            GUIEventFixtures.QueueEvent((int)EventType.MouseDown, 5f, 6f);
            GUIEventFixtures.QueueEvent((int)EventType.MouseUp, 7f, 8f);
            Assert.IsTrue(Event.PopEvent(e));
            Assert.AreEqual(EventType.MouseDown, e.rawType);
            Assert.AreEqual(new Vector2(5f, 6f), e.mousePosition);
            Assert.IsTrue(Event.PopEvent(e));
            Assert.AreEqual(EventType.MouseUp, e.rawType);
            Assert.IsFalse(Event.PopEvent(e));
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => Event.PopEvent(null)).Message);
        }

        [Test]
        public void AReleasedEventRaisesGetRef()
        {
            Event e = new Event();
            e.Cleanup();
            e.Cleanup();  // a second release frees nothing
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { EventType t = e.rawType; }).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { string n = e.commandName; }).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { Vector2 p = e.mousePosition; }).Message);
        }
    }
}
