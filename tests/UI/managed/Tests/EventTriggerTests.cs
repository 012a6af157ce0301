using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class EventTriggerTests
    {
        readonly RegionRaycaster m_Raycaster;
        readonly List<string> m_Runs = new List<string>();

        // The standalone module over a raycaster of screen rectangles, active
        // from the second frame.
        public EventTriggerTests()
        {
            RecordingReceiver.record.Clear();
            EventSystem.currentSystem = null;
            RaycasterManager.All.Clear();
            var go = new GameObject("system");
            go.AddComponent<EventSystem>();
            go.AddComponent<StandaloneInputModule>();
            m_Raycaster = new GameObject("raycaster").AddComponent<RegionRaycaster>();
            UITestHost.Mouse(500f, 400f, 0, 0f);
            UITestHost.Step(1, 0.04f);
        }

        void Click(float x, float y)
        {
            UITestHost.Mouse(x, y, 1, 0f);
            UITestHost.Mouse(x, y, 0, 0f);
            UITestHost.Step(1, 0.04f);
        }

        TriggerEntry Entry(TriggerKind kind, string label)
        {
            var entry = new TriggerEntry { kind = kind };
            entry.listeners.AddListener(data => {
                m_Runs.Add(label + (data.IsUsed() ? " used" : ""));
            });
            return entry;
        }

        [Test]
        public void KindsKeepTheirStoredNumbersAndANewEntryAnswersClicks()
        {
            Assert.AreEqual(TriggerKind.PointerClick, new TriggerEntry().kind);
            Assert.AreEqual(4, (int)TriggerKind.PointerClick);
            Assert.AreEqual(0, (int)TriggerKind.PointerEnter);
            Assert.AreEqual(16, (int)TriggerKind.Cancel);
            Assert.IsNotNull(new TriggerEntry().listeners);
        }

        [Test]
        public void EntriesOfTheReceivedKindRunInListOrderAndLeaveTheDataUnused()
        {
            var trigger = new GameObject("trigger").AddComponent<EventTrigger>();
            m_Raycaster.Add(trigger.gameObject, 0f, 0f, 100f, 100f);
            trigger.triggers.Add(Entry(TriggerKind.PointerClick, "first click"));
            trigger.triggers.Add(Entry(TriggerKind.PointerDown, "down"));
            trigger.triggers.Add(Entry(TriggerKind.Scroll, "scroll"));
            trigger.triggers.Add(Entry(TriggerKind.PointerClick, "second click"));
            trigger.triggers.Add(new TriggerEntry { kind = TriggerKind.PointerClick, listeners = null });

            Click(50f, 50f);
            Assert.AreEqual("down|first click|second click", string.Join("|", m_Runs.ToArray()));
        }

        [Test]
        public void WithoutEntriesNothingRunsButTheTriggerStillTakesThePress()
        {
            var parent = new GameObject("parent").AddComponent<ClickOnlyReceiver>();
            var trigger = new GameObject("trigger").AddComponent<EventTrigger>();
            trigger.transform.SetParent(parent.transform, false);
            m_Raycaster.Add(trigger.gameObject, 0f, 0f, 100f, 100f);
            trigger.triggers = null;

            Click(50f, 50f);
            Assert.AreEqual("", RecordingReceiver.Take(), "the trigger, not its parent, took the click");
            Assert.IsNotNull(trigger.triggers, "reading makes an empty list");
            Assert.AreEqual(0, trigger.triggers.Count);
            Assert.AreSame(trigger.triggers, trigger.triggers, "and keeps it");
        }
    }
}
