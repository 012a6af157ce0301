using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class ScrollbarTests
    {
        // The track spans the screen's x 100..300 and y 190..210.
        const float kLeft = 100f;
        const float kMiddle = ControlStage.kScreen / 2f;

        readonly ControlStage m_Stage = new ControlStage();

        // A 200 x 20 bar whose handle (no size offset) is its own child, so
        // that the handle is as long as the size's share of the track.
        Scrollbar Make(ScrollbarDirection direction = ScrollbarDirection.LeftToRight, float size = 0.2f)
        {
            RectTransform track = m_Stage.Painted("bar", new Vector2(200f, 20f), Color.white);
            RectTransform handle = m_Stage.Painted("handle", Vector2.zero, Color.black, track);
            Scrollbar bar = track.gameObject.AddComponent<Scrollbar>();
            bar.direction = direction;
            bar.size = size;
            bar.handleRect = handle;
            ControlStage.Frame();
            return bar;
        }

        static string Anchors(RectTransform rect)
        {
            return rect.anchorMin.x.ToString("0.###") + ".." + rect.anchorMax.x.ToString("0.###");
        }

        [Test]
        public void TheValueReadsSteppedAndTheSizeStaysInTheUnitRange()
        {
            Scrollbar bar = Make();
            var cases = new[]
            {
                // steps, raw value set, value read, key step
                new { steps = 0, raw = 0.37f, read = 0.37f, key = 0.1f },
                new { steps = 1, raw = 0.37f, read = 0.37f, key = 0.1f },
                new { steps = 11, raw = 0.37f, read = 0.4f, key = 0.1f },
                new { steps = 3, raw = 0.25f, read = 0f, key = 0.5f },
                new { steps = 3, raw = 0.75f, read = 1f, key = 0.5f },
                new { steps = 0, raw = 1.5f, read = 1f, key = 0.1f },
                new { steps = 0, raw = float.NaN, read = 0f, key = 0.1f },
            };
            foreach (var c in cases)
            {
                bar.numberOfSteps = c.steps;
                bar.value = c.raw;
                string note = c.steps + " steps, raw " + c.raw;
                Near.Check(c.read, bar.value, 1e-6f, note);
                Near.Check(c.key, bar.keyStep, 1e-6f, note);
            }

            bar.size = 1.5f;
            Assert.AreEqual(1f, bar.size);
            bar.size = float.NaN;
            Assert.AreEqual(0f, bar.size, "not a number: no size");
        }

        [Test]
        public void ASetComparesThePreviousRawValueWithTheNewSteppedOne()
        {
            Scrollbar bar = Make();
            bar.numberOfSteps = 3;
            bar.value = 0.25f;
            var reports = new List<float>();
            bar.onValueChanged.AddListener(reports.Add);
            bar.value = 0.2f;
            bar.value = 0.1f;
            Assert.AreEqual("0 0", string.Join(" ", reports), "within step 0, but each previous raw value was off it");
            bar.value = 0f;
            bar.value = 0.1f;
            Assert.AreEqual("0 0 0", string.Join(" ", reports), "from raw 0, on the step, nothing to report");
        }

        [Test]
        public void TheHandleCoversTheSizeAtTheValueFromEitherEnd()
        {
            var directions = new[] { ScrollbarDirection.LeftToRight, ScrollbarDirection.RightToLeft };
            var expected = new[] { "0.2..0.4", "0.6..0.8" };
            for (int i = 0; i < directions.Length; ++i)
            {
                Scrollbar bar = Make(directions[i]);
                bar.value = 0.25f;
                Assert.AreEqual(expected[i], Anchors(bar.handleRect), directions[i].ToString());
                Assert.AreEqual(new Vector2(0f, 1f), new Vector2(bar.handleRect.anchorMin.y, bar.handleRect.anchorMax.y),
                                "across the whole track");
                Object.DestroyImmediate(bar.gameObject);
            }
        }

        [Test]
        public void ADragPutsTheHandleCentreUnderThePointer()
        {
            Scrollbar bar = Make();
            // The 40-wide handle spans 100..140 at value 0: grab its centre.
            ControlStage.Press(kLeft + 20f, kMiddle);
            Assert.AreEqual(0f, bar.value, "a press on the handle never pages");
            ControlStage.MoveHeld(kLeft + 100f, kMiddle);
            Near.Check(0.5f, bar.value, 1e-6f, "x 100 of the track: (100 - 20) / 160");
            ControlStage.MoveHeld(kLeft + 500f, kMiddle);
            Assert.AreEqual(1f, bar.value, "past the end");
            ControlStage.Release(kLeft + 500f, kMiddle);
        }

        [Test]
        public void APressBesideTheHandlePagesEachFrameUntilTheHandleReachesThePointer()
        {
            // Reversed: the handle starts at the right end, 260..300.
            Scrollbar bar = Make(ScrollbarDirection.RightToLeft);
            var values = new List<string>();
            UITestHost.Mouse(kLeft + 10f, kMiddle, 1, 0f);
            for (int frame = 0; frame < 6; ++frame)
            {
                ControlStage.Frame();
                values.Add(bar.value.ToString("0.#"));
            }
            Assert.AreEqual("0.4 0.6 0.8 1 1 1", string.Join(" ", values),
                            "up by one size on the press and at each frame's end, until the handle holds the pointer");
            Assert.IsTrue(RectTransformUtility.RectangleContainsScreenPoint(bar.handleRect, new Vector2(kLeft + 10f, kMiddle), null));
            ControlStage.Release(kLeft + 10f, kMiddle);
        }

        [Test]
        public void ADragOrAReleaseEndsThePagingAndASecondPressReplacesTheFirst()
        {
            Scrollbar bar = Make(ScrollbarDirection.LeftToRight, 0.1f);
            var press = new PointerEventData(m_Stage.system) { position = new Vector2(kLeft + 190f, kMiddle) };

            // Two presses without a release: one repeat, one page per round.
            bar.OnPointerDown(press);
            bar.OnPointerDown(press);
            Near.Check(0.2f, bar.value, 1e-6f, "each press pages at once");
            ControlStage.Frame();
            Near.Check(0.3f, bar.value, 1e-6f, "one repeat left at the frame's end");

            bar.OnBeginDrag(new PointerEventData(m_Stage.system) { button = PointerButton.Right });
            ControlStage.Frame(3);
            Near.Check(0.3f, bar.value, 1e-6f, "a drag, even of another button, ends the paging");

            bar.OnPointerDown(press);
            bar.OnPointerUp(press);
            ControlStage.Frame(3);
            Near.Check(0.4f, bar.value, 1e-6f, "the release ends it after its first page");
        }

        [Test]
        public void WithoutAHandleAPressChangesAndRaisesNothing()
        {
            Scrollbar bar = Make();
            bar.handleRect = null;
            bar.value = 0.5f;
            int reports = 0;
            bar.onValueChanged.AddListener(v => ++reports);
            List<LoggedEntry> logged = TestLog.During(() =>
            {
                bar.OnPointerDown(new PointerEventData(m_Stage.system) { position = new Vector2(kLeft + 5f, kMiddle) });
                ControlStage.Frame(3);
            });
            Assert.AreEqual(0, logged.Count);
            Assert.AreEqual(0.5f, bar.value);
            Assert.AreEqual(0, reports);
        }
    }
}
