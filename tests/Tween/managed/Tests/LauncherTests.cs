using System;
using System.Collections;

namespace TavixEngine.Tests
{
    // What the launchers do at once and what they write into the table.
    public class LauncherTests
    {
        static GameObject Target(string name)
        {
            TweenHost.Reset();
            return new GameObject(name);
        }

        static Hashtable NewestTable()
        {
            Assert.IsTrue(TweenComponent.registry.Count > 0, "a tween was launched");
            return TweenComponent.registry[0];
        }

        [Test]
        public void TintFromSetsTheStartColourAtOnceAndRunsBackToTheOldOne()
        {
            GameObject target = Target("overlay");
            GUITexture texture = target.AddComponent<GUITexture>();
            texture.color = new Color(1f, 1f, 1f, 1f);
            TweenComponent.OpacityFrom(target, 0f, 1f);
            Assert.AreEqual(new Color(1f, 1f, 1f, 0f), texture.color, "transparent at once");
            Hashtable table = NewestTable();
            Assert.AreEqual(new Color(1f, 1f, 1f, 1f), table["tint"]);
            Assert.IsFalse(table.Contains("opacity"));
            Assert.AreEqual(EaseKind.Linear, table["curve"], "curve 21 when absent");
            Assert.AreEqual("tint", table["kind"]);
            Assert.AreEqual("goal", table["variant"]);
        }

        [Test]
        public void TintsCascadeIntoChildrenUnlessTold()
        {
            foreach (object cascade in new object[] { null, false })
            {
                GameObject target = Target("parent");
                for (int i = 0; i < 2; ++i)
                    new GameObject("child" + i).transform.parent = target.transform;
                Hashtable args = TweenComponent.MakeArgs("tint", Color.red, "duration", 1f);
                if (cascade != null)
                    args["cascade"] = cascade;
                TweenComponent.TintTo(target, args);
                string note = "cascade " + (cascade ?? "absent");
                Assert.AreEqual(cascade == null ? 3 : 1, TweenComponent.registry.Count, note);
                Assert.AreEqual(1, target.GetComponents<TweenComponent>().Length, note);
                foreach (Transform child in target.transform)
                {
                    TweenComponent[] tweens = child.GetComponents<TweenComponent>();
                    Assert.AreEqual(cascade == null ? 1 : 0, tweens.Length, note + " " + child.name);
                    if (tweens.Length > 0)
                        Assert.AreEqual(true, tweens[0].args["fromparent"], child.name);
                }
                Assert.IsFalse(target.GetComponent<TweenComponent>().args.Contains("fromparent"));
            }
        }

        [Test]
        public void TravelFromPutsTheObjectOnThePathsStart()
        {
            var cases = new[] {
                new { last = new Vector3(3f, 3f, 0f), count = 3 },
                new { last = new Vector3(7f, 0f, 0f), count = 4 },
            };
            foreach (var c in cases)
            {
                GameObject target = Target("traveller");
                target.transform.position = new Vector3(3f, 3f, 0f);
                var path = new[] { new Vector3(1f, 0f, 0f), new Vector3(2f, 0f, 0f), c.last };
                TweenComponent.TravelFrom(target, TweenComponent.MakeArgs("waypoints", path));
                Assert.AreEqual(new Vector3(1f, 0f, 0f), target.transform.position, "jumped to point 0");
                var points = (Vector3[])NewestTable()["waypoints"];
                Assert.AreEqual(c.count, points.Length, "ending at " + c.last);
                Assert.AreEqual(new Vector3(3f, 3f, 0f), points[points.Length - 1], "ends where it was");
                Assert.IsFalse(ReferenceEquals(path, points), "the caller's array is not kept");
            }

            // Without a path: at the start now, back to where it was.
            GameObject plain = Target("traveller");
            plain.transform.position = new Vector3(3f, 3f, 0f);
            TweenComponent.TravelFrom(plain, TweenComponent.MakeArgs("axisx", -1f));
            Assert.AreEqual(new Vector3(-1f, 3f, 0f), plain.transform.position);
            Assert.AreEqual(new Vector3(3f, 3f, 0f), NewestTable()["place"]);
        }

        [Test]
        public void TransformTargetsAreCopiedAtLaunch()
        {
            GameObject target = Target("sized");
            var goal = new GameObject("goal").transform;
            goal.position = new Vector3(1f, 2f, 3f);
            goal.eulerAngles = new Vector3(0f, 90f, 0f);
            goal.localScale = new Vector3(2f, 2f, 2f);
            TweenComponent.SizeTo(target, TweenComponent.MakeArgs("size", goal, "duration", 0.2f));
            Hashtable table = NewestTable();
            Assert.AreEqual(new Vector3(1f, 2f, 3f), table["place"]);
            Near.Equal(new Vector3(0f, 90f, 0f), (Vector3)table["angles"], 1e-4f, "angles");
            Assert.AreEqual(new Vector3(2f, 2f, 2f), table["size"], "a vector, not the Transform");
            goal.localScale = new Vector3(5f, 5f, 5f);
            for (int i = 0; i < 10 && target.GetComponent<TweenComponent>() != null; ++i)
                TweenHost.Step(1, 0.1f);
            Assert.AreEqual(new Vector3(2f, 2f, 2f), target.transform.localScale);

            // A face tween keeps the Transform it faces.
            GameObject facing = Target("facing");
            var point = new GameObject("point").transform;
            TweenComponent.FaceTo(facing, TweenComponent.MakeArgs("faceat", point));
            Assert.AreSame(point, NewestTable()["faceat"]);
            Assert.IsFalse(NewestTable().Contains("size"));
        }

        [Test]
        public void JoltsForceTheirCurveAndNumericsChooseTheirVariant()
        {
            GameObject target = Target("jolted");
            TweenComponent.JoltPlace(target, TweenComponent.MakeArgs("delta", Vector3.one, "curve", 5));
            Assert.AreEqual(EaseKind.Punch, NewestTable()["curve"]);

            var cases = new[] {
                new { origin = (object)3, goal = (object)10, variant = "scalar" },
                new { origin = (object)Vector2.one, goal = (object)Vector2.zero, variant = "pair" },
                new { origin = (object)Vector3.one, goal = (object)Vector3.zero, variant = "triple" },
                new { origin = (object)Color.red, goal = (object)new Color(0f, 0f, 1f, 1f), variant = "tint" },
                new { origin = (object)new Rect(0f, 0f, 1f, 1f), goal = (object)new Rect(), variant = "rectangle" },
            };
            foreach (var c in cases)
            {
                target = Target("counted");
                TweenComponent.NumericTo(target, TweenComponent.MakeArgs("onstep", "Stepped", "origin", c.origin,
                                                                         "goal", c.goal));
                Hashtable table = NewestTable();
                Assert.AreEqual(c.variant, table["variant"], c.variant);
                Assert.AreEqual("numeric", table["kind"], c.variant);
                Assert.AreEqual(EaseKind.Linear, table["curve"], c.variant);
                if (c.variant == "scalar")
                {
                    Assert.AreEqual(3f, table["origin"], "cleaned to a float");
                    Assert.AreEqual(10f, table["goal"], "cleaned to a float");
                }
            }
        }

        [Test]
        public void RefusedLaunchesLogOnceAndAddNothing()
        {
            var cases = new[] {
                new { name = "no onstep", launch = (Action<GameObject>)(g => TweenComponent.NumericTo(g,
                          TweenComponent.MakeArgs("origin", 0f, "goal", 1f))) },
                new { name = "no origin", launch = (Action<GameObject>)(g => TweenComponent.NumericTo(g,
                          TweenComponent.MakeArgs("onstep", "Stepped", "goal", 1f))) },
                new { name = "a string origin", launch = (Action<GameObject>)(g => TweenComponent.NumericTo(g,
                          TweenComponent.MakeArgs("onstep", "Stepped", "origin", "0", "goal", "1"))) },
                new { name = "no source", launch = (Action<GameObject>)(g => TweenComponent.SoundFrom(g, 0f, 1f, 1f)) },
                new { name = "no table", launch = (Action<GameObject>)(g => TweenComponent.TravelTo(g, null)) },
                new { name = "no overlay", launch = (Action<GameObject>)(g => TweenComponent.ScreenFadeTo(1f, 1f)) },
            };
            foreach (var c in cases)
            {
                GameObject target = Target("refused");
                var entries = TestLog.During(() => c.launch(target));
                Assert.AreEqual(1, entries.Count, c.name);
                Assert.AreEqual(0, entries[0].type, c.name + ": an error");
                Assert.AreEqual(0, TweenComponent.registry.Count, c.name);
                Assert.AreEqual(0, target.GetComponents<TweenComponent>().Length, c.name);
            }

            // A value of the wrong type is the cast's error to the caller.
            GameObject tinted = Target("tinted");
            Assert.Throws<InvalidCastException>(
                () => TweenComponent.TintFrom(tinted, TweenComponent.MakeArgs("tint", Vector3.one)));
            Assert.Throws<NullReferenceException>(
                () => TweenComponent.FaceFrom(tinted, TweenComponent.MakeArgs("duration", 1f)));
            Assert.AreEqual(0, TweenComponent.registry.Count);
        }

        [Test]
        public void FromTweensCaptureTheCurrentValuesAsTheirEnds()
        {
            GameObject target = Target("from");
            target.transform.localScale = new Vector3(1f, 2f, 3f);
            TweenComponent.SizeFrom(target, TweenComponent.MakeArgs("axisx", 0f, "axisy", 0f, "axisz", 0f,
                                                                    "duration", 0.2f));
            Assert.AreEqual(Vector3.zero, target.transform.localScale, "scale 0 at once");
            Assert.AreEqual(new Vector3(1f, 2f, 3f), NewestTable()["size"]);
            for (int i = 0; i < 10 && target.GetComponent<TweenComponent>() != null; ++i)
                TweenHost.Step(1, 0.05f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), target.transform.localScale, "grown back");

            target = Target("turned");
            target.transform.eulerAngles = new Vector3(0f, 45f, 0f);
            TweenComponent.TurnFrom(target, new Vector3(0f, 90f, 0f), 1f);
            Near.Equal(90f, target.transform.eulerAngles.y, 1e-4f, "turned at once");
            Near.Equal(new Vector3(0f, 45f, 0f), (Vector3)NewestTable()["angles"], 1e-4f, "back to 45");

            target = Target("faced");
            TweenComponent.FaceFrom(target, new Vector3(10f, 0f, 0f), 1f);
            Near.Equal(90f, target.transform.eulerAngles.y, 1e-3f, "facing the point at once");
            Assert.AreEqual(Vector3.zero, NewestTable()["angles"]);
            Assert.AreEqual("turn", NewestTable()["kind"]);

            target = Target("sounded");
            AudioSource source = target.AddComponent<AudioSource>();
            source.volume = 0.8f;
            source.pitch = 1f;
            TweenComponent.SoundFrom(target, 0.2f, 1.5f, 1f);
            Assert.AreEqual(0.2f, source.volume);
            Assert.AreEqual(1.5f, source.pitch);
            Assert.AreEqual(0.8f, NewestTable()["loudness"]);
            Assert.AreEqual(1f, NewestTable()["tone"]);
        }

        [Test]
        public void PrepareLeavesAZeroLengthTweenThatMovesNothing()
        {
            GameObject target = Target("prepared");
            target.transform.position = new Vector3(1f, 2f, 3f);
            TweenComponent.Prepare(target);
            Assert.AreEqual("factor", NewestTable()["variant"]);
            Assert.IsNotNull(target.GetComponent<TweenComponent>());
            TweenHost.Step(3, 0.1f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), target.transform.position);
            Assert.IsNull(target.GetComponent<TweenComponent>());
        }
    }
}
