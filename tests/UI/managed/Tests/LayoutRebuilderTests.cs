using System;
using System.Collections.Generic;
using TavixEngine.UI;
using static TavixEngine.Tests.LayoutTestTree;

namespace TavixEngine.Tests
{
    public class LayoutRebuilderTests
    {
        // Earlier tests may have left requests queued: a pass drains them
        // before this test counts or records anything.
        public LayoutRebuilderTests()
        {
            Canvas.ForceUpdateCanvases();
            LayoutRecord.calls.Clear();
        }

        // Requests taken from the pool and not yet back: the queued ones.
        static int Queued()
        {
            return LayoutRebuilder.requestCount - LayoutRebuilder.pooledCount;
        }

        static void Pass()
        {
            Canvas.ForceUpdateCanvases();
        }

        [Test]
        public void MarkingQueuesOneRequestForTheHighestChainedGroup()
        {
            RectTransform grandparent = Rect("gp", null);
            grandparent.gameObject.AddComponent<VerticalLayoutGroup>();
            grandparent.gameObject.AddComponent<ProbeLayoutGroup>();
            RectTransform parent = Rect("p", grandparent);
            parent.gameObject.AddComponent<HorizontalLayoutGroup>();
            RectTransform child = Rect("c", parent);
            RectTransform sibling = Rect("s", parent);
            Pass();
            LayoutRecord.calls.Clear();

            LayoutRebuilder.MarkLayoutForRebuild(child);
            Assert.AreEqual(1, Queued());
            int pooled = LayoutRebuilder.pooledCount;
            LayoutRebuilder.MarkLayoutForRebuild(sibling);
            LayoutRebuilder.MarkLayoutForRebuild(parent);
            Assert.AreEqual(1, Queued(), "one request per root");
            Assert.AreEqual(pooled, LayoutRebuilder.pooledCount, "the second request went straight back");
            Pass();
            Assert.AreEqual(0, Queued(), "completed requests go back to the pool");
            Assert.AreEqual("calcH gp|setH gp|calcV gp|setV gp", LayoutRecord.Take(), "the grandparent was the root");
        }

        [Test]
        public void WhatAMarkQueuesDependsOnControllersAndTheChainAbove()
        {
            // A rect with nothing on it and no group above queues nothing.
            RectTransform lone = Rect("lone", null);
            LayoutRebuilder.MarkLayoutForRebuild(lone);
            Assert.AreEqual(0, Queued(), "no controller, no group parent");
            LayoutRebuilder.MarkLayoutForRebuild(null);
            Assert.AreEqual(0, Queued(), "null");

            // A self controller makes the rect its own root.
            RectTransform fitted = Rect("fitted", null);
            fitted.gameObject.AddComponent<ProbeSelfController>();
            LayoutRebuilder.MarkLayoutForRebuild(fitted);
            Assert.AreEqual(1, Queued(), "self controller");
            Pass();
            Assert.AreEqual("selfH fitted|selfV fitted", LayoutRecord.Take());

            // A disabled group breaks the walk: the marked rect is the root.
            RectTransform top = Rect("top", null);
            top.gameObject.AddComponent<ProbeLayoutGroup>();
            RectTransform middle = Rect("middle", top);
            middle.gameObject.AddComponent<ProbeLayoutGroup>().enabled = false;
            RectTransform marked = Rect("marked", middle);
            marked.gameObject.AddComponent<ProbeSelfController>();
            LayoutRebuilder.MarkLayoutForRebuild(marked);
            Pass();
            Assert.AreEqual("selfH marked|selfV marked", LayoutRecord.Take());

            RectTransform bare = Rect("bare", middle);
            LayoutRebuilder.MarkLayoutForRebuild(bare);
            Assert.AreEqual(0, Queued(), "no controller below a disabled group");
        }

        [Test]
        public void ChildrenCalculateFirstParentsSetFirstAndHorizontalPrecedesVertical()
        {
            RectTransform root = Rect("root", null);
            root.gameObject.AddComponent<ProbeLayoutGroup>();
            // Added after the group: self controllers still go first.
            root.gameObject.AddComponent<ProbeSelfController>();
            RectTransform middle = Rect("middle", root);
            middle.gameObject.AddComponent<ProbeLayoutGroup>();
            RectTransform leaf = Rect("leaf", middle);
            leaf.gameObject.AddComponent<ProbeLayoutElement>().record = true;
            // A sub-tree whose top has no enabled element is not visited.
            RectTransform hidden = Rect("hidden", root);
            Rect("hiddenLeaf", hidden).gameObject.AddComponent<ProbeLayoutElement>().record = true;

            LayoutRebuilder.MarkLayoutForRebuild(leaf);
            Pass();
            Assert.AreEqual("calcH leaf|calcH middle|calcH root|selfH root|setH root|setH middle|" +
                            "calcV leaf|calcV middle|calcV root|selfV root|setV root|setV middle", LayoutRecord.Take());

            LayoutRebuilder.ForceRebuildLayoutImmediate(middle);
            Assert.AreEqual("calcH leaf|calcH middle|setH middle|calcV leaf|calcV middle|setV middle",
                            LayoutRecord.Take(), "at once, for the given root");
            Assert.AreEqual(0, Queued());
            LayoutRebuilder.ForceRebuildLayoutImmediate(null);
        }

        [Test]
        public void ARootDestroyedWhileQueuedIsDroppedQuietly()
        {
            RectTransform root = Rect("root", null);
            root.gameObject.AddComponent<ProbeSelfController>();
            LayoutRebuilder.MarkLayoutForRebuild(root);
            Object.DestroyImmediate(root.gameObject);
            List<LoggedEntry> logged = TestLog.During(Pass);
            Assert.AreEqual(0, logged.Count);
            Assert.AreEqual(0, Queued(), "back in the pool");
        }

        [Test]
        public void RequestsForOneRootAreEqual()
        {
            RectTransform a = Rect("a", null);
            RectTransform b = Rect("b", null);
            a.gameObject.AddComponent<ProbeSelfController>();
            b.gameObject.AddComponent<ProbeSelfController>();
            LayoutRebuilder.MarkLayoutForRebuild(a);
            LayoutRebuilder.MarkLayoutForRebuild(b);
            Assert.AreEqual(2, Queued(), "two roots, two requests");
            Pass();
            // Each request runs its four passes before the next; roots of one
            // depth come in no fixed order.
            string record = LayoutRecord.Take();
            Assert.IsTrue(record == "selfH a|selfV a|selfH b|selfV b" || record == "selfH b|selfV b|selfH a|selfV a",
                          record);
        }

        // The engine tells the transform's class by name when a transform is
        // awakened or deactivated; the host has no scripting manager to do
        // so, so the test calls it as the engine would.
        [Test]
        public void ARectToldToReapplyItsDrivenPropertiesAsksItsGroupForLayout()
        {
            RectTransform group = Rect("group", null);
            group.gameObject.AddComponent<ProbeLayoutGroup>();
            RectTransform child = Rect("child", group);
            Pass();
            // The rebuilder listens from its first use on.
            Assert.AreEqual(0, Queued());
            LayoutRecord.calls.Clear();
            typeof(RectTransform).GetMethod("SendReapplyDrivenProperties", System.Reflection.BindingFlags.Static |
                                                                           System.Reflection.BindingFlags.NonPublic)
                .Invoke(null, new object[] { child });
            Pass();
            Assert.AreEqual("calcH group|setH group|calcV group|setV group", LayoutRecord.Take());
        }

        [Test]
        public void ARebuildAllocatesNothingOnceWarm()
        {
            RectTransform root = Rect("root", null, 200f, 590f);
            root.gameObject.AddComponent<VerticalLayoutGroup>();
            var children = new List<RectTransform>();
            for (int i = 0; i < 20; ++i)
                children.Add(Child("c" + i, root, 10f, 20f + i, i % 2, 1));
            for (int warm = 0; warm < 3; ++warm)
            {
                LayoutRebuilder.MarkLayoutForRebuild(children[warm]);
                Pass();
            }
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 50; ++i)
            {
                LayoutRebuilder.MarkLayoutForRebuild(children[i % children.Count]);
                LayoutRebuilder.MarkLayoutForRebuild(children[(i + 7) % children.Count]);
                Pass();
            }
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Assert.AreEqual(0L, bytes, "bytes allocated by 50 marked passes");
            Assert.AreEqual(new Vector4(0f, 20f, 200f, 21f), Placement(children[1]), "the pass ran");
        }
    }

    public class LayoutUtilityTests
    {
        public LayoutUtilityTests()
        {
            Canvas.ForceUpdateCanvases();
        }

        static ProbeLayoutElement Element(RectTransform rect, int priority, float min, float preferred)
        {
            ProbeLayoutElement element = rect.gameObject.AddComponent<ProbeLayoutElement>();
            element.priority = priority;
            element.min = min;
            element.preferred = preferred;
            return element;
        }

        [Test]
        public void TheHighestAnsweringPriorityAndThenTheLargestAnswerWin()
        {
            RectTransform fallsThrough = Rect("a", null);
            Element(fallsThrough, 1, -1f, -1f);
            ProbeLayoutElement lower = Element(fallsThrough, 0, 10f, 70f);
            Assert.AreEqual(70f, LayoutUtility.GetPreferredWidth(fallsThrough), "priority 1 answers -1");
            ILayoutElement source;
            LayoutUtility.GetLayoutProperty(fallsThrough, e => e.preferredWidth, 0f, out source);
            Assert.AreSame(lower, source);

            RectTransform equal = Rect("b", null);
            Element(equal, 0, -1f, 50f);
            Element(equal, 0, -1f, 80f);
            Element(equal, 0, -1f, 60f);
            Assert.AreEqual(80f, LayoutUtility.GetPreferredWidth(equal), "equal priorities");

            RectTransform higher = Rect("c", null);
            Element(higher, 0, -1f, 80f);
            Element(higher, 2, -1f, 30f);
            Element(higher, 1, -1f, 90f).enabled = false;
            Assert.AreEqual(30f, LayoutUtility.GetPreferredHeight(higher), "the higher priority, disabled skipped");

            RectTransform minWins = Rect("d", null);
            Element(minWins, 0, 100f, 40f);
            Assert.AreEqual(100f, LayoutUtility.GetPreferredWidth(minWins), "preferred never below min");
            Assert.AreEqual(100f, LayoutUtility.GetPreferredSize(minWins, 1));

            Assert.AreEqual(0f, LayoutUtility.GetLayoutProperty(null, e => e.minWidth, 25f), "null rect");
            Assert.AreEqual(25f, LayoutUtility.GetLayoutProperty(Rect("e", null), e => e.minWidth, 25f), "no element");
        }

        [Test]
        public void ANewLayoutElementLetsTheOthersShowThrough()
        {
            RectTransform rect = Rect("r", null);
            LayoutElement element = rect.gameObject.AddComponent<LayoutElement>();
            Assert.AreEqual(0f, LayoutUtility.GetMinWidth(rect));
            Element(rect, 0, 15f, 35f);
            Assert.AreEqual(15f, LayoutUtility.GetMinHeight(rect));
            Assert.AreEqual(35f, LayoutUtility.GetPreferredWidth(rect));
            Assert.AreEqual(0f, LayoutUtility.GetFlexibleWidth(rect), "-1 from both");
            element.preferredWidth = 20f;
            Assert.AreEqual(20f, LayoutUtility.GetPreferredWidth(rect), "set values win by priority");
        }
    }
}
