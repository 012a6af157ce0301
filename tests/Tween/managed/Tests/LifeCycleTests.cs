using System;
using System.Collections;
using System.Globalization;
using System.Threading;

namespace TavixEngine.Tests
{
    public class LifeCycleTests
    {
        static readonly object[] callbacks = { "onbegin", "Began", "onstep", "Stepped", "onfinish", "Finished" };

        static GameObject Target()
        {
            TweenHost.Reset();
            return new GameObject("target");
        }

        // A numeric float tween from 0 to 10 reporting through the probe.
        static TweenComponent LaunchScalar(GameObject target, params object[] more)
        {
            var pairs = new ArrayList(more);
            foreach (object item in new object[] { "kind", "numeric", "variant", "scalar", "origin", 0f, "goal", 10f,
                                                   "duration", 1f, "curve", EaseKind.Linear })
                pairs.Add(item);
            for (int i = 0; i < callbacks.Length; i += 2)
            {
                if (!pairs.Contains(callbacks[i]))
                {
                    pairs.Add(callbacks[i]);
                    pairs.Add(callbacks[i + 1]);
                }
            }
            return TweenHost.Launch(target, t => {
                t.scalars = new float[] { 0f, 10f, 0f };
                t.applyFunction = t.ApplyScalarTargets;
            }, pairs.ToArray());
        }

        static Action<TweenComponent> Travel(Vector3 from, Vector3 to)
        {
            return t => {
                t.vectors = new Vector3[] { from, to, from, from, Vector3.zero };
                t.applyFunction = t.ApplyTravelTargets;
            };
        }

        [Test]
        public void NumericCallbacksReportEachStepThenTheEndValue()
        {
            GameObject target = Target();
            var probe = target.AddComponent<CallbackProbe>();
            LaunchScalar(target);
            TweenHost.Step(8, 0.25f);
            Assert.AreEqual("0 2.5 5 7.5 10", probe.Names("step"));
            Assert.AreEqual("begin", probe.calls[0]);
            Assert.AreEqual(1, probe.Names("begin").Split(' ').Length);
            Assert.AreEqual("finish", probe.calls[probe.calls.Count - 1]);
            // Disposal was requested before the finish went out.
            Assert.AreEqual(0, probe.registrySizes[probe.calls.Count - 1]);
            Assert.AreEqual(0, target.GetComponents<TweenComponent>().Length);
        }

        [Test]
        public void TablesCopiedFromAParentSendNoCallbacks()
        {
            GameObject target = Target();
            var probe = target.AddComponent<CallbackProbe>();
            LaunchScalar(target, "fromparent", true);
            TweenHost.Step(8, 0.25f);
            Assert.AreEqual(0, probe.calls.Count);
            Assert.AreEqual(0, target.GetComponents<TweenComponent>().Length);
        }

        [Test]
        public void CallbacksGoToTheirOwnerWithTheirArgument()
        {
            GameObject target = Target();
            var other = new GameObject("receiver").AddComponent<CallbackProbe>();
            LaunchScalar(target, "onbegin", "BeganWith", "onbeginowner", other.gameObject, "onbeginarg", "hello",
                         "onfinishowner", other.gameObject);
            TweenHost.Step(8, 0.25f);
            Assert.AreEqual("hello", other.Names("begin"));
            Assert.AreEqual(1, other.Names("finish").Split(' ').Length);
        }

        [Test]
        public void ACallbackThatIsNoNameIsLoggedAndDisposesTheTween()
        {
            GameObject target = Target();
            var entries = TestLog.During(() => {
                TweenHost.Launch(target, t => { }, "kind", "numeric", "onbegin", 5);
                TweenHost.Step(2, 0.25f);
            });
            Assert.AreEqual(1, entries.Count);
            Assert.AreEqual(0, entries[0].type, "an error");
            Assert.AreEqual(0, target.GetComponents<TweenComponent>().Length);
            Assert.AreEqual(0, TweenComponent.registry.Count, "the table goes with the tween");
        }

        [Test]
        public void ZeroLengthAndOvershootingPassesEndExactlyOnTheirEnds()
        {
            GameObject target = Target();
            var start = new Vector3(1f, 2f, 3f);
            var end = new Vector3(4f, -2f, 0.5f);
            TweenHost.Launch(target, Travel(start, end), "kind", "travel", "duration", 0f);
            TweenHost.Step(1, 0.25f);
            Assert.AreEqual(start, target.transform.position, "first frame");
            TweenHost.Step(1, 0.25f);
            Assert.AreEqual(end, target.transform.position, "second frame");

            // Forward to 1.07, then the reversed pass back to -0.02 (a curve
            // that does not clamp would land beside either end).
            target = Target();
            TweenComponent tween = TweenHost.Launch(target, Travel(start, end), "kind", "travel", "duration", 1f,
                                                    "curve", "quadraticin", "repeat", "BackAndForth");
            // Frames stay under the engine's longest frame time (1/3 s).
            TweenHost.Step(3, 0.25f);
            TweenHost.Step(1, 0.32f);
            Near.Equal(1.07f, tween.progress, 1e-5f, "overshoot");
            TweenHost.Step(1, 0.1f);
            Assert.AreEqual(end, target.transform.position, "snapped to the end");
            Assert.IsTrue(tween.reversed);
            TweenHost.Step(1, 0.25f);
            Assert.AreEqual(end, target.transform.position, "the reversed pass starts at the end");
            TweenHost.Step(2, 0.25f);
            TweenHost.Step(1, 0.27f);
            Near.Equal(-0.02f, tween.progress, 1e-5f, "undershoot");
            TweenHost.Step(1, 0.1f);
            Assert.AreEqual(start, target.transform.position, "snapped to the start");
        }

        [Test]
        public void BadDurationsEndTheirPass()
        {
            foreach (float duration in new[] { -1f, float.NaN, float.PositiveInfinity })
            {
                GameObject target = Target();
                TweenHost.Launch(target, Travel(Vector3.zero, Vector3.one), "kind", "travel", "duration", duration);
                TweenHost.Step(3, 0.25f);
                Assert.AreEqual(Vector3.one, target.transform.position, "duration " + duration);
                Assert.AreEqual(0, target.GetComponents<TweenComponent>().Length, "duration " + duration);
            }
        }

        [Test]
        public void AnIdenticalTweenGivesWayAndAChangedOneSupersedes()
        {
            GameObject target = Target();
            TweenComponent first = TweenHost.Launch(target, Travel(Vector3.zero, Vector3.one), "kind", "travel",
                                                    "variant", "goal", "duration", 2f);
            TweenHost.Step(2, 0.25f);
            TweenComponent second = TweenHost.Launch(target, Travel(Vector3.zero, Vector3.one), "kind", "travel",
                                                     "variant", "goal", "duration", 2f);
            TweenHost.Step(2, 0.25f);
            Assert.IsTrue(first != null && first.isRunning, "the running tween stays");
            Assert.IsTrue(second == null, "the duplicate disposed itself");
            Assert.AreEqual(1, TweenComponent.registry.Count);

            TweenComponent third = TweenHost.Launch(target, Travel(Vector3.zero, Vector3.one), "kind", "travel",
                                                    "variant", "goal", "duration", 3f);
            TweenHost.Step(2, 0.25f);
            Assert.IsTrue(first == null, "the older tween was disposed");
            Assert.IsTrue(third != null && third.isRunning);
            Assert.AreEqual(1, TweenComponent.registry.Count);
        }

        [Test]
        public void RestartRepeatsWaitBetweenPassesAndBuildsOnce()
        {
            GameObject target = Target();
            var probe = target.AddComponent<CallbackProbe>();
            int builds = 0;
            var pairs = new ArrayList { "kind", "travel", "duration", 1f, "wait", 2f, "repeat", "Restart", "onbegin",
                                        "Began", "onfinish", "Finished" };
            TweenHost.Launch(target, t => {
                ++builds;
                Travel(Vector3.zero, Vector3.one)(t);
            }, pairs.ToArray());
            TweenHost.Step(40, 0.25f);
            Assert.AreEqual(1, builds, "one conflict check and build");
            string[] begins = probe.Names("begin").Split(' ');
            Assert.IsTrue(begins.Length >= 3, "passes: " + begins.Length);
            int passes = 0;
            float lastFinish = -1f;
            for (int i = 0; i < probe.calls.Count; ++i)
            {
                if (probe.calls[i] == "finish")
                    lastFinish = probe.times[i];
                if (probe.calls[i] == "begin" && lastFinish >= 0f)
                {
                    Near.Equal(2f, probe.times[i] - lastFinish, 0.26f, "wait before pass " + passes);
                    ++passes;
                }
            }
            Assert.IsTrue(passes >= 2);
            for (int i = 0; i < probe.calls.Count; ++i)
                Assert.AreEqual(i % 2 == 0 ? "begin" : "finish", probe.calls[i], "every pass begins and finishes");
        }

        [Test]
        public void BackAndForthRunsTheSecondPassFromTheEndBack()
        {
            GameObject target = Target();
            TweenComponent tween = TweenHost.Launch(target, Travel(Vector3.zero, new Vector3(8f, 0f, 0f)), "kind",
                                                    "travel", "duration", 1f, "curve", EaseKind.Linear, "repeat",
                                                    "backandforth");
            TweenHost.Step(6, 0.25f);
            Assert.AreEqual(new Vector3(8f, 0f, 0f), target.transform.position);
            TweenHost.Step(2, 0.25f);
            Assert.IsTrue(tween.reversed);
            Assert.IsTrue(target.transform.position.x < 8f && target.transform.position.x > 0f, "on its way back");
            TweenHost.Step(2, 0.25f);
            Assert.AreEqual(Vector3.zero, target.transform.position);
            Assert.IsFalse(tween.reversed, "the third pass runs forward again");
        }

        [Test]
        public void CleaningLowerCasesKeysAndMakesNumbersFloats()
        {
            TweenHost.Reset();
            var args = TweenComponent.MakeArgs("DURATION", 2, "Wait", 0.5, "kind", "travel");
            Hashtable clean = TweenComponent.CleanArgs(args);
            Assert.AreEqual(2f, clean["duration"]);
            Assert.AreEqual(0.5f, clean["wait"]);
            Assert.AreEqual(2f, args["DURATION"], "the caller's numbers are converted too");
            TweenComponent tween = TweenComponent.Launch(new GameObject("target"), clean);
            Assert.AreEqual(2f, tween.duration);

            Assert.Throws<ArgumentException>(
                () => TweenComponent.CleanArgs(TweenComponent.MakeArgs("Duration", 1f, "duration", 2f)));

            CultureInfo before = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("tr-TR");
                Assert.IsTrue(TweenComponent.CleanArgs(TweenComponent.MakeArgs("TINT", 1f)).ContainsKey("tint"));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = before;
            }
        }

        [Test]
        public void EnumerationsReadAsMembersOrNamesElseWarnAndDefault()
        {
            GameObject target = Target();
            TweenComponent tween = null;
            var entries = TestLog.During(() => tween = TweenHost.Launch(target, t => { }, "kind", "travel", "curve",
                                                                          "nonsense", "repeat", "RESTART",
                                                                          "coordspace", Space.World, "colorslot",
                                                                          3f));
            Assert.AreEqual((EaseKind)16, tween.curve);
            Assert.IsNotNull(tween.easeFunction);
            Assert.AreEqual(RepeatMode.Restart, tween.repeat);
            Assert.AreEqual(Space.World, tween.coordSpace);
            Assert.AreEqual(ColorSlot._Color, tween.colorSlot, "a number is no member");
            Assert.AreEqual(2, entries.Count);
            foreach (var entry in entries)
                Assert.AreEqual(2, entry.type, "a warning: " + entry.message);

            tween = TweenHost.Launch(new GameObject("plain"), t => { }, "kind", "travel");
            Assert.AreEqual(1f, tween.duration);
            Assert.AreEqual(RepeatMode.Once, tween.repeat);
            Assert.AreEqual(Space.Self, tween.coordSpace);
            Assert.AreEqual(15, tween.uniqueId.Length);
            Assert.IsNull(TweenHost.Launch(null, t => { }, "kind", "travel"));
        }

        [Test]
        public void TwoLaunchesOntoAnInactiveObjectTakeOneTableEach()
        {
            GameObject target = Target();
            target.SetActive(false);
            TweenComponent first = TweenHost.Launch(target, t => { }, "kind", "travel", "label", "first");
            TweenComponent second = TweenHost.Launch(target, t => { }, "kind", "travel", "label", "second");
            target.SetActive(true);
            Assert.AreNotEqual(first.label, second.label);
        }
            // What the pause operation does to one tween.
        static void Pause(TweenComponent t)
        {
            if (t.wait > 0f)
            {
                t.wait -= Time.time - t.waitStartedAt;
                t.StopCoroutine("WaitRoutine");
            }
            t.isPaused = true;
            t.enabled = false;
        }

        [Test]
        public void APausedWaitResumesForWhatWasLeft()
        {
            GameObject target = Target();
            TweenComponent t = TweenHost.Launch(target, Travel(Vector3.zero, Vector3.one), "kind", "travel", "wait",
                                                3f);
            TweenHost.Step(4, 0.25f);
            Pause(t);
            Near.Equal(2f, t.wait, 0.26f, "the wait left");
            TweenHost.Step(20, 0.25f);
            Assert.IsFalse(t.isRunning, "paused");
            float resumedAt = Time.time;
            t.enabled = true;
            Assert.IsFalse(t.isPaused);
            while (!t.isRunning && Time.time < resumedAt + 5f)
                TweenHost.Step(1, 0.25f);
            Near.Equal(t.wait, Time.time - resumedAt, 0.26f, "began after the rest of the wait");
        }

        [Test]
        public void ARealTimeTweenResumesWithoutThePausedTime()
        {
            GameObject target = Target();
            TweenComponent t = TweenHost.Launch(target, Travel(Vector3.zero, Vector3.one), "kind", "travel",
                                                "duration", 4f, "realtime", true);
            TweenHost.Step(3, 0.25f);
            float before = t.elapsed;
            Pause(t);
            TweenHost.Step(8, 0.25f);
            Assert.AreEqual(before, t.elapsed, "no time runs while paused");
            t.enabled = true;
            TweenHost.Step(1, 0.25f);
            Near.Equal(before + 0.25f, t.elapsed, 1e-4f, "one frame after the resume");
        }

        // A script that disables a real-time tween for a while: the time it
        // was off is no part of the pass.
        [Test]
        public void ARealTimeTweenDisabledByAScriptResumesWithoutTheTimeOff()
        {
            GameObject target = Target();
            TweenComponent t = TweenHost.Launch(target, Travel(Vector3.zero, Vector3.one), "kind", "travel",
                                                "duration", 8f, "realtime", true);
            TweenHost.Step(3, 0.25f);
            float before = t.elapsed;
            t.enabled = false;
            TweenHost.Step(12, 0.25f);
            Assert.AreEqual(before, t.elapsed, "no time runs while disabled");
            t.enabled = true;
            TweenHost.Step(1, 0.25f);
            Near.Equal(before + 0.25f, t.elapsed, 1e-4f, "one frame after the enable");
        }

        // The wait runs before the pass: the first step after it counts one
        // frame, not the wait.
        [Test]
        public void ARealTimeTweenCountsFromTheEndOfItsWait()
        {
            GameObject target = Target();
            TweenComponent t = TweenHost.Launch(target, Travel(Vector3.zero, Vector3.one), "kind", "travel",
                                                "duration", 8f, "wait", 1f, "realtime", true);
            for (int frame = 0; frame < 12 && !t.isRunning; ++frame)
                TweenHost.Step(1, 0.25f);
            Assert.IsTrue(t.isRunning, "began after the wait");
            TweenHost.Step(1, 0.25f);
            Near.Equal(0.25f, t.elapsed, 1e-4f, "one frame after the wait");
        }

        [Test]
        public void WaitsRunOnScaledTimeEvenForRealTimeTweens()
        {
            GameObject target = Target();
            Time.timeScale = 0f;
            TweenComponent t = TweenHost.Launch(target, Travel(Vector3.zero, Vector3.one), "kind", "travel", "wait",
                                                0.5f, "realtime", true);
            TweenHost.Step(12, 0.25f);
            Assert.IsFalse(t.isRunning);
            Time.timeScale = 1f;
            TweenHost.Step(4, 0.25f);
            Assert.IsTrue(t.isRunning);
        }
    }
}
