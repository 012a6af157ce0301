using System;

namespace TavixEngine.Tests
{
    // The automatic layout on hand-built trees: measuring, margin collapse,
    // spaces, stretching, rounding, options and scroll groups.
    public class LayoutTests : IDisposable
    {
        public void Dispose()
        {
            DrawingFakes.Reset();
        }

        static GUIStyle Margins(int left, int right, int top, int bottom)
        {
            GUIStyle style = new GUIStyle();
            style.margin.left = left;
            style.margin.right = right;
            style.margin.top = top;
            style.margin.bottom = bottom;
            return style;
        }

        static LayoutEntry Fixed(float width, float height, GUIStyle style)
        {
            return new LayoutEntry(width, width, height, height, style);
        }

        static LayoutGroup Row(params LayoutEntry[] children)
        {
            LayoutGroup group = new LayoutGroup();
            group.isVertical = false;
            group.entries.AddRange(children);
            return group;
        }

        static string Xs(LayoutGroup group)
        {
            string xs = "";
            foreach (LayoutEntry entry in group.entries)
                xs += (xs.Length > 0 ? " " : "") + entry.rect.x + "+" + entry.rect.width;
            return xs;
        }

        [Test]
        public void AnEmptyGroupMeasuresAsItsPaddingAndItsVerticalPlacementOnlyStoresYAndHeight()
        {
            LayoutGroup bare = new LayoutGroup();
            bare.CalcWidth();
            bare.CalcHeight();
            Assert.AreEqual(new Vector4(0f, 0f, 0f, 0f),
                            new Vector4(bare.minWidth, bare.maxWidth, bare.minHeight, bare.maxHeight));
            Assert.AreEqual(100f, bare.childMinWidth, "child sizes are left alone");

            LayoutGroup padded = new LayoutGroup();
            GUIStyle style = new GUIStyle();
            style.padding.left = 3;
            style.padding.right = 4;
            style.padding.top = 5;
            style.padding.bottom = 6;
            padded.style = style;
            padded.CalcWidth();
            padded.CalcHeight();
            Assert.AreEqual(new Vector4(7f, 7f, 11f, 11f),
                            new Vector4(padded.minWidth, padded.maxWidth, padded.minHeight, padded.maxHeight));

            padded.rect = new Rect(1f, 2f, 3f, 4f);
            padded.SetVertical(20f, 30f);
            Assert.AreEqual(new Rect(1f, 20f, 3f, 30f), padded.rect);
        }

        [Test]
        public void NeighbouringMarginsCollapseAndTheOuterOnesMoveOutOrIntoThePadding()
        {
            // Right margin 4 against left margin 6: 6 apart, not 10.
            LayoutGroup bare = Row(Fixed(10f, 10f, Margins(1, 4, 0, 0)), Fixed(10f, 10f, Margins(6, 2, 0, 0)));
            bare.CalcWidth();
            Assert.AreEqual(26f, bare.minWidth);
            Assert.AreEqual(1, bare.margin.left, "no style: the outer margins become the group's");
            Assert.AreEqual(2, bare.margin.right);
            bare.SetHorizontal(0f, 26f);
            Assert.AreEqual("0+10 16+10", Xs(bare));

            LayoutGroup styled = Row(Fixed(10f, 10f, Margins(1, 4, 0, 0)), Fixed(10f, 10f, Margins(6, 2, 0, 0)));
            GUIStyle padding = new GUIStyle();
            padding.padding.left = 3;
            styled.style = padding;
            styled.CalcWidth();
            Assert.AreEqual(31f, styled.minWidth, "padding 3 over margin 1, margin 2 over padding 0");
            Assert.AreEqual(0, styled.margin.left, "a style keeps its own margin");
            styled.SetHorizontal(0f, 31f);
            Assert.AreEqual("3+10 19+10", Xs(styled));
        }

        [Test]
        public void ASpaceAddsExactlyItsSizeAndKeepsTheCollapseAcrossIt()
        {
            LayoutEntry space = new LayoutEntry(10f, 10f, 10f, 10f, GUILayoutUtility.spaceStyle);
            LayoutGroup row = Row(Fixed(10f, 10f, Margins(0, 4, 0, 0)), space, Fixed(10f, 10f, Margins(6, 0, 0, 0)));
            row.CalcWidth();
            Assert.AreEqual(36f, row.minWidth, "10, the space's 10, then max(4, 6) and 10");
            row.SetHorizontal(0f, 36f);
            Assert.AreEqual("0+10 10+10 26+10", Xs(row));

            // Spacing goes between the controls only while measuring.
            LayoutGroup spaced = Row(Fixed(10f, 10f, Margins(0, 4, 0, 0)),
                                     new LayoutEntry(10f, 10f, 10f, 10f, GUILayoutUtility.spaceStyle),
                                     Fixed(10f, 10f, Margins(6, 0, 0, 0)));
            spaced.spacing = 3f;
            spaced.CalcWidth();
            Assert.AreEqual(39f, spaced.minWidth);

            LayoutGroup column = new LayoutGroup();
            column.entries.AddRange(new[] { Fixed(10f, 10f, Margins(0, 0, 0, 4)), new LayoutEntry(10f, 10f, 10f, 10f,
                GUILayoutUtility.spaceStyle), Fixed(10f, 10f, Margins(0, 0, 6, 0)) });
            column.CalcHeight();
            Assert.AreEqual(36f, column.minHeight);
        }

        [Test]
        public void ARowGivesItsRoomBetweenMinimumAndMaximumThenToTheStretchersByWeight()
        {
            var cases = new[]
            {
                new { room = 300f, expected = "0+125 125+175" },  // scale 1, 100 more over weights 1 and 3
                new { room = 150f, expected = "0+75 75+75" },     // scale 0.5
                new { room = 80f, expected = "0+50 50+50" },      // below the minimums
            };
            foreach (var c in cases)
            {
                LayoutEntry a = new LayoutEntry(50f, 100f, 10f, 10f, Margins(0, 0, 0, 0));
                LayoutEntry b = new LayoutEntry(50f, 100f, 10f, 10f, Margins(0, 0, 0, 0));
                a.stretchWidth = 1;
                b.stretchWidth = 3;
                LayoutGroup row = Row(a, b);
                row.CalcWidth();
                Assert.AreEqual(new Vector2(100f, 200f), new Vector2(row.childMinWidth, row.childMaxWidth));
                row.SetHorizontal(0f, c.room);
                Assert.AreEqual(c.expected, Xs(row), c.room.ToString());
            }
        }

        [Test]
        public void PlacementsRoundHalvesToEven()
        {
            var cases = new[] { new { x = 2.5f, placed = 2f }, new { x = 3.5f, placed = 4f },
                                new { x = -2.5f, placed = -2f }, new { x = 12.6f, placed = 13f } };
            foreach (var c in cases)
            {
                LayoutGroup row = Row(Fixed(2.5f, 1f, Margins(0, 0, 0, 0)));
                row.CalcWidth();
                row.SetHorizontal(c.x, 2.5f);
                Assert.AreEqual(new Vector2(c.placed, 2f), new Vector2(row.entries[0].rect.x, row.entries[0].rect.width),
                                c.x.ToString());
            }
        }

        [Test]
        public void OptionsApplyInOrderAndAWrongValueRaisesWithTheEarlierOnesApplied()
        {
            LayoutEntry lowered = new LayoutEntry(50f, 100f, 0f, 0f, null);
            lowered.stretchWidth = 1;
            lowered.ApplyOptions(new[] { new LayoutOption(LayoutOption.kMaxWidth, 30f) });
            Assert.AreEqual(new Vector3(30f, 30f, 0f), new Vector3(lowered.minWidth, lowered.maxWidth, lowered.stretchWidth));
            Assert.AreSame(GUIStyle.none, lowered.style, "a null style is none");

            // A maximum of 0 after the options is unlimited: the group takes
            // its children's summed maximum and stretches.
            LayoutGroup row = Row(new LayoutEntry(10f, 100f, 0f, 0f, null), new LayoutEntry(10f, 50f, 0f, 0f, null));
            row.ApplyOptions(new[] { new LayoutOption(LayoutOption.kMinWidth, 20f),
                                     new LayoutOption(LayoutOption.kMaxWidth, 0f) });
            Assert.IsTrue(row.widthOptionGiven);
            Assert.IsFalse(row.heightOptionGiven);
            row.CalcWidth();
            Assert.AreEqual(new Vector2(20f, 150f), new Vector2(row.minWidth, row.maxWidth));

            LayoutGroup spaced = new LayoutGroup();
            spaced.ApplyOptions(new[] { new LayoutOption(LayoutOption.kSpacing, 7), new LayoutOption(9, "ignored") });
            Assert.AreEqual(7f, spaced.spacing);

            LayoutEntry entry = new LayoutEntry(0f, 0f, 0f, 0f, null);
            Assert.Throws<InvalidCastException>(() => entry.ApplyOptions(new[] { LayoutOption.Width(10f),
                                                                                 new LayoutOption(1, 5) }));
            Assert.AreEqual(10f, entry.minWidth);
            Assert.Throws<NullReferenceException>(() => entry.ApplyOptions(new[] { new LayoutOption(6, null) }));
        }

        [Test]
        public void AHeightOptionChangesHowWidthsTreatMarginsAndAWidthOptionHeights()
        {
            LayoutGroup row = Row(Fixed(10f, 10f, Margins(5, 7, 0, 0)));
            row.ApplyOptions(new[] { new LayoutOption(LayoutOption.kMinHeight, 1f) });
            row.CalcWidth();
            Assert.AreEqual(22f, row.minWidth, "the margins are kept as padding");
            Assert.AreEqual(0, row.margin.left);

            LayoutGroup widthOnly = Row(Fixed(10f, 10f, Margins(5, 7, 0, 0)));
            widthOnly.ApplyOptions(new[] { new LayoutOption(LayoutOption.kMinWidth, 1f) });
            widthOnly.CalcWidth();
            Assert.AreEqual(10f, widthOnly.minWidth, "the margins move out onto the group");
            Assert.AreEqual(5, widthOnly.margin.left);
        }

        [Test]
        public void AScrollGroupWiderThanItsViewportAsksLittleAndPlacesTheWholeContent()
        {
            LayoutScrollGroup scroll = new LayoutScrollGroup();
            scroll.entries.Add(Fixed(500f, 10f, Margins(0, 0, 0, 0)));
            scroll.CalcWidth();
            Assert.AreEqual(new Vector2(32f, 500f), new Vector2(scroll.minWidth, scroll.calcMinWidth));
            scroll.SetHorizontal(0f, 300f);
            Assert.IsTrue(scroll.needsHorizontalScrollbar);
            Assert.AreEqual(new Vector2(500f, 300f), new Vector2(scroll.clientWidth, scroll.rect.width));
            Assert.AreEqual(500f, scroll.entries[0].rect.width);
        }

        [Test]
        public void TheWindowGroupTakesOnlyGroups()
        {
            LayoutGroup windows = new LayoutGroup();
            windows.entries.Add(Fixed(1f, 1f, null));
            windows.cursor = 3;
            Assert.Throws<InvalidCastException>(() => GUILayoutUtility.LayoutFreeGroup(windows));

            LayoutGroup free = new LayoutGroup();
            LayoutGroup child = Row(Fixed(40f, 20f, Margins(0, 0, 0, 0)));
            child.rect = new Rect(5f, 6f, 0f, 0f);
            child.maxWidth = 30f;
            child.maxHeight = 50f;
            free.entries.Add(child);
            free.cursor = 3;
            GUILayoutUtility.LayoutFreeGroup(free);
            Assert.AreEqual(new Rect(5f, 6f, 30f, 50f), child.rect, "kept in place, its size held to its range");
            Assert.AreEqual(0, free.cursor);
        }
    }
}
