using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class TweenRunnerTests
    {
        const float kFrame = 0.125f;

        static FloatTween Tween(float start, float target, List<float> received, bool ignoreTimeScale = false)
        {
            var tween = new FloatTween
            {
                startValue = start,
                targetValue = target,
                duration = 0.5f,
                ignoreTimeScale = ignoreTimeScale
            };
            tween.AddOnChangedCallback(received.Add);
            return tween;
        }

        static TweenRunner<FloatTween> Runner(out GameObject host)
        {
            host = new GameObject("tweens");
            var runner = new TweenRunner<FloatTween>();
            runner.Init(host.AddComponent<TweenHost>());
            // The frame time the first step reads.
            UITestHost.Step(1, kFrame);
            return runner;
        }

        static string Show(List<float> values)
        {
            return string.Join(" ", values);
        }

        [Test]
        public void AFloatTweenAdvancesOneFrameTimePerStepAndEndsOnItsTarget()
        {
            GameObject host;
            TweenRunner<FloatTween> runner = Runner(out host);
            var received = new List<float>();
            runner.StartTween(Tween(0f, 1f, received));
            Assert.AreEqual("0.25", Show(received), "the first step runs inside StartTween");
            var frames = new List<string>();
            for (int i = 0; i < 5; ++i)
            {
                UITestHost.Step(1, kFrame);
                frames.Add(Show(received));
            }
            Assert.AreEqual("0.25 0.5 | 0.25 0.5 0.75 | 0.25 0.5 0.75 1 | 0.25 0.5 0.75 1 1 | 0.25 0.5 0.75 1 1",
                            string.Join(" | ", frames));
        }

        [Test]
        public void ASecondTweenStopsTheFirstShortOfItsTarget()
        {
            GameObject host;
            TweenRunner<FloatTween> runner = Runner(out host);
            var first = new List<float>();
            var second = new List<float>();
            runner.StartTween(Tween(0f, 1f, first));
            UITestHost.Step(1, kFrame);
            runner.StartTween(Tween(10f, 20f, second));
            UITestHost.Step(5, kFrame);
            Assert.AreEqual("0.25 0.5", Show(first));
            Assert.AreEqual("12.5 15 17.5 20 20", Show(second));
        }

        [Test]
        public void IgnoringTheTimeScaleKeepsATweenMovingAtTimeScaleZero()
        {
            GameObject host;
            TweenRunner<FloatTween> unscaled = Runner(out host);
            var scaled = new TweenRunner<FloatTween>();
            scaled.Init(new GameObject("scaled").AddComponent<TweenHost>());
            Time.timeScale = 0f;
            UITestHost.Step(1, kFrame);
            var moving = new List<float>();
            var stopped = new List<float>();
            unscaled.StartTween(Tween(0f, 1f, moving, true));
            scaled.StartTween(Tween(0f, 1f, stopped));
            UITestHost.Step(4, kFrame);
            Assert.AreEqual("0.25 0.5 0.75 1 1", Show(moving));
            Assert.AreEqual("0 0 0 0 0", Show(stopped));
        }

        [Test]
        public void OnAnInactiveObjectTheTargetComesAtOnceAndNoCoroutineRuns()
        {
            GameObject host;
            TweenRunner<FloatTween> runner = Runner(out host);
            host.SetActive(false);
            var received = new List<float>();
            Assert.AreEqual(0, TestLog.During(() => runner.StartTween(Tween(0f, 1f, received))).Count);
            Assert.AreEqual("1", Show(received));
            UITestHost.Step(3, kFrame);
            Assert.AreEqual("1", Show(received));
        }

        [Test]
        public void ATweenOfZeroDurationDeliversOnlyItsTarget()
        {
            GameObject host;
            TweenRunner<FloatTween> runner = Runner(out host);
            var received = new List<float>();
            FloatTween tween = Tween(0f, 1f, received);
            tween.duration = 0f;
            runner.StartTween(tween);
            UITestHost.Step(2, kFrame);
            Assert.AreEqual("1", Show(received));
        }

        [Test]
        public void ARunnerWithoutALiveContainerWarnsAndDoesNothing()
        {
            var received = new List<float>();
            var idle = new TweenRunner<FloatTween>();
            LoggedEntry warning = TestLog.Single(() => idle.StartTween(Tween(0f, 1f, received)));
            Assert.AreEqual(2, warning.type, "a warning");

            GameObject host;
            TweenRunner<FloatTween> runner = Runner(out host);
            Object.DestroyImmediate(host);
            Assert.AreEqual(1, TestLog.During(() => runner.StartTween(Tween(0f, 1f, received))).Count);
            UITestHost.Step(2, kFrame);
            Assert.AreEqual(0, received.Count);
        }

        [Test]
        public void TheCallersTweenCanChangeWhileItsCopyRuns()
        {
            GameObject host;
            TweenRunner<FloatTween> runner = Runner(out host);
            var received = new List<float>();
            FloatTween tween = Tween(0f, 1f, received);
            runner.StartTween(tween);
            tween.targetValue = 100f;
            tween.duration = 10f;
            UITestHost.Step(4, kFrame);
            Assert.AreEqual("0.25 0.5 0.75 1 1", Show(received));
        }
    }
}
