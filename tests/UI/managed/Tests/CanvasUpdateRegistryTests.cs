using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class CanvasUpdateRegistryTests
    {
        readonly List<string> m_Record = new List<string>();

        // The registry lives for the run: a pass drains what an earlier test
        // may have left queued, before this test records anything.
        public CanvasUpdateRegistryTests()
        {
            Canvas.ForceUpdateCanvases();
        }

        RecordingElement Element(string name, Transform parent = null)
        {
            var go = new GameObject(name);
            if (parent != null)
                go.transform.SetParent(parent, false);
            return new RecordingElement(name, go.transform, m_Record);
        }

        static void Pass()
        {
            Canvas.ForceUpdateCanvases();
        }

        [Test]
        public void LayoutPhasesRunParentsFirstAndEachElementOnce()
        {
            Transform root = new GameObject("root").transform;
            RecordingElement depth1 = Element("d1", root);
            RecordingElement depth2 = Element("d2", depth1.transform);
            RecordingElement depth3 = Element("d3", depth2.transform);
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(depth3);
            Assert.IsTrue(CanvasUpdateRegistry.TryRegisterCanvasElementForLayoutRebuild(depth1));
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(depth2);
            Assert.IsFalse(CanvasUpdateRegistry.TryRegisterCanvasElementForLayoutRebuild(depth3), "queued once");
            Pass();
            Assert.AreEqual("d1 Prelayout|d2 Prelayout|d3 Prelayout|d1 Layout|d2 Layout|d3 Layout|" +
                            "d1 PostLayout|d2 PostLayout|d3 PostLayout|d1 LayoutComplete|d2 LayoutComplete|" +
                            "d3 LayoutComplete", string.Join("|", m_Record));
            m_Record.Clear();
            Pass();
            Assert.AreEqual(0, m_Record.Count, "the queue is empty after the pass");
        }

        [Test]
        public void GraphicPhasesFollowLayoutAndTheFlagsSaySoInside()
        {
            RecordingElement layout = Element("layout");
            RecordingElement graphic = Element("graphic");
            var flags = new List<string>();
            layout.onRebuild = phase => flags.Add(CanvasUpdateRegistry.IsRebuildingLayout() + " " +
                                                  CanvasUpdateRegistry.IsRebuildingGraphics());
            graphic.onRebuild = layout.onRebuild;
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(graphic);
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(graphic);
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(layout);
            Pass();
            Assert.AreEqual("layout Prelayout|layout Layout|layout PostLayout|layout LayoutComplete|" +
                            "graphic PreRender|graphic LatePreRender|graphic GraphicUpdateComplete",
                            string.Join("|", m_Record));
            Assert.AreEqual("True False|True False|True False|False True|False True", string.Join("|", flags));
            Assert.IsFalse(CanvasUpdateRegistry.IsRebuildingLayout() || CanvasUpdateRegistry.IsRebuildingGraphics());
        }

        [Test]
        public void ALayoutRegistrationInsideLayoutJoinsThePass()
        {
            RecordingElement first = Element("first");
            RecordingElement late = Element("late");
            first.onRebuild = phase =>
            {
                if (phase == CanvasUpdate.Layout)
                    Assert.IsTrue(CanvasUpdateRegistry.TryRegisterCanvasElementForLayoutRebuild(late));
            };
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(first);
            Pass();
            Assert.AreEqual("first Prelayout|first Layout|late Layout|first PostLayout|late PostLayout|" +
                            "first LayoutComplete|late LayoutComplete", string.Join("|", m_Record));
        }

        [Test]
        public void AnElementThrowingInLayoutStillGetsTheRestOfThePass()
        {
            RecordingElement thrower = Element("thrower");
            RecordingElement other = Element("other");
            thrower.onRebuild = phase =>
            {
                if (phase == CanvasUpdate.Layout)
                    throw new InvalidOperationException("layout failed");
            };
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(thrower);
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(other);
            LoggedEntry logged = TestLog.Single(Pass);
            Assert.AreEqual(4, logged.type, "an exception");
            Assert.IsTrue(logged.message.Contains("layout failed"), logged.message);
            Assert.AreEqual(thrower.transform.GetInstanceID(), logged.instanceID, "logged against its transform");
            Assert.AreEqual("thrower Prelayout|other Prelayout|thrower Layout|other Layout|thrower PostLayout|" +
                            "other PostLayout|thrower LayoutComplete|other LayoutComplete",
                            string.Join("|", m_Record));
        }

        [Test]
        public void AGraphicRegistrationInsideTheGraphicPhasesIsRefused()
        {
            RecordingElement rebuilding = Element("rebuilding");
            RecordingElement asking = Element("asking");
            bool accepted = true;
            rebuilding.onRebuild = phase =>
            {
                if (phase == CanvasUpdate.PreRender)
                    accepted = CanvasUpdateRegistry.TryRegisterCanvasElementForGraphicRebuild(asking);
            };
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(rebuilding);
            LoggedEntry error = TestLog.Single(Pass);
            Assert.AreEqual(0, error.type, "an error");
            Assert.IsTrue(error.message.StartsWith("asking "), error.message);
            Assert.IsFalse(accepted);
            Assert.AreEqual("rebuilding PreRender|rebuilding LatePreRender|rebuilding GraphicUpdateComplete",
                            string.Join("|", m_Record), "the refused element was not queued");

            Assert.IsTrue(CanvasUpdateRegistry.TryRegisterCanvasElementForGraphicRebuild(asking), "after the pass");
            m_Record.Clear();
            Pass();
            Assert.AreEqual("asking PreRender|asking LatePreRender|asking GraphicUpdateComplete",
                            string.Join("|", m_Record));
        }

        [Test]
        public void UnregisteringDuringTheLayoutPhasesIsRefused()
        {
            RecordingElement parent = Element("parent");
            RecordingElement child = Element("child", parent.transform);
            parent.onRebuild = phase =>
            {
                if (phase == CanvasUpdate.Prelayout)
                    CanvasUpdateRegistry.UnRegisterCanvasElementForRebuild(child);
            };
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(parent);
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(child);
            LoggedEntry error = TestLog.Single(Pass);
            Assert.AreEqual(0, error.type);
            Assert.IsTrue(error.message.StartsWith("child "), error.message);
            // The graphic side is not running, so that part of the call goes
            // through; the layout queue keeps the child for the pass.
            Assert.AreEqual("parent Prelayout|child GraphicUpdateComplete|child Prelayout|parent Layout|" +
                            "child Layout|parent PostLayout|child PostLayout|parent LayoutComplete|" +
                            "child LayoutComplete", string.Join("|", m_Record));

            // Outside a pass it leaves both queues, told both completions.
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(child);
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(child);
            m_Record.Clear();
            CanvasUpdateRegistry.UnRegisterCanvasElementForRebuild(child);
            Pass();
            Assert.AreEqual("child LayoutComplete|child GraphicUpdateComplete", string.Join("|", m_Record));
        }

        [Test]
        public void DestroyedElementsAreToldTheirCompletionAndNotRebuilt()
        {
            RecordingElement gone = Element("gone");
            RecordingElement live = Element("live");
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(gone);
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(gone);
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(live);
            gone.destroyed = true;
            Pass();
            Assert.AreEqual("gone LayoutComplete|gone GraphicUpdateComplete|live PreRender|live LatePreRender|" +
                            "live GraphicUpdateComplete", string.Join("|", m_Record));
        }

        // An engine object destroyed during the pass is skipped by the phases
        // and leaves with the queue.
        [Test]
        public void AnEngineObjectDestroyedDuringThePassIsSkipped()
        {
            var killer = new GameObject("killer").AddComponent<ElementBehaviour>();
            var victim = new GameObject("victim").AddComponent<ElementBehaviour>();
            killer.record = victim.record = m_Record;
            killer.destroyInPrelayout = victim.gameObject;
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(killer);
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(victim);
            Assert.AreEqual(0, TestLog.During(Pass).Count);
            Assert.AreEqual("killer Prelayout|killer Layout|killer PostLayout|LayoutComplete|LayoutComplete",
                            string.Join("|", m_Record));
        }

        [Test]
        public void AThrowingLayoutCompleteLeavesTheNextPassNormal()
        {
            RecordingElement thrower = Element("thrower");
            RecordingElement other = Element("other");
            thrower.throwInLayoutComplete = true;
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(thrower);
            CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(other);
            CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(other);
            LoggedEntry logged = TestLog.Single(Pass);
            Assert.AreEqual(4, logged.type);
            Assert.AreEqual(thrower.transform.GetInstanceID(), logged.instanceID);
            Assert.IsTrue(m_Record.Contains("other LayoutComplete"), "the others are still told");
            Assert.IsTrue(m_Record.Contains("other PreRender"), "the graphic phases still ran");
            Assert.IsFalse(CanvasUpdateRegistry.IsRebuildingLayout());

            thrower.throwInLayoutComplete = false;
            m_Record.Clear();
            Assert.AreEqual(0, TestLog.During(() =>
            {
                CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(other);
                CanvasUpdateRegistry.UnRegisterCanvasElementForRebuild(other);
                CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(thrower);
                Pass();
            }).Count, "unregistration is accepted again");
            Assert.AreEqual("other LayoutComplete|other GraphicUpdateComplete|thrower Prelayout|thrower Layout|" +
                            "thrower PostLayout|thrower LayoutComplete", string.Join("|", m_Record));
        }

        [Test]
        public void ClippersRunBetweenLayoutAndGraphics()
        {
            RecordingElement layout = Element("layout");
            RecordingElement graphic = Element("graphic");
            var clipper = new RecordingClipper(m_Record);
            ClipperRegistry.Register(clipper);
            ClipperRegistry.Register(clipper);
            ClipperRegistry.Register(null);
            try
            {
                CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild(layout);
                CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild(graphic);
                Pass();
            }
            finally
            {
                ClipperRegistry.Unregister(clipper);
            }
            Assert.AreEqual("layout Prelayout|layout Layout|layout PostLayout|layout LayoutComplete|clip|" +
                            "graphic PreRender|graphic LatePreRender|graphic GraphicUpdateComplete",
                            string.Join("|", m_Record));
            m_Record.Clear();
            Pass();
            Assert.AreEqual(0, m_Record.Count, "an unregistered clipper is not asked");
        }

        public class RecordingClipper : IClipper
        {
            readonly List<string> m_Record;

            public RecordingClipper(List<string> record)
            {
                m_Record = record;
            }

            public void PerformClipping()
            {
                m_Record.Add("clip");
            }
        }

        [Test]
        public void RectIntersect()
        {
            var a = new Rect(0f, 0f, 10f, 20f);
            var cases = new[]
            {
                new[] { a, new Rect(20f, 30f, 5f, 5f), new Rect(0f, 0f, 0f, 0f) },  // disjoint
                new[] { a, a, a },
                new[] { a, new Rect(10f, 5f, 4f, 4f), new Rect(10f, 5f, 0f, 4f) },  // touching
                new[] { a, new Rect(5f, -5f, 10f, 10f), new Rect(5f, 0f, 5f, 5f) },  // a band
            };
            foreach (Rect[] c in cases)
                Assert.AreEqual(c[2], Clipping.RectIntersect(c[0], c[1]), c[0] + " with " + c[1]);
        }
    }
}
