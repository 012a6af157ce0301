using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class ScrollRectTests
    {
        // The viewport spans the screen's 50..350 on both axes.
        const float kView = 300f;
        const float kCentre = ControlStage.kScreen / 2f;

        readonly ControlStage m_Stage = new ControlStage();

        // A 300 x 300 scroll rect in the screen's middle, its own rectangle the
        // viewport, with content of the given size whose top edge is centred
        // on the viewport's top edge.
        ScrollRect Make(Vector2 contentSize, ContentLimit limit = ContentLimit.Elastic)
        {
            RectTransform view = m_Stage.Painted("scroll", new Vector2(kView, kView), new Color(0.5f, 0.5f, 0.5f, 1f));
            ScrollRect scroll = view.gameObject.AddComponent<ScrollRect>();
            RectTransform content = m_Stage.Rect("content", contentSize, view);
            content.anchorMin = content.anchorMax = content.pivot = new Vector2(0.5f, 1f);
            content.anchoredPosition = Vector2.zero;
            scroll.content = content;
            scroll.movementType = limit;
            // Drawn once, so that the pointer finds it.
            ControlStage.Frame();
            return scroll;
        }

        [Test]
        public void ADragPastTheEdgeIsResistedStoppedOrFollowed()
        {
            var limits = new[] { ContentLimit.Elastic, ContentLimit.Clamped, ContentLimit.Free };
            // (1 - 1 / (100 x 0.55 / 300 + 1)) x 300 past the edge when elastic.
            var expected = new[] { 46.479f, 0f, 100f };
            for (int i = 0; i < limits.Length; ++i)
            {
                ScrollRect scroll = Make(new Vector2(kView, kView), limits[i]);
                ControlStage.Press(kCentre, kCentre);
                ControlStage.MoveHeld(kCentre + 10f, kCentre);
                ControlStage.MoveHeld(kCentre + 110f, kCentre);
                Near.Check(expected[i], scroll.content.anchoredPosition.x, 0.01f, limits[i].ToString());
                Assert.AreEqual(0f, scroll.content.anchoredPosition.y, "the pointer did not move vertically");

                ControlStage.Release(kCentre + 110f, kCentre);
                ControlStage.Frame(32);
                if (limits[i] == ContentLimit.Elastic)
                    Near.Check(0f, scroll.content.anchoredPosition.x, 0.01f, "sprung back within a second");
                Object.DestroyImmediate(scroll.gameObject);
            }
        }

        [Test]
        public void InertiaLosesTheRatePerSecondAndStopsBelowOneUnitPerSecond()
        {
            ScrollRect scroll = Make(new Vector2(kView, 2000f));
            scroll.velocity = new Vector2(0f, 1000f);
            float start = scroll.content.anchoredPosition.y;
            ControlStage.Frame(32);
            Near.Check(135f, scroll.velocity.y, 0.01f, "after one second");
            Near.Check(418.6f, scroll.content.anchoredPosition.y - start, 0.1f, "moved in one second");

            ControlStage.Frame(110 - 32);
            Assert.AreNotEqual(0f, scroll.velocity.y, "still coasting after 110 frames");
            ControlStage.Frame();
            Assert.AreEqual(Vector2.zero, scroll.velocity, "stopped on the 111th");
            float moved = scroll.content.anchoredPosition.y - start;
            Near.Check(483.4f, moved, 0.1f);
            ControlStage.Frame(4);
            Assert.AreEqual(moved, scroll.content.anchoredPosition.y - start, "nothing moves once stopped");
        }

        [Test]
        public void AReleasedDragCoastsOnlyWithInertia()
        {
            foreach (bool inertia in new[] { true, false })
            {
                ScrollRect scroll = Make(new Vector2(kView, 2000f));
                scroll.inertia = inertia;
                ControlStage.Press(kCentre, kCentre);
                for (int step = 1; step <= 4; ++step)
                    ControlStage.MoveHeld(kCentre, kCentre + 10f + 30f * step);
                float released = scroll.content.anchoredPosition.y;
                Near.Check(90f, released, 0.001f, "the content followed the pointer from the drag's start");
                ControlStage.Release(kCentre, kCentre + 130f);
                ControlStage.Frame(8);
                float after = scroll.content.anchoredPosition.y;
                if (inertia)
                    Assert.IsTrue(after > released + 50f, "coasted up from " + released + " to " + after);
                else
                    Assert.AreEqual(released, after, "stopped where released");
                Object.DestroyImmediate(scroll.gameObject);
            }
        }

        [Test]
        public void AOneAxisRectTakesEitherWheelAndClampedStopsExactlyAtTheLimit()
        {
            ScrollRect scroll = Make(new Vector2(2000f, 2000f));
            scroll.scrollSensitivity = 10f;
            var wheel = new PointerEventData(m_Stage.system);
            var cases = new[]
            {
                // horizontal allowed, wheel, content moved by
                new { horizontal = false, wheel = new Vector2(3f, 0f), moved = new Vector2(0f, 30f) },
                new { horizontal = false, wheel = new Vector2(0f, -2f), moved = new Vector2(0f, 20f) },
                new { horizontal = true, wheel = new Vector2(0f, 3f), moved = new Vector2(-30f, 0f) },
            };
            foreach (var c in cases)
            {
                scroll.horizontal = c.horizontal;
                scroll.vertical = !c.horizontal;
                Vector2 before = scroll.content.anchoredPosition;
                wheel.scrollDelta = c.wheel;
                scroll.OnScroll(wheel);
                Assert.AreEqual(c.moved, scroll.content.anchoredPosition - before, "wheel " + c.wheel);
            }

            // Through the mouse: at the bottom limit, wheel down would go on up.
            scroll.horizontal = false;
            scroll.vertical = true;
            scroll.movementType = ContentLimit.Clamped;
            scroll.scrollSensitivity = 35f;
            scroll.verticalNormalizedPosition = 0f;
            float limit = scroll.content.anchoredPosition.y;
            Near.Check(1700f, limit, 0.001f);
            UITestHost.Mouse(kCentre, kCentre, 0, -1f);
            ControlStage.Frame();
            Assert.AreEqual(limit, scroll.content.anchoredPosition.y, "exactly at the limit");
            UITestHost.Mouse(kCentre, kCentre, 0, 1f);
            ControlStage.Frame();
            Assert.AreEqual(limit - 35f, scroll.content.anchoredPosition.y, "wheel up moves the content down");
        }

        [Test]
        public void TheNormalizedPositionMovesTheContentAndIsReportedOncePerFrameOnChange()
        {
            ScrollRect scroll = Make(new Vector2(kView, 1000f));
            var reports = new List<Vector2>();
            scroll.onValueChanged.AddListener(reports.Add);
            ControlStage.Frame();
            Assert.AreEqual(0, reports.Count, "nothing changed");
            Assert.AreEqual(1f, scroll.verticalNormalizedPosition, "top aligned");

            scroll.verticalNormalizedPosition = 0f;
            Near.Check(700f, scroll.content.anchoredPosition.y, 0.001f, "up by the hidden 700");
            ControlStage.Frame(2);
            Assert.AreEqual(1, reports.Count, "one report of the change");
            Assert.AreEqual(0f, reports[0].y);

            scroll.verticalNormalizedPosition = 0f;
            scroll.verticalNormalizedPosition = 0.00001f;
            ControlStage.Frame();
            Assert.AreEqual(1, reports.Count, "the current value, and a move under 0.01 units, change nothing");

            scroll.verticalNormalizedPosition = 0.5f;
            scroll.verticalNormalizedPosition = 0.25f;
            ControlStage.Frame();
            Assert.AreEqual(2, reports.Count, "two sets in a frame, one report");
            Near.Check(0.25f, reports[1].y, 1e-6f);
            Near.Check(525f, scroll.content.anchoredPosition.y, 0.001f);
        }

        [Test]
        public void ANewViewportIsUsedAtOnce()
        {
            ScrollRect scroll = Make(new Vector2(kView, 1000f));
            Assert.AreEqual(1f, scroll.verticalNormalizedPosition);
            RectTransform window = m_Stage.Rect("window", new Vector2(kView, 100f), scroll.transform);
            window.anchorMin = window.anchorMax = window.pivot = new Vector2(0.5f, 1f);
            window.anchoredPosition = Vector2.zero;
            scroll.viewport = window;
            scroll.verticalNormalizedPosition = 0f;
            Near.Check(900f, scroll.content.anchoredPosition.y, 0.001f, "1000 less the new viewport's 100");
        }

        [Test]
        public void WithoutContentDragsWheelAndFramesDoNothing()
        {
            ScrollRect scroll = Make(new Vector2(kView, 1000f));
            RectTransform content = scroll.content;
            scroll.content = null;
            Assert.IsFalse(scroll.IsActive());
            List<LoggedEntry> logged = TestLog.During(() =>
            {
                ControlStage.Press(kCentre, kCentre);
                ControlStage.MoveHeld(kCentre, kCentre + 50f);
                ControlStage.Release(kCentre, kCentre + 50f);
                UITestHost.Mouse(kCentre, kCentre, 0, -3f);
                ControlStage.Frame();
            });
            Assert.AreEqual(0, logged.Count);
            Assert.AreEqual(Vector2.zero, content.anchoredPosition);
        }

        [Test]
        public void ACoastingFrameAllocatesNothing()
        {
            ScrollRect scroll = Make(new Vector2(kView, 20000f));
            int reports = 0;
            scroll.onValueChanged.AddListener(position => ++reports);
            scroll.velocity = new Vector2(0f, 3000f);
            ControlStage.Frame(4);
            long before = System.GC.GetAllocatedBytesForCurrentThread();
            ControlStage.Frame(8);
            long bytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            Assert.AreEqual(0L, bytes, "managed bytes of 8 frames");
            Assert.AreEqual(12, reports, "a report every frame");
        }

        // A 20-wide bottom-to-top bar of the given height whose handle is its
        // own child, under the parent given.
        Scrollbar VerticalBar(Transform parent, float height)
        {
            RectTransform track = m_Stage.Rect("vertical bar", new Vector2(20f, height), parent);
            RectTransform handle = m_Stage.Rect("handle", Vector2.zero, track);
            Scrollbar bar = track.gameObject.AddComponent<Scrollbar>();
            bar.direction = ScrollbarDirection.BottomToTop;
            bar.handleRect = handle;
            return bar;
        }

        [Test]
        public void TheBarsHandleShowsTheVisibleShareAndItsValueMovesTheContent()
        {
            ScrollRect scroll = Make(new Vector2(kView, 400f));
            ((RectTransform)scroll.transform).sizeDelta = new Vector2(200f, 200f);
            Scrollbar bar = VerticalBar(m_Stage.canvas.transform, 200f);
            scroll.verticalScrollbar = bar;
            ControlStage.Frame();
            Near.Check(0.5f, bar.size, 1e-6f, "200 of 400 visible");
            Near.Check(1f, bar.value, 1e-6f, "top aligned");

            // Pulled 50 past the top: the handle shrinks by the overshoot.
            scroll.content.anchoredPosition = new Vector2(0f, -50f);
            ControlStage.Frame();
            Near.Check(0.375f, bar.size, 1e-6f, "(200 - 50) / 400");

            scroll.inertia = false;
            ControlStage.Frame(32);
            bar.value = 0f;
            Near.Check(200f, scroll.content.anchoredPosition.y, 0.001f, "the bar's 0 is the content's bottom");
            bar.value = 0.5f;
            Near.Check(100f, scroll.content.anchoredPosition.y, 0.001f);
            Near.Check(0.5f, scroll.verticalNormalizedPosition, 1e-6f);
        }

        [Test]
        public void AnAutoHidingBarIsSwitchedWithTheNeedToScroll()
        {
            ScrollRect scroll = Make(new Vector2(kView, 1000f));
            Scrollbar bar = VerticalBar(m_Stage.canvas.transform, kView);
            scroll.verticalScrollbar = bar;
            ControlStage.Frame();
            Assert.IsTrue(bar.gameObject.activeSelf, "Always: shown");
            scroll.content.sizeDelta = new Vector2(kView, 200f);
            ControlStage.Frame(2);
            Assert.IsTrue(bar.gameObject.activeSelf, "Always: shown even when everything fits");

            scroll.verticalScrollbarVisibility = ScrollbarMode.AutoHide;
            ControlStage.Frame();
            Assert.IsFalse(bar.gameObject.activeSelf, "AutoHide: hidden while the content fits");
            Assert.AreEqual(new Vector2(kView, kView), scroll.GetComponent<RectTransform>().rect.size);
            scroll.content.sizeDelta = new Vector2(kView, 1000f);
            ControlStage.Frame(2);
            Assert.IsTrue(bar.gameObject.activeSelf, "shown again");
        }

        [Test]
        public void AnExpandingBarNarrowsTheViewportOnlyWhenAllAreDirectChildren()
        {
            foreach (bool direct in new[] { true, false })
            {
                RectTransform root = m_Stage.Rect("scroll", new Vector2(200f, 200f));
                ScrollRect scroll = root.gameObject.AddComponent<ScrollRect>();
                Transform holder = direct ? root : m_Stage.Rect("holder", new Vector2(200f, 200f), root);
                RectTransform view = m_Stage.Rect("viewport", Vector2.zero, holder);
                view.anchorMin = Vector2.zero;
                view.anchorMax = Vector2.one;
                RectTransform content = m_Stage.Rect("content", new Vector2(200f, 400f), view);
                content.anchorMin = content.anchorMax = content.pivot = new Vector2(0.5f, 1f);
                content.anchoredPosition = Vector2.zero;
                scroll.content = content;
                scroll.viewport = view;
                Scrollbar bar = VerticalBar(root, 200f);
                scroll.verticalScrollbar = bar;
                scroll.verticalScrollbarVisibility = ScrollbarMode.AutoHideAndExpand;

                // The layout system's calls on the scroll rect, in its order.
                scroll.Rebuild(CanvasUpdate.Prelayout);
                scroll.SetLayoutHorizontal();
                scroll.SetLayoutVertical();
                Assert.AreEqual(direct ? 180f : 200f, view.rect.width, direct ? "less the 20-wide bar" : "nested: never resized");

                content.sizeDelta = new Vector2(200f, 100f);
                ControlStage.Frame(2);
                Assert.IsFalse(bar.gameObject.activeSelf, "hidden either way once the content fits");
                Object.DestroyImmediate(root.gameObject);
            }
        }

        [Test]
        public void AMaskedViewportShowsTheBandAtTheNormalizedPosition()
        {
            RectTransform view = m_Stage.Rect("viewport", new Vector2(100f, 100f));
            view.gameObject.AddComponent<TestMaskableGraphic>();
            view.gameObject.AddComponent<Mask>().showMaskGraphic = false;
            ScrollRect scroll = view.gameObject.AddComponent<ScrollRect>();
            RectTransform content = m_Stage.Rect("content", new Vector2(100f, 300f), view);
            content.anchorMin = content.anchorMax = content.pivot = new Vector2(0.5f, 1f);
            content.anchoredPosition = Vector2.zero;
            var colours = new[] { new Color(1f, 0f, 0f, 1f), new Color(0f, 1f, 0f, 1f), new Color(0f, 0f, 1f, 1f) };
            for (int i = 0; i < colours.Length; ++i)
            {
                RectTransform band = m_Stage.Rect("band " + i, new Vector2(100f, 100f), content);
                band.anchorMin = band.anchorMax = band.pivot = new Vector2(0.5f, 1f);
                band.anchoredPosition = new Vector2(0f, -100f * i);
                band.gameObject.AddComponent<TestMaskableGraphic>().color = colours[i];
            }
            scroll.content = content;

            scroll.normalizedPosition = new Vector2(0f, 1f);
            ControlStage.Frame(2);
            Color32 background = UITestHost.ReadPixel(5, 5);
            Assert.AreEqual(new Color32(255, 0, 0, 255), UITestHost.ReadPixel(200, 200), "red at the top");
            Assert.AreEqual(background, UITestHost.ReadPixel(200, 120), "green is masked below the viewport");

            scroll.verticalNormalizedPosition = 0f;
            ControlStage.Frame(2);
            Assert.AreEqual(new Color32(0, 0, 255, 255), UITestHost.ReadPixel(200, 200), "blue at the bottom");
            Assert.AreEqual(background, UITestHost.ReadPixel(200, 280), "green is masked above the viewport");
        }
    }
}
