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
    }
}
