using System;
using System.Collections;

namespace TavixEngine.Tests
{
    // Pausing, resuming, stopping and counting running tweens.
    public class ControlTests
    {
        static GameObject Target(string name)
        {
            TweenHost.Reset();
            return new GameObject(name);
        }

        static TweenComponent[] Tweens(GameObject target)
        {
            return target.GetComponents<TweenComponent>();
        }

        static void Travel(GameObject target, params object[] more)
        {
            var pairs = new ArrayList { "place", new Vector3(10f, 0f, 0f), "duration", 2f, "curve", "linear" };
            pairs.AddRange(more);
            TweenComponent.TravelTo(target, TweenComponent.MakeArgs(pairs.ToArray()));
        }

        [Test]
        public void APausedWaitKeepsWhatIsLeftOfIt()
        {
            GameObject target = Target("waiting");
            var probe = target.AddComponent<CallbackProbe>();
            Travel(target, "wait", 3f, "onbegin", "Began");
            TweenHost.Step(1, 0.1f);
            TweenHost.Step(10, 0.1f);
            TweenComponent.Pause(target);
            TweenComponent tween = Tweens(target)[0];
            Near.Equal(2f, tween.wait, 1e-4f, "the wait left");
            Assert.IsTrue(tween.isPaused && !tween.enabled);
            TweenHost.Step(40, 0.1f);
            Assert.AreEqual(0, probe.calls.Count, "no pass while paused");
            float resumed = Time.time;
            TweenComponent.Resume(target);
            TweenHost.Step(25, 0.1f);
            Assert.AreEqual(1, probe.calls.Count, "one begin");
            Near.Equal(2f, probe.times[0] - resumed, 0.1001f, "the pass begins 2 s after the resume");
        }

        [Test]
        public void APausedPassStandsStillAndEndsLater()
        {
            GameObject paused = Target("paused");
            GameObject plain = new GameObject("plain");
            var pausedProbe = paused.AddComponent<CallbackProbe>();
            var plainProbe = plain.AddComponent<CallbackProbe>();
            Travel(paused, "onfinish", "Finished");
            Travel(plain, "onfinish", "Finished");
            TweenHost.Step(5, 0.1f);
            TweenComponent.Pause(paused);
            float elapsed = Tweens(paused)[0].elapsed;
            TweenHost.Step(10, 0.1f);
            Assert.AreEqual(elapsed, Tweens(paused)[0].elapsed, "elapsed unchanged");
            TweenComponent.Resume(paused);
            TweenHost.Step(40, 0.1f);
            Assert.AreEqual(1, pausedProbe.times.Count);
            Assert.AreEqual(1, plainProbe.times.Count);
            Near.Equal(1f, pausedProbe.times[0] - plainProbe.times[0], 1e-4f, "a second later");
            Assert.AreEqual(new Vector3(10f, 0f, 0f), paused.transform.position);
        }

        [Test]
        public void WithChildrenReachesEveryDescendant()
        {
            GameObject root = Target("root");
            var child = new GameObject("child");
            var grandchild = new GameObject("grandchild");
            child.transform.parent = root.transform;
            grandchild.transform.parent = child.transform;
            Travel(root);
            Travel(grandchild);
            TweenHost.Step(1, 0.1f);

            TweenComponent.Pause(root);
            Assert.IsTrue(Tweens(root)[0].isPaused);
            Assert.IsFalse(Tweens(grandchild)[0].isPaused, "only the object");
            TweenComponent.Pause(root, true);
            Assert.IsTrue(Tweens(grandchild)[0].isPaused, "and its descendants");

            TweenComponent.Resume();
            Assert.IsTrue(Tweens(root)[0].enabled && Tweens(grandchild)[0].enabled, "every registered owner");
            TweenHost.Step(1, 0.1f);
            Assert.IsFalse(Tweens(root)[0].isPaused || Tweens(grandchild)[0].isPaused);
        }

        [Test]
        public void KindTextsMatchByPrefixWithoutLetterCase()
        {
            GameObject target = Target("kinds");
            TweenComponent.TravelOffset(target, Vector3.one, 5f);
            TweenComponent.TremblePlace(target, Vector3.one, 5f);
            TweenComponent.TurnTo(target, Vector3.one, 5f);
            TweenComponent.SizeTo(target, Vector3.one, 5f);
            TweenHost.Step(1, 0.1f);
            var cases = new[] {
                new { text = "tr", count = 2 },
                new { text = "travelo", count = 1 },
                new { text = "travelg", count = 0 },
                new { text = "TRAVEL", count = 1 },
                new { text = "travelgoalxyz", count = 0 },
                new { text = "tremblesize", count = 0 },
                new { text = "", count = 4 },
            };
            foreach (var c in cases)
            {
                Assert.AreEqual(c.count, TweenComponent.Count(c.text), "registry, " + c.text);
                Assert.AreEqual(c.count, TweenComponent.Count(target, c.text), "object, " + c.text);
            }
            // A text longer than any kind and variant changes nothing and
            // raises nothing, whichever form takes it.
            TweenComponent.Pause("travelgoalxyz");
            TweenComponent.Stop("travelgoalxyz");
            Assert.AreEqual(4, TweenComponent.Count());
            TweenComponent.Pause("tr");
            Assert.AreEqual(2, Array.FindAll(Tweens(target), t => t.isPaused).Length);
            TweenComponent.Stop("TURN");
            TweenHost.Step(1, 0.1f);
            Assert.AreEqual(3, TweenComponent.Count());
            Assert.AreEqual(0, TweenComponent.Count(target, "turn"));
        }

        [Test]
        public void StopEndsEverythingAndStopByNameOnlyItsLabel()
        {
            TweenHost.Reset();
            var objects = new GameObject[3];
            for (int i = 0; i < 3; ++i)
            {
                objects[i] = new GameObject("stopped" + i);
                Travel(objects[i]);
                TweenComponent.SizeTo(objects[i], Vector3.one * 2f, 2f);
            }
            TweenHost.Step(1, 0.1f);
            Assert.AreEqual(6, TweenComponent.Count());
            TweenComponent.Stop();
            Assert.AreEqual(0, TweenComponent.registry.Count);
            Assert.AreEqual(0, TweenComponent.Count());
            TweenHost.Step(1, 0.1f);
            foreach (GameObject stopped in objects)
                Assert.AreEqual(0, Tweens(stopped).Length, stopped.name);

            GameObject target = Target("labelled");
            Travel(target, "label", "spin");
            TweenComponent.SizeTo(target, TweenComponent.MakeArgs("size", Vector3.one * 2f, "label", "Spin"));
            var other = new GameObject("other");
            TweenComponent.TurnTo(other, TweenComponent.MakeArgs("angles", Vector3.one, "label", "spin"));
            TweenHost.Step(1, 0.1f);
            TweenComponent.StopByName("nothing");
            Assert.AreEqual(3, TweenComponent.Count());
            TweenComponent.StopByName("spin");
            TweenHost.Step(1, 0.1f);
            Assert.AreEqual(1, TweenComponent.Count());
            Assert.AreEqual("Spin", Tweens(target)[0].label);
            Assert.AreEqual(0, Tweens(other).Length);
        }

        [Test]
        public void ADestroyedTweenLeavesTheRegistry()
        {
            GameObject target = Target("doomed");
            var survivor = new GameObject("survivor");
            Travel(target);
            Travel(survivor);
            TweenComponent.SizeTo(target, Vector3.one * 2f, 2f);
            TweenHost.Step(1, 0.1f);
            Assert.AreEqual(3, TweenComponent.Count());
            Object.Destroy(target);
            TweenHost.Step(1, 0.1f);
            Assert.AreEqual(1, TweenComponent.Count(), "the object's tables are gone");
            TweenComponent.Pause();
            TweenComponent.Resume();
            TweenComponent.Pause("travel");
            TweenComponent.StopByName("x");

            // A component destroyed directly takes its table too.
            Object.Destroy(Tweens(survivor)[0]);
            TweenHost.Step(1, 0.1f);
            Assert.AreEqual(0, TweenComponent.registry.Count);
        }

        [Test]
        public void PausingTwiceTakesTheWaitOffOnce()
        {
            GameObject target = Target("twice");
            Travel(target, "wait", 3f);
            TweenComponent.SizeTo(target, TweenComponent.MakeArgs("size", Vector3.one, "wait", 3f));
            TweenHost.Step(1, 0.1f);
            TweenHost.Step(10, 0.1f);
            // Two tables of one owner: the owner is paused twice over.
            TweenComponent.Pause();
            foreach (TweenComponent tween in Tweens(target))
                Near.Equal(2f, tween.wait, 1e-4f, tween.kind);
        }
    }
}
