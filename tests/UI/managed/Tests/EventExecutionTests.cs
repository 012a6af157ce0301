using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class EventExecutionTests
    {
        readonly EventSystem m_System;

        public EventExecutionTests()
        {
            RecordingReceiver.record.Clear();
            EventSystem.currentSystem = null;
            m_System = new GameObject("system").AddComponent<EventSystem>();
        }

        static RecordingReceiver Receiver(string name, Transform parent = null)
        {
            var go = new GameObject(name);
            if (parent != null)
                go.transform.SetParent(parent, false);
            return go.AddComponent<RecordingReceiver>();
        }

        [Test]
        public void ExecuteReachesEligibleReceiversInComponentOrder()
        {
            var data = new PointerEventData(m_System);
            Assert.IsFalse(EventExecution.Execute(null, data, EventExecution.pointerClickCall));

            RecordingReceiver first = Receiver("a");
            var thrower = first.gameObject.AddComponent<RecordingReceiver>();
            var disabled = first.gameObject.AddComponent<RecordingReceiver>();
            var last = first.gameObject.AddComponent<RecordingReceiver>();
            disabled.enabled = false;
            thrower.onEvent = (name, d) => { throw new InvalidOperationException("receiver fault"); };
            int order = 0;
            first.onEvent = (name, d) => Assert.AreEqual(0, order++);
            last.onEvent = (name, d) => Assert.AreEqual(1, order++);

            List<LoggedEntry> log = TestLog.During(() =>
                Assert.IsTrue(EventExecution.Execute(first.gameObject, data, EventExecution.pointerClickCall)));
            Assert.AreEqual("click a|click a|click a", RecordingReceiver.Take(), "the disabled one is skipped");
            Assert.AreEqual(1, log.Count);
            Assert.IsTrue(log[0].message.Contains("receiver fault"), log[0].message);
            Assert.AreEqual(2, order);

            first.gameObject.SetActive(false);
            Assert.IsFalse(EventExecution.Execute(first.gameObject, data, EventExecution.pointerClickCall));
            Assert.IsFalse(EventExecution.HasHandler<IPointerClickReceiver>(first.gameObject));
            Assert.AreEqual("", RecordingReceiver.Take());
        }

        [Test]
        public void WrongEventDataIsLoggedAndReachesNoReceiver()
        {
            RecordingReceiver receiver = Receiver("a");
            LoggedEntry entry = TestLog.Single(() =>
                Assert.IsTrue(EventExecution.Execute(receiver.gameObject, new BaseEventData(m_System),
                                                     EventExecution.pointerClickCall)));
            Assert.IsTrue(entry.message.Contains("BaseEventData"), entry.message);
            Assert.IsTrue(entry.message.Contains("PointerEventData"), entry.message);
            Assert.AreEqual("", RecordingReceiver.Take());
            // The selection events take base data as it is.
            EventExecution.Execute(receiver.gameObject, new PointerEventData(m_System), EventExecution.selectCall);
            Assert.AreEqual("select a", RecordingReceiver.Take());
        }

        [Test]
        public void UpHierarchyStopsAtTheNearestObjectWithAReceiver()
        {
            RecordingReceiver grandparent = Receiver("grandparent");
            RecordingReceiver parent = Receiver("parent", grandparent.transform);
            var child = new GameObject("child");
            child.transform.SetParent(parent.transform, false);
            child.AddComponent<ClickOnlyReceiver>();

            var data = new PointerEventData(m_System);
            Assert.AreSame(parent.gameObject, EventExecution.ExecuteUpHierarchy(child, data, EventExecution.dragCall));
            Assert.AreEqual("drag parent", RecordingReceiver.Take());
            Assert.AreSame(child, EventExecution.ExecuteUpHierarchy(child, data, EventExecution.pointerClickCall));
            Assert.AreEqual("click child (click only)", RecordingReceiver.Take());
            Assert.IsNull(EventExecution.ExecuteUpHierarchy<IDragReceiver>(null, data, EventExecution.dragCall));

            Assert.AreSame(child, EventExecution.FindHandlerUpHierarchy<IPointerClickReceiver>(child));
            Assert.AreSame(parent.gameObject, EventExecution.FindHandlerUpHierarchy<IDropReceiver>(child));
            Assert.IsNull(EventExecution.FindHandlerUpHierarchy<IDropReceiver>(new GameObject("alone")));
            Assert.AreEqual("", RecordingReceiver.Take(), "finding delivers nothing");

            Assert.Throws<ArgumentException>(() => EventExecution.CollectHandlers<IDropReceiver>(child, null));
        }

        [Test]
        public void EventDataKeepsPressHistoryAndEmptyResults()
        {
            var data = new PointerEventData(m_System);
            var a = new GameObject("a");
            var b = new GameObject("b");
            data.pressTarget = a;
            data.pressTarget = a;
            Assert.IsNull(data.previousPressTarget, "the same object changes nothing");
            data.pressTarget = b;
            Assert.AreSame(a, data.previousPressTarget);
            data.pressTarget = null;
            Assert.AreSame(b, data.previousPressTarget);
            Assert.IsNull(data.hoverCamera);
            Assert.AreEqual(-1, data.pointerId);
            Assert.IsTrue(data.applyDragThreshold);

            var result = new RaycastResult { gameObject = a, distance = 3f, depth = 2 };
            result.raycaster = a.AddComponent<FixedRaycaster>();
            Assert.IsTrue(result.IsValid);
            Assert.IsTrue(result.ToString().Contains("depth: 2"), result.ToString());
            result.Clear();
            Assert.AreEqual(new Vector3(0f, 1f, 0f), result.worldNormal);
            Assert.IsNull(result.gameObject);
            Assert.AreEqual("", result.ToString());

            var destroyed = new RaycastResult { gameObject = b, raycaster = result.raycaster };
            GameObject.DestroyImmediate(b);
            Assert.IsFalse(destroyed.IsValid);
            Assert.AreEqual("", destroyed.ToString());

            data.MarkUsed();
            Assert.IsTrue(data.IsUsed());
            data.ClearUsed();
            Assert.IsFalse(data.IsUsed());
        }
    }
}
