using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class EventSystemTests
    {
        public EventSystemTests()
        {
            RecordingReceiver.record.Clear();
            ProbeInputModule.calls.Clear();
            EventSystem.currentSystem = null;
            RaycasterManager.All.Clear();
        }

        static string TakeCalls()
        {
            string text = string.Join("|", ProbeInputModule.calls);
            ProbeInputModule.calls.Clear();
            return text;
        }

        [Test]
        public void SelectionChangesSendDeselectThenSelectOnce()
        {
            EventSystem system = new GameObject("system").AddComponent<EventSystem>();
            var a = new GameObject("a").AddComponent<RecordingReceiver>();
            var b = new GameObject("b").AddComponent<RecordingReceiver>();
            system.SetSelection(a.gameObject);
            system.SetSelection(a.gameObject);
            Assert.AreEqual("select a", RecordingReceiver.Take(), "selecting the selected object sends nothing");
            var data = new BaseEventData(system);
            data.selection = b.gameObject;
            Assert.AreEqual("deselect a|select b", RecordingReceiver.Take());
            Assert.AreSame(b.gameObject, system.selectedObject);

            b.onEvent = (name, d) =>
            {
                if (name == "deselect")
                    system.SetSelection(a.gameObject);
            };
            List<LoggedEntry> log = TestLog.During(() => system.SetSelection(null));
            Assert.AreEqual(1, log.Count, "the nested selection is refused with an error");
            Assert.IsNull(system.selectedObject);
            Assert.IsFalse(system.selectingNow);
            Assert.AreEqual("deselect b", RecordingReceiver.Take());
        }

        [Test]
        public void AModuleBecomingActiveProcessesInTheNextFrame()
        {
            var go = new GameObject("system");
            go.SetActive(false);
            EventSystem system = go.AddComponent<EventSystem>();
            var first = go.AddComponent<ProbeInputModule>();
            var second = go.AddComponent<ProbeInputModule>();
            first.label = "first";
            second.label = "second";
            first.wantsActivation = false;
            go.SetActive(true);
            Assert.AreSame(system, EventSystem.currentSystem);

            UITestHost.Step(1, 0.02f);
            Assert.AreSame(second, system.activeModule, "the first one wanting activation wins");
            Assert.AreEqual("Tick first|Tick second|Activate second", TakeCalls());
            UITestHost.Step(1, 0.02f);
            Assert.AreEqual("Tick first|Tick second|Process second", TakeCalls());

            second.wantsActivation = false;
            UITestHost.Step(1, 0.02f);
            Assert.AreSame(second, system.activeModule, "no one wants it: the active module stays");
            Assert.AreEqual("Tick first|Tick second|Process second", TakeCalls());

            system.enabled = false;
            Assert.IsNull(EventSystem.currentSystem);
            Assert.IsNull(system.activeModule);
            Assert.AreEqual("Deactivate second", TakeCalls());
            system.enabled = true;
            UITestHost.Step(1, 0.02f);
            Assert.AreSame(first, system.activeModule, "the first supported module when none wants it");
            Assert.AreEqual("Tick first|Tick second|Activate first", TakeCalls());
        }

        [Test]
        public void OnlyTheSystemInChargeRunsItsModules()
        {
            EventSystem current = new GameObject("current").AddComponent<EventSystem>();
            var other = new GameObject("other");
            other.AddComponent<EventSystem>();
            other.AddComponent<ProbeInputModule>();
            Assert.AreSame(current, EventSystem.currentSystem);
            UITestHost.Step(1, 0.02f);
            Assert.AreEqual("", TakeCalls());
        }

        static RaycastResult Hit(string name, int layer, int order, int depth, float distance)
        {
            return new RaycastResult
            {
                gameObject = new GameObject(name), sortingLayer = layer, sortingOrder = order, depth = depth,
                distance = distance
            };
        }

        [Test]
        public void RaycastAllSortsHitsByCameraPriorityLayerOrderDepthDistance()
        {
            EventSystem system = new GameObject("system").AddComponent<EventSystem>();
            var near = new GameObject("near camera").AddComponent<Camera>();
            var far = new GameObject("far camera").AddComponent<Camera>();
            UITestHost.SetCameraDepth(near, 0f);
            UITestHost.SetCameraDepth(far, 1f);

            var low = near.gameObject.AddComponent<FixedRaycaster>();
            low.camera = near;
            low.hits.Add(Hit("d3", 0, 0, 3, 5f));
            low.hits.Add(Hit("o1", 0, 1, 0, 9f));
            low.hits.Add(Hit("d3 near", 0, 0, 3, 1f));
            low.hits.Add(Hit("d7", 0, 0, 7, 5f));
            low.hits.Add(Hit("o-1", 0, -1, 9, 0f));
            var high = far.gameObject.AddComponent<FixedRaycaster>();
            high.camera = far;
            high.hits.Add(Hit("far hit", 0, -5, 0, 100f));

            var results = new List<RaycastResult>();
            system.RaycastAll(new PointerEventData(system), results);
            var names = new List<string>();
            foreach (RaycastResult r in results)
                names.Add(r.gameObject.name + "@" + r.index);
            Assert.AreEqual("far hit@5|o1@1|d7@3|d3 near@2|d3@0|o-1@4", string.Join("|", names.ToArray()));

            // Without cameras the raycasters' priorities decide.
            low.camera = null;
            low.sortPriority = 1;
            system.RaycastAll(new PointerEventData(system), results);
            Assert.AreEqual("o1", results[0].gameObject.name);

            low.enabled = false;
            system.RaycastAll(new PointerEventData(system), results);
            Assert.AreEqual(1, results.Count, "a disabled raycaster is left out");
        }

        [Test]
        public void MoveDirectionFollowsTheLargerAxisOutsideTheDeadZone()
        {
            object[,] cases =
            {
                { 0.5f, 0.5f, NavDirection.Up }, { -0.3f, 0.2f, NavDirection.None },
                { 0.7f, -0.2f, NavDirection.Right }, { -0.7f, 0.2f, NavDirection.Left },
                { 0f, -0.6f, NavDirection.Down }, { -0.5f, -0.5f, NavDirection.Down },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
                Assert.AreEqual(cases[i, 2], BaseInputModule.MoveDirectionOf((float)cases[i, 0], (float)cases[i, 1]),
                                "case " + i);
        }
    }
}
