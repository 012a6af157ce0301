using System;
using System.Collections.Generic;
using TavixEngine.UI;
using static TavixEngine.Tests.LayoutTestTree;

namespace TavixEngine.Tests
{
    public class LayoutGroupTests
    {
        public LayoutGroupTests()
        {
            Canvas.ForceUpdateCanvases();
            LayoutRecord.calls.Clear();
        }

        static int Queued()
        {
            return LayoutRebuilder.requestCount - LayoutRebuilder.pooledCount;
        }

        static string Show(Vector4 placement)
        {
            return string.Format("{0} {1} {2} {3}", placement.x, placement.y, placement.z, placement.w);
        }

        [Test]
        public void AHorizontalRowSharesItsWidthBetweenMinPreferredAndFlexibleSizes()
        {
            // width, force expand, B's flexible size, alignment -> A at, A's width, B at, B's width
            var cases = new[]
            {
                new { width = 300f, expand = false, flexB = 1f, align = TextAnchor.UpperLeft, a = 0f, aw = 100f, b = 110f, bw = 190f },
                new { width = 300f, expand = true, flexB = 1f, align = TextAnchor.UpperLeft, a = 0f, aw = 145f, b = 155f, bw = 145f },
                new { width = 160f, expand = false, flexB = 1f, align = TextAnchor.UpperLeft, a = 0f, aw = 75f, b = 85f, bw = 75f },
                new { width = 100f, expand = false, flexB = 1f, align = TextAnchor.UpperLeft, a = 0f, aw = 50f, b = 60f, bw = 50f },
                new { width = 300f, expand = false, flexB = 0f, align = TextAnchor.MiddleCenter, a = 45f, aw = 100f, b = 155f, bw = 100f },
            };
            foreach (var c in cases)
            {
                string note = string.Format("{0} wide, expand {1}, B flexible {2}, {3}", c.width, c.expand, c.flexB, c.align);
                RectTransform root = Rect("row", null, c.width, 100f);
                HorizontalLayoutGroup group = root.gameObject.AddComponent<HorizontalLayoutGroup>();
                group.spacing = 10f;
                group.childForceExpandWidth = c.expand;
                group.childAlignment = c.align;
                RectTransform a = Child("A", root, 50f, 100f, 0f);
                RectTransform b = Child("B", root, 50f, 100f, c.flexB);
                Canvas.ForceUpdateCanvases();
                if (c.width == 300f && !c.expand && c.flexB == 1f)
                {
                    Assert.AreEqual(110f, group.minWidth, "total min");
                    Assert.AreEqual(210f, group.preferredWidth, "total preferred");
                    Assert.AreEqual(1f, group.flexibleWidth, "total flexible");
                }
                Vector4 pa = Placement(a);
                Vector4 pb = Placement(b);
                Assert.AreEqual(string.Format("{0} {1} | {2} {3}", c.a, c.aw, c.b, c.bw),
                                string.Format("{0} {1} | {2} {3}", pa.x, pa.z, pb.x, pb.z), note);
                Object.DestroyImmediate(root.gameObject);
            }
        }

        [Test]
        public void AcrossTheRowAChildIsSizedWithinItsLimitsAndAligned()
        {
            var cases = new[]
            {
                new { expand = false, align = TextAnchor.UpperLeft, y = 0f, h = 30f },
                new { expand = false, align = TextAnchor.MiddleLeft, y = 35f, h = 30f },
                new { expand = false, align = TextAnchor.LowerRight, y = 70f, h = 30f },
                new { expand = true, align = TextAnchor.MiddleLeft, y = 0f, h = 100f },
            };
            foreach (var c in cases)
            {
                RectTransform root = Rect("row", null, 300f, 100f);
                HorizontalLayoutGroup group = root.gameObject.AddComponent<HorizontalLayoutGroup>();
                group.childForceExpandHeight = c.expand;
                group.childAlignment = c.align;
                RectTransform child = Child("child", root, 20f, 30f, 0f, 1);
                Canvas.ForceUpdateCanvases();
                Vector4 p = Placement(child);
                Assert.AreEqual(c.y + " " + c.h, p.y + " " + p.w, c.align + " expand " + c.expand);
                Object.DestroyImmediate(root.gameObject);
            }
        }

        [Test]
        public void AVerticalColumnIsTheRowWithTheAxesExchanged()
        {
            RectTransform root = Rect("column", null, 100f, 300f);
            VerticalLayoutGroup group = root.gameObject.AddComponent<VerticalLayoutGroup>();
            group.spacing = 10f;
            group.childForceExpandHeight = false;
            group.padding = new RectOffset { top = 5, bottom = 5, left = 3 };
            RectTransform a = Child("A", root, 50f, 100f, 0f, 1);
            RectTransform b = Child("B", root, 50f, 100f, 1f, 1);
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual(120f, group.minHeight);
            Assert.AreEqual(220f, group.preferredHeight);
            Assert.AreEqual("3 5 97 100", Show(Placement(a)), "force-expanded width, top padding first");
            Assert.AreEqual("3 115 97 180", Show(Placement(b)));
        }

        [Test]
        public void AGroupWithoutChildrenReportsItsPadding()
        {
            RectTransform root = Rect("empty", null);
            HorizontalLayoutGroup group = root.gameObject.AddComponent<HorizontalLayoutGroup>();
            group.padding = new RectOffset { left = 4, right = 6, top = 1, bottom = 2 };
            group.spacing = 10f;
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("10 10 0 3", group.minWidth + " " + group.preferredWidth + " " + group.flexibleWidth + " " +
                                         group.minHeight);
        }

        [Test]
        public void StartOffsetAndPlacementAlongAnAxis()
        {
            RectTransform root = Rect("group", null, 200f, 100f);
            ProbeHorizontalGroup group = root.gameObject.AddComponent<ProbeHorizontalGroup>();
            group.padding = new RectOffset { left = 10, right = 20, top = 5, bottom = 5 };
            group.childAlignment = TextAnchor.MiddleCenter;
            Assert.AreEqual(45f, group.StartOffset(0, 100f));
            group.childAlignment = TextAnchor.LowerRight;
            Assert.AreEqual(45f, group.StartOffset(1, 50f));
            Assert.AreEqual(-20f, group.StartOffset(0, 200f), "a block larger than the room starts before the padding");

            RectTransform child = Rect("child", root);
            child.pivot = new Vector2(0.5f, 0.5f);
            group.PlaceAlongAxis(child, 1, 10f, 30f);
            Assert.AreEqual(1f, child.anchorMin.y);
            Assert.AreEqual(1f, child.anchorMax.y);
            Assert.AreEqual(-25f, child.anchoredPosition.y);
            Assert.AreEqual(30f, child.sizeDelta.y);
            group.PlaceAlongAxis(null, 0, 10f, 30f);
        }

        [Test]
        public void IgnoredAndInactiveChildrenAreLeftOut()
        {
            RectTransform root = Rect("group", null);
            ProbeHorizontalGroup group = root.gameObject.AddComponent<ProbeHorizontalGroup>();
            Rect("plain", root);
            Rect("ignored", root).gameObject.AddComponent<LayoutElement>().ignoreLayout = true;
            RectTransform mixed = Rect("mixed", root);
            mixed.gameObject.AddComponent<ProbeIgnorer>().ignore = true;
            mixed.gameObject.AddComponent<ProbeIgnorer>().ignore = false;
            RectTransform disabledIgnorer = Rect("disabledIgnorer", root);
            ProbeIgnorer off = disabledIgnorer.gameObject.AddComponent<ProbeIgnorer>();
            off.ignore = true;
            off.enabled = false;
            Rect("inactive", root).gameObject.SetActive(false);
            new GameObject("notRect").transform.SetParent(root, false);
            group.CalculateLayoutInputHorizontal();
            var names = new List<string>();
            foreach (RectTransform child in group.children)
                names.Add(child.name);
            Assert.AreEqual("plain|mixed", string.Join("|", names));
        }

        [Test]
        public void SettingsQueueALayoutOnlyWhenTheyChange()
        {
            RectTransform outer = Rect("outer", null, 300f, 300f);
            outer.gameObject.AddComponent<VerticalLayoutGroup>();
            RectTransform nested = Rect("nested", outer);
            HorizontalLayoutGroup group = nested.gameObject.AddComponent<HorizontalLayoutGroup>();
            RectTransform child = Rect("child", nested);
            LayoutElement element = child.gameObject.AddComponent<LayoutElement>();
            element.preferredWidth = 40f;
            Canvas.ForceUpdateCanvases();

            element.preferredWidth = 40f;
            group.spacing = 0f;
            group.childAlignment = TextAnchor.UpperLeft;
            Assert.AreEqual(0, Queued(), "same values");
            RectOffset padding = group.padding;
            group.padding = padding;
            Assert.AreEqual(0, Queued(), "the same offset");
            group.padding = new RectOffset();
            Assert.AreEqual(1, Queued(), "another offset, equal margins");
            Canvas.ForceUpdateCanvases();

            element.preferredWidth = 41f;
            Assert.AreEqual(1, Queued(), "a new value");
            Canvas.ForceUpdateCanvases();

            LoggedEntry error = TestLog.Single(() => group.padding = null);
            Assert.AreEqual(0, error.type);
            Assert.IsNotNull(group.padding, "kept");

            // Only the outermost group follows its own rectangle.
            nested.sizeDelta = new Vector2(77f, 77f);
            Assert.AreEqual(0, Queued(), "a nested group's resize");
            outer.sizeDelta = new Vector2(310f, 300f);
            Assert.AreEqual(1, Queued(), "the outermost group's resize");
        }

        [Test]
        public void DisablingAGroupAsksForTheLayoutAboveIt()
        {
            RectTransform outer = Rect("outer", null);
            outer.gameObject.AddComponent<ProbeLayoutGroup>();
            RectTransform inner = Rect("inner", outer);
            HorizontalLayoutGroup group = inner.gameObject.AddComponent<HorizontalLayoutGroup>();
            Canvas.ForceUpdateCanvases();
            LayoutRecord.calls.Clear();
            group.enabled = false;
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("calcH outer|setH outer|calcV outer|setV outer", LayoutRecord.Take());
        }

        [Test]
        public void AGridFillsRowsFromItsStartCorner()
        {
            RectTransform root = Rect("grid", null, 330f, 500f);
            GridLayoutGroup grid = root.gameObject.AddComponent<GridLayoutGroup>();
            grid.spacing = new Vector2(10f, 10f);
            var children = new List<RectTransform>();
            for (int i = 0; i < 5; ++i)
                children.Add(Rect("c" + i, root, 7f, 7f));
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("110 110 100 100", Show(Placement(children[4])));
            Assert.AreEqual("220 0 100 100", Show(Placement(children[2])));
            Assert.AreEqual("100 320 210 210",
                            grid.minWidth + " " + grid.preferredWidth + " " + grid.minHeight + " " + grid.preferredHeight);
            Assert.AreEqual(-1f, grid.flexibleWidth);

            grid.startCorner = GridLayoutGroup.Corner.LowerRight;
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("110 0", Show(Placement(children[4])).Substring(0, 5));
            Assert.AreEqual("220 110", Show(Placement(children[0])).Substring(0, 7));

            grid.startCorner = GridLayoutGroup.Corner.UpperLeft;
            grid.startAxis = GridLayoutGroup.Axis.Vertical;
            grid.childAlignment = TextAnchor.MiddleCenter;
            Canvas.ForceUpdateCanvases();
            // 4 rows fit 500 high, so 2 columns; the 210 x 430 block centred.
            Assert.AreEqual("60 35", Show(Placement(children[0])).Substring(0, 5));
            Assert.AreEqual("170 35", Show(Placement(children[4])).Substring(0, 6));

            grid.startAxis = GridLayoutGroup.Axis.Horizontal;
            grid.childAlignment = TextAnchor.UpperLeft;
            grid.constraint = GridLayoutGroup.Constraint.FixedColumnCount;
            grid.constraintCount = 2;
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("210 320", grid.preferredWidth + " " + grid.preferredHeight, "5 children: 3 rows");
            Assert.AreEqual("0 220", Show(Placement(children[4])).Substring(0, 5));
            Object.DestroyImmediate(children[4].gameObject);
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual(210f, grid.preferredHeight, "4 children: 2 rows");

            grid.constraint = GridLayoutGroup.Constraint.FixedRowCount;
            grid.constraintCount = 0;
            Assert.AreEqual(1, grid.constraintCount, "never below 1");
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("430 100", grid.preferredWidth + " " + grid.preferredHeight, "one row of 4");
        }

        [Test]
        public void AGridWithoutChildrenOrRoomStaysSound()
        {
            RectTransform root = Rect("grid", null, 50f, 50f);
            GridLayoutGroup grid = root.gameObject.AddComponent<GridLayoutGroup>();
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("100 0", grid.minWidth + " " + grid.preferredWidth, "one column min, none preferred");
            Assert.AreEqual(100f, LayoutUtility.GetPreferredWidth(root), "the query takes the larger");

            // Cells taking no room: every child in one row at the start.
            grid.cellSize = new Vector2(0f, 0f);
            RectTransform a = Rect("a", root);
            RectTransform b = Rect("b", root);
            List<LoggedEntry> logged = TestLog.During(Canvas.ForceUpdateCanvases);
            Assert.AreEqual(0, logged.Count);
            Assert.AreEqual(Placement(a), Placement(b));
        }

        // A fixed count far above the children: n / count rounds down to no
        // rows (or columns) at all, and the cells along the start axis came
        // out 0, a division by zero in every pass. One child still needs one.
        [Test]
        public void AFixedCountFarAboveTheChildrenStillPlacesThem()
        {
            var cases = new[]
            {
                new { constraint = GridLayoutGroup.Constraint.FixedColumnCount, axis = GridLayoutGroup.Axis.Vertical, sizes = "200000 100" },
                new { constraint = GridLayoutGroup.Constraint.FixedRowCount, axis = GridLayoutGroup.Axis.Horizontal, sizes = "100 200000" },
            };
            foreach (var c in cases)
            {
                RectTransform root = Rect("grid", null, 300f, 300f);
                GridLayoutGroup grid = root.gameObject.AddComponent<GridLayoutGroup>();
                grid.constraint = c.constraint;
                grid.constraintCount = 2000;
                grid.startAxis = c.axis;
                RectTransform child = Rect("child", root, 7f, 7f);
                string note = c.constraint + " along " + c.axis;
                Assert.AreEqual(0, TestLog.During(Canvas.ForceUpdateCanvases).Count, note);
                Assert.AreEqual("0 0 100 100", Show(Placement(child)), note);
                Assert.AreEqual(c.sizes, grid.preferredWidth + " " + grid.preferredHeight, note);
                Object.DestroyImmediate(root.gameObject);
            }
        }
    }
}
