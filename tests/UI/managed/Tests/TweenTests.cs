using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class TweenTests
    {
        static ColorTween RedToBlue(ColorTweenMode mode, List<Color> received)
        {
            var tween = new ColorTween
            {
                startColor = new Color(1f, 0f, 0f, 1f),
                targetColor = new Color(0f, 0f, 1f, 0f),
                tweenMode = mode,
                duration = 1f
            };
            tween.AddOnChangedCallback(received.Add);
            return tween;
        }

        [Test]
        public void ColorTweenModesChooseTheMovingChannels()
        {
            var cases = new[]
            {
                new { mode = ColorTweenMode.RGB, expected = new Color(0.5f, 0f, 0.5f, 1f) },
                new { mode = ColorTweenMode.Alpha, expected = new Color(1f, 0f, 0f, 0.5f) },
                new { mode = ColorTweenMode.All, expected = new Color(0.5f, 0f, 0.5f, 0.5f) },
                new { mode = (ColorTweenMode)7, expected = new Color(0.5f, 0f, 0.5f, 0.5f) },
            };
            foreach (var entry in cases)
            {
                var received = new List<Color>();
                RedToBlue(entry.mode, received).TweenValue(0.5f);
                Assert.AreEqual(1, received.Count, entry.mode.ToString());
                Assert.AreEqual(entry.expected, received[0], entry.mode.ToString());
            }
        }

        [Test]
        public void TweenValueClampsThePercentage()
        {
            var colors = new List<Color>();
            ColorTween color = RedToBlue(ColorTweenMode.All, colors);
            color.TweenValue(1.7f);
            color.TweenValue(-1f);
            Assert.AreEqual(color.targetColor, colors[0]);
            Assert.AreEqual(color.startColor, colors[1]);

            var values = new List<float>();
            var tween = new FloatTween { startValue = 2f, targetValue = 4f };
            tween.AddOnChangedCallback(values.Add);
            tween.TweenValue(1.7f);
            tween.TweenValue(-1f);
            tween.TweenValue(0.25f);
            Assert.AreEqual("4 2 2.5", string.Join(" ", values));
        }

        [Test]
        public void ATweenWithoutListenersIsNoValidTarget()
        {
            var color = new ColorTween { duration = 2f, ignoreTimeScale = true };
            Assert.IsFalse(color.ValidTarget());
            color.TweenValue(0.5f);
            Assert.AreEqual(2f, color.GetDuration());
            Assert.IsTrue(color.GetIgnoreTimescale());
            var tween = new FloatTween();
            Assert.IsFalse(tween.ValidTarget());
            tween.AddOnChangedCallback(value => { });
            Assert.IsTrue(tween.ValidTarget());
            Assert.AreEqual(0f, tween.GetDuration());
            Assert.IsFalse(tween.GetIgnoreTimescale());
        }
    }
}
