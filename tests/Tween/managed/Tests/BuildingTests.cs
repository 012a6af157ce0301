using System;
using System.Collections;

namespace TavixEngine.Tests
{
    // Target building as the launchers reach it: the values each builder
    // reads when the tween begins, and the refusals it logs.
    public class BuildingTests
    {
        static GameObject Target(Vector3 position)
        {
            TweenHost.Reset();
            var target = new GameObject("target");
            target.transform.position = position;
            return target;
        }

        static TweenComponent TweenOn(GameObject target)
        {
            TweenComponent[] tweens = target.GetComponents<TweenComponent>();
            Assert.AreEqual(1, tweens.Length, "tweens on " + target.name);
            return tweens[0];
        }

        // Runs frames until the object has no tween left (at most 100).
        static void RunOut(GameObject target, float seconds)
        {
            for (int i = 0; i < 100 && target.GetComponents<TweenComponent>().Length > 0; ++i)
                TweenHost.Step(1, seconds);
            Assert.AreEqual(0, target.GetComponents<TweenComponent>().Length, "the tween ended");
        }

        [Test]
        public void TurnsGoTheShortWayAndFactorsCountWholeTurns()
        {
            GameObject target = Target(Vector3.zero);
            target.transform.eulerAngles = new Vector3(0f, 350f, 0f);
            TweenComponent.TurnTo(target, new Vector3(0f, 10f, 0f), 1f);
            TweenHost.Step(1, 0.1f);
            Near.Equal(370f, TweenOn(target).vectors[1].y, 1e-3f, "a +20 turn");

            target = Target(Vector3.zero);
            target.transform.eulerAngles = new Vector3(0f, 30f, 0f);
            TweenComponent.TurnFactor(target, TweenComponent.MakeArgs("axisy", 0.5f, "duration", 0.5f, "curve", "linear"));
            RunOut(target, 0.1f);
            Near.Equal(210f, target.transform.eulerAngles.y, 1e-3f, "half a turn on");
        }

        [Test]
        public void ARateSetsTheDurationFromTheDistance()
        {
            GameObject target = Target(Vector3.zero);
            TweenComponent.TravelTo(target, TweenComponent.MakeArgs("place", new Vector3(0f, 0f, 10f), "rate", 5,
                                                                    "duration", 7f, "curve", "linear"));
            TweenHost.Step(1, 0.25f);
            TweenComponent tween = TweenOn(target);
            float began = Time.time;
            Assert.AreEqual(2f, tween.duration);
            TweenHost.Step(7, 0.25f);
            Near.Equal(8.75f, target.transform.position.z, 1e-5f, "at 1.75 s");
            TweenHost.Step(1, 0.25f);
            Near.Equal(2f, Time.time - began, 1e-5f, "the arrival frame");
            Assert.AreEqual(new Vector3(0f, 0f, 10f), target.transform.position, "arrived");

            // A rate of 0 or below, or a blip played at pitch 0, gives a pass
            // without a positive, finite length: it ends at once on its end.
            foreach (float rate in new[] { 0f, -5f })
            {
                target = Target(Vector3.zero);
                TweenComponent.TravelTo(target, TweenComponent.MakeArgs("place", new Vector3(0f, 0f, 10f), "rate",
                                                                        rate));
                TweenHost.Step(2, 0.25f);
                Assert.AreEqual(new Vector3(0f, 0f, 10f), target.transform.position, "rate " + rate);
                Assert.AreEqual(0, target.GetComponents<TweenComponent>().Length, "rate " + rate);
            }
            target = Target(Vector3.zero);
            TweenComponent.PlayBlip(target, TweenComponent.MakeArgs("soundclip", TweenHost.NewClip(2f), "tone", 0f));
            TweenHost.Step(2, 0.25f);
            Assert.AreEqual(0, target.GetComponents<TweenComponent>().Length, "pitch 0");
        }

        [Test]
        public void SizeFactorsMultiplyAndOffsetsAdd()
        {
            GameObject target = Target(Vector3.zero);
            target.transform.localScale = new Vector3(1f, 2f, 4f);
            TweenComponent.SizeFactor(target, new Vector3(2f, 1f, 0.5f), 0.5f);
            RunOut(target, 0.1f);
            Assert.AreEqual(new Vector3(2f, 2f, 2f), target.transform.localScale);

            target = Target(Vector3.zero);
            target.transform.localScale = new Vector3(1f, 2f, 4f);
            TweenComponent.SizeOffset(target, TweenComponent.MakeArgs("axisx", 1f, "duration", 0.5f));
            RunOut(target, 0.1f);
            Assert.AreEqual(new Vector3(2f, 2f, 4f), target.transform.localScale);
        }

        [Test]
        public void WaypointPathsGetTheirEndPointsApproachAndLoop()
        {
            var cases = new[] {
                new { from = Vector3.zero, approach = (object)null,
                      points = new[] { Vector3.zero, new Vector3(5f, 0f, 0f), new Vector3(5f, 5f, 0f), Vector3.zero },
                      expected = new[] { new Vector3(5f, 5f, 0f), Vector3.zero, new Vector3(5f, 0f, 0f),
                                         new Vector3(5f, 5f, 0f), Vector3.zero, new Vector3(5f, 0f, 0f) } },
                new { from = new Vector3(9f, 9f, 9f), approach = (object)false,
                      points = new[] { Vector3.zero, new Vector3(10f, 0f, 0f) },
                      expected = new[] { new Vector3(-10f, 0f, 0f), Vector3.zero, new Vector3(10f, 0f, 0f),
                                         new Vector3(20f, 0f, 0f) } },
                new { from = new Vector3(9f, 9f, 9f), approach = (object)null,
                      points = new[] { Vector3.zero, new Vector3(10f, 0f, 0f) },
                      expected = new[] { new Vector3(18f, 18f, 18f), new Vector3(9f, 9f, 9f), Vector3.zero,
                                         new Vector3(10f, 0f, 0f), new Vector3(20f, 0f, 0f) } },
            };
            foreach (var c in cases)
            {
                GameObject target = Target(c.from);
                Hashtable args = TweenComponent.MakeArgs("waypoints", c.points, "curve", "linear");
                if (c.approach != null)
                    args["approachpath"] = c.approach;
                TweenComponent.TravelTo(target, args);
                TweenHost.Step(1, 0.1f);
                TweenComponent tween = TweenOn(target);
                string note = c.points.Length + " points from " + c.from;
                Assert.AreEqual(c.expected.Length, tween.vectors.Length, note);
                for (int i = 0; i < c.expected.Length; ++i)
                    Near.Equal(c.expected[i], tween.vectors[i], 1e-5f, note + " [" + i + "]");
                // The first step puts the object at the path's start: point 0,
                // or where it was when the path approaches point 0.
                Near.Equal(c.approach != null ? c.points[0] : c.from, target.transform.position, 1e-5f, note);
            }

            // A path needs two points: the tween is refused once and leaves
            // nothing behind.
            GameObject single = Target(Vector3.zero);
            var entries = TestLog.During(() => {
                TweenComponent.TravelTo(single, TweenComponent.MakeArgs("waypoints", new[] { Vector3.one }));
                TweenHost.Step(2, 0.1f);
            });
            Assert.AreEqual(1, entries.Count, "one error");
            Assert.AreEqual(0, single.GetComponents<TweenComponent>().Length);
            Assert.AreEqual(0, TweenComponent.registry.Count);
            Assert.AreEqual(Vector3.zero, single.transform.position);
        }

        [Test]
        public void AFaceTurnLockedToAnAxisChangesOnlyThatAngle()
        {
            GameObject target = Target(Vector3.zero);
            TweenComponent.FaceTo(target, TweenComponent.MakeArgs("faceat", new Vector3(10f, 10f, 0f), "lockaxis",
                                                                  "axisy", "duration", 0.5f, "curve", "linear"));
            TweenHost.Step(1, 0.1f);
            Near.Equal(new Vector3(0f, 90f, 0f), TweenOn(target).vectors[1], 1e-3f, "the end angles");
            RunOut(target, 0.1f);
            Vector3 end = target.transform.eulerAngles;
            Near.Equal(90f, end.y, 1e-3f, "y");
            Assert.IsTrue(Math.Abs(Mathf.DeltaAngle(0f, end.x)) < 1e-3f && Math.Abs(Mathf.DeltaAngle(0f, end.z)) < 1e-3f,
                          "x and z as at the start: " + end);

            // Without a point to face the tween is refused once.
            target = Target(Vector3.zero);
            GameObject refused = target;
            var entries = TestLog.During(() => {
                TweenComponent.FaceTo(refused, TweenComponent.MakeArgs("duration", 1f));
                TweenHost.Step(2, 0.1f);
            });
            Assert.AreEqual(1, entries.Count, "one error");
            Assert.AreEqual(0, refused.GetComponents<TweenComponent>().Length);
            Assert.AreEqual(0, TweenComponent.registry.Count);
        }

        [Test]
        public void ABlipAddsASilentSourceAndLastsTheClipAtItsPitch()
        {
            foreach (float tone in new[] { 1f, 2f })
            {
                GameObject target = Target(Vector3.zero);
                AudioClip clip = TweenHost.NewClip(2f);
                TweenComponent.PlayBlip(target, TweenComponent.MakeArgs("soundclip", clip, "tone", tone));
                Assert.IsFalse(TweenComponent.registry[0].Contains("variant"), "a blip has no variant");
                TweenHost.Step(1, 0.1f);
                TweenComponent tween = TweenOn(target);
                AudioSource source = target.GetComponent<AudioSource>();
                Assert.IsNotNull(source, "a source was added");
                Assert.IsFalse(TweenHost.PlaysOnAwake(source));
                Assert.AreSame(source, tween.soundSource);
                Assert.AreEqual(2f / tone, tween.duration, "tone " + tone);
                Assert.AreEqual(string.Format("PlayOneShot {0} 1\n", clip.GetInstanceID()), TweenHost.TakeCalls());
            }
        }

        [Test]
        public void ASoundTweenWithoutSourceIsRefused()
        {
            GameObject target = Target(Vector3.zero);
            var entries = TestLog.During(() => {
                TweenComponent.SoundTo(target, 0.5f, 1f, 1f);
                TweenHost.Step(2, 0.1f);
            });
            Assert.AreEqual(1, entries.Count, "one error");
            Assert.AreEqual(0, target.GetComponents<TweenComponent>().Length);
            Assert.AreEqual(0, TweenComponent.registry.Count);

            // With a source: from its volume and pitch to the given ones.
            target = Target(Vector3.zero);
            AudioSource source = target.AddComponent<AudioSource>();
            source.volume = 1f;
            source.pitch = 1f;
            TweenComponent.SoundTo(target, 0.5f, 2f, 0.5f);
            TweenHost.Step(1, 0.1f);
            TweenComponent tween = TweenOn(target);
            Assert.AreEqual(new Vector2(1f, 1f), tween.pairs[0]);
            Assert.AreEqual(new Vector2(0.5f, 2f), tween.pairs[1]);
            RunOut(target, 0.1f);
            Assert.AreEqual(0.5f, source.volume);
            Assert.AreEqual(2f, source.pitch);
        }

        [Test]
        public void ARendererTintReadsEachMaterialInItsSlot()
        {
            foreach (string slot in new[] { null, "_TintColor" })
            {
                GameObject target = Target(Vector3.zero);
                target.AddComponent<SpriteRenderer>();
                TweenHost.materials = TweenHost.MakeMaterials(11, 12, 13);
                var colors = new[] { new Color(1f, 0f, 0f, 1f), new Color(0f, 1f, 0f, 0.5f), new Color(0f, 0f, 1f, 0f) };
                for (int i = 0; i < 3; ++i)
                {
                    TweenHost.materials[i].SetColor("_Color", colors[i]);
                    TweenHost.materials[i].SetColor("_TintColor", colors[2 - i]);
                }
                Hashtable args = TweenComponent.MakeArgs("alphalevel", 0.25f, "cascade", false);
                if (slot != null)
                    args["colorslot"] = slot;
                TweenComponent.TintTo(target, args);
                TweenHost.Step(1, 0.1f);
                Color[,] tints = TweenOn(target).tints;
                Assert.AreEqual(3, tints.GetLength(0), "three rows");
                for (int i = 0; i < 3; ++i)
                {
                    Color current = slot == null ? colors[i] : colors[2 - i];
                    Assert.AreEqual(current, tints[i, 0], "start " + i);
                    Assert.AreEqual(new Color(current.r, current.g, current.b, 0.25f), tints[i, 1], "end " + i);
                }
            }
        }

        [Test]
        public void ATravelThatWaitedStartsFromWhereTheObjectIsThen()
        {
            GameObject target = Target(Vector3.zero);
            TweenComponent.TravelTo(target, TweenComponent.MakeArgs("place", new Vector3(10f, 0f, 0f), "wait", 1f,
                                                                    "curve", "linear"));
            TweenHost.Step(5, 0.1f);
            target.transform.position = new Vector3(5f, 0f, 0f);
            TweenComponent tween = TweenOn(target);
            Assert.IsFalse(tween.isRunning, "still waiting");
            TweenHost.Step(7, 0.1f);
            Assert.IsTrue(tween.isRunning, "the pass began");
            Assert.AreEqual(new Vector3(5f, 0f, 0f), tween.vectors[0]);
        }

        [Test]
        public void AValueOfTheWrongTypeBindsNothing()
        {
            GameObject target = Target(Vector3.zero);
            var entries = TestLog.During(() => {
                TweenComponent.TravelTo(target, TweenComponent.MakeArgs("place", Vector3.one, "rate", "fast"));
                TweenHost.Step(1, 0.1f);
            });
            Assert.IsTrue(entries.Count >= 1 && entries[0].message.Contains("InvalidCastException"),
                          entries.Count > 0 ? entries[0].message : "nothing logged");
            TweenComponent tween = TweenOn(target);
            Assert.IsNull(tween.applyFunction);
            Assert.IsFalse(tween.isRunning);
        }
    }
}
