using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class SliderTests
    {
        // The track spans the screen's x 100..300 and y 190..210.
        const float kLeft = 100f;
        const float kMiddle = ControlStage.kScreen / 2f;

        readonly ControlStage m_Stage = new ControlStage();
        readonly List<float> m_Reports = new List<float>();

        // A 200 x 20 slider that is itself the track of its fill and of its
        // 20-wide handle.
        Slider Make(float min, float max, bool wholeNumbers, SliderDirection direction = SliderDirection.LeftToRight)
        {
            RectTransform track = m_Stage.Painted("slider", new Vector2(200f, 20f), Color.white);
            RectTransform fill = m_Stage.Rect("fill", Vector2.zero, track);
            RectTransform handle = m_Stage.Painted("handle", new Vector2(20f, 0f), Color.black, track);
            Slider slider = track.gameObject.AddComponent<Slider>();
            slider.direction = direction;
            slider.minValue = min;
            slider.maxValue = max;
            slider.wholeNumbers = wholeNumbers;
            slider.fillRect = fill;
            slider.handleRect = handle;
            slider.onValueChanged.AddListener(m_Reports.Add);
            ControlStage.Frame();
            return slider;
        }

        string Reports()
        {
            string text = string.Join(" ", m_Reports);
            m_Reports.Clear();
            return text;
        }

        [Test]
        public void WholeNumbersRoundHalvesToEvenAndOnlyChangesAreReported()
        {
            Slider slider = Make(0f, 10f, true);
            slider.value = 2.5f;
            slider.value = 3.5f;
            slider.value = 3.5f;
            slider.value = 4.2f;
            Assert.AreEqual(4f, slider.value);
            Assert.AreEqual("2 4", Reports(), "rounded values, the same one once");
            Assert.AreEqual(1f, slider.keyStep);

            slider.minValue = 6f;
            Assert.AreEqual(6f, slider.value);
            Assert.AreEqual("6", Reports(), "a raised minimum clamps and reports");

            slider.wholeNumbers = false;
            Near.Check(0.4f, slider.keyStep, 1e-6f, "a tenth of 6..10");
            slider.value = float.NaN;
            Assert.AreEqual(6f, slider.value, "not a number: the minimum");
        }

        [Test]
        public void EqualLimitsPutTheHandleAtTheTracksStartOrEndWhenReversed()
        {
            var directions = new[] { SliderDirection.LeftToRight, SliderDirection.RightToLeft };
            var expected = new[] { 0f, 1f };
            for (int i = 0; i < directions.Length; ++i)
            {
                Slider slider = Make(5f, 5f, false, directions[i]);
                slider.value = 7f;
                Assert.AreEqual(0f, slider.normalizedValue);
                Assert.AreEqual(expected[i], slider.handleRect.anchorMin.x, directions[i].ToString());
                Assert.AreEqual(expected[i], slider.handleRect.anchorMax.x, directions[i].ToString());
                Object.DestroyImmediate(slider.gameObject);
            }
        }

        [Test]
        public void TheFillAndHandleShowTheValueThroughAnchorsOrAFilledImage()
        {
            Slider slider = Make(0f, 1f, false);
            slider.value = 0.25f;
            Assert.AreEqual(new Vector2(0.25f, 0f), slider.handleRect.anchorMin);
            Assert.AreEqual(new Vector2(0.25f, 1f), slider.handleRect.anchorMax);
            Assert.AreEqual(new Vector2(0f, 0f), slider.fillRect.anchorMin);
            Assert.AreEqual(new Vector2(0.25f, 1f), slider.fillRect.anchorMax);

            slider.direction = SliderDirection.RightToLeft;
            Assert.AreEqual(new Vector2(0.75f, 0f), slider.fillRect.anchorMin);
            Assert.AreEqual(new Vector2(1f, 1f), slider.fillRect.anchorMax);

            Image image = slider.fillRect.gameObject.AddComponent<Image>();
            image.type = Image.Type.Filled;
            slider.direction = SliderDirection.LeftToRight;
            slider.fillRect = null;
            slider.fillRect = image.rectTransform;
            Assert.AreEqual(0.25f, image.fillAmount);
            Assert.AreEqual(Vector2.zero, slider.fillRect.anchorMin);
            Assert.AreEqual(Vector2.one, slider.fillRect.anchorMax);
        }

        [Test]
        public void APressBesideTheHandleJumpsAndAPressOnItKeepsTheGrabbedPointUnderThePointer()
        {
            var cases = new[] { new { whole = false, at = 0.75f }, new { whole = true, at = 8f } };
            foreach (var c in cases)
            {
                Slider slider = Make(0f, c.whole ? 10f : 1f, c.whole);
                ControlStage.Press(kLeft + 150f, kMiddle);
                Assert.AreEqual(c.at, slider.value, "three quarters of the track, at once");
                ControlStage.Release(kLeft + 150f, kMiddle);
                Object.DestroyImmediate(slider.gameObject);
            }

            Slider grabbed = Make(0f, 1f, false);
            grabbed.value = 0.25f;
            Reports();
            // The handle's pivot sits at x 150: grab it 5 to the right.
            ControlStage.Press(kLeft + 55f, kMiddle);
            Assert.AreEqual("", Reports(), "a press on the handle keeps the value");
            ControlStage.MoveHeld(kLeft + 105f, kMiddle);
            Near.Check(0.5f, grabbed.value, 1e-6f, "the pivot 5 left of the pointer");
            ControlStage.MoveHeld(kLeft + 500f, kMiddle);
            Assert.AreEqual(1f, grabbed.value, "past the end");
            ControlStage.Release(kLeft + 500f, kMiddle);
        }

        [Test]
        public void MovesAlongTheAxisStepTheValueAndOthersNavigate()
        {
            Slider slider = Make(0f, 10f, true);
            slider.value = 5f;
            RectTransform above = m_Stage.Painted("above", new Vector2(50f, 50f), Color.white);
            above.anchoredPosition = new Vector2(0f, 100f);
            above.gameObject.AddComponent<Selectable>();
            m_Stage.system.SetSelection(slider.gameObject);

            var cases = new[]
            {
                new { move = NavDirection.Left, direction = SliderDirection.LeftToRight, value = 4f },
                new { move = NavDirection.Right, direction = SliderDirection.LeftToRight, value = 5f },
                new { move = NavDirection.Left, direction = SliderDirection.RightToLeft, value = 6f },
            };
            foreach (var c in cases)
            {
                slider.direction = c.direction;
                slider.OnMove(new AxisEventData(m_Stage.system) { moveDirection = c.move });
                Assert.AreEqual(c.value, slider.value, c.move + " on " + c.direction);
            }
            Assert.IsTrue(m_Stage.system.selectedObject == slider.gameObject, "the value moves keep the selection");

            slider.OnMove(new AxisEventData(m_Stage.system) { moveDirection = NavDirection.Up });
            Assert.AreEqual(6f, slider.value);
            Assert.IsTrue(m_Stage.system.selectedObject == above.gameObject, "up navigates");
        }

        [Test]
        public void TurningToTopToBottomWithMirroringSwapsTheAxesThenFlipsY()
        {
            Slider slider = Make(0f, 1f, false);
            var rect = (RectTransform)slider.transform;
            rect.pivot = new Vector2(0.3f, 0.5f);
            slider.ChangeDirection(SliderDirection.TopToBottom, true);
            Assert.AreEqual(new Vector2(20f, 200f), rect.sizeDelta, "axes swapped");
            Near.Check(0.5f, rect.pivot.x, 1e-6f);
            Near.Check(0.7f, rect.pivot.y, 1e-6f, "0.3 swapped to y, then mirrored");

            slider.ChangeDirection(SliderDirection.BottomToTop, false);
            Near.Check(0.7f, rect.pivot.y, 1e-6f, "no mirroring asked");
        }
    }
}
