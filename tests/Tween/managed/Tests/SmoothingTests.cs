using System;
using System.Collections;

namespace TavixEngine.Tests
{
    // The per-frame smoothing operations and the speed forms, called the way
    // scripts call them: between frames, over the last frame's delta time.
    public class SmoothingTests
    {
        // A fresh object after a frame of the given length.
        static GameObject Target(string name, float frameSeconds)
        {
            TweenHost.Reset();
            TweenHost.Step(1, frameSeconds);
            Assert.AreEqual(frameSeconds, Time.deltaTime, "the frame's delta");
            return new GameObject(name);
        }

        static float DampAngle(float from, float to, float smoothTime)
        {
            float velocity = 0f;
            return Mathf.SmoothDampAngle(from, to, ref velocity, smoothTime, float.PositiveInfinity, 0.02f);
        }

        [Test]
        public void SmoothingTimesFollowTheDurations()
        {
            GameObject target = Target("sized", 0.02f);
            target.transform.localScale = Vector3.one;
            TweenComponent.SizeUpdate(target, new Vector3(2f, 2f, 2f), 2f);
            Near.Equal(new Vector3(1.0615616f, 1.0615616f, 1.0615616f), target.transform.localScale, 1e-6f,
                       "duration 2: 0.1 s");
            target.transform.localScale = new Vector3(0f, 1f, 1f);
            TweenComponent.SizeUpdate(target, TweenComponent.MakeArgs("axisx", 10));
            Near.Equal(new Vector3(1.9192648f, 1f, 1f), target.transform.localScale, 1e-6f, "no duration: 0.05 s");

            var facings = new[] {
                new { pairs = new object[] { "duration", 2f }, time = 0.015f },
                new { pairs = new object[] { "duration", 2f, "faceduration", 1f }, time = 0.05f },
                new { pairs = new object[0], time = 0.05f },
            };
            foreach (var c in facings)
            {
                target.transform.eulerAngles = Vector3.zero;
                Hashtable args = TweenComponent.MakeArgs(c.pairs);
                args["faceat"] = new Vector3(10f, 0f, 0f);
                TweenComponent.FaceUpdate(target, args);
                Near.Equal(DampAngle(0f, 90f, c.time), target.transform.eulerAngles.y, 1e-3f, "facing " + c.time);
            }
        }

        [Test]
        public void OnlyTheAxesGivenMove()
        {
            GameObject target = Target("axis", 0.02f);
            target.transform.localScale = Vector3.one;
            TweenComponent.SizeUpdate(target, TweenComponent.MakeArgs("axisy", 3f, "duration", 1f));
            Vector3 scale = target.transform.localScale;
            Assert.AreEqual(1f, scale.x);
            Assert.AreEqual(1f, scale.z);
            Assert.IsTrue(scale.y > 1f && scale.y < 3f, "y moved part way: " + scale.y);

            target.transform.position = Vector3.zero;
            TweenComponent.TravelUpdate(target, TweenComponent.MakeArgs("AxisZ", 4f));
            Vector3 position = target.transform.position;
            Assert.IsTrue(position.x == 0f && position.y == 0f && position.z > 0f, "keys in any case: " + position);
        }

        [Test]
        public void TintsReachTheChildrenFirstAndOpacityOnlyAlpha()
        {
            foreach (bool cascade in new[] { true, false })
            {
                GameObject parent = Target("parent", 0.02f);
                GUITexture texture = parent.AddComponent<GUITexture>();
                texture.color = Color.white;
                for (int i = 0; i < 2; ++i)
                {
                    var child = new GameObject("child" + i);
                    child.AddComponent<Light>().color = Color.white;
                    child.transform.parent = parent.transform;
                }
                TweenHost.TakeCalls();
                Hashtable args = TweenComponent.MakeArgs("tint", Color.black, "duration", 1f);
                if (!cascade)
                    args["cascade"] = false;
                TweenComponent.TintUpdate(parent, args);
                string[] calls = TweenHost.TakeCalls().Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
                if (cascade)
                {
                    Assert.AreEqual(3, calls.Length, "three in one call");
                    Assert.IsTrue(calls[0].StartsWith("Light.color") && calls[1].StartsWith("Light.color") &&
                                  calls[2].StartsWith("GUITexture.color"), "children first: " + string.Join("|", calls));
                }
                else
                {
                    Assert.AreEqual(1, calls.Length, "the parent only");
                    Assert.IsTrue(calls[0].StartsWith("GUITexture.color"));
                }
                Color c = texture.color;
                Assert.IsTrue(c.r < 1f && c.r > 0f && c.r == c.g && c.g == c.b, "towards black: " + c);
            }

            GameObject faded = Target("faded", 0.02f);
            GUITexture fadedTexture = faded.AddComponent<GUITexture>();
            fadedTexture.color = new Color(1f, 0.5f, 0.25f, 1f);
            TweenComponent.OpacityUpdate(faded, 0f, 1f);
            Color after = fadedTexture.color;
            Assert.AreEqual(1f, after.r);
            Assert.AreEqual(0.5f, after.g);
            Assert.AreEqual(0.25f, after.b);
            Assert.IsTrue(after.a < 1f && after.a > 0f, "alpha moved: " + after.a);
        }

        [Test]
        public void FacingLocksItsAxisAndNeedsAPoint()
        {
            GameObject target = Target("facing", 0.02f);
            target.transform.eulerAngles = new Vector3(10f, 0f, 20f);
            Vector3 before = target.transform.eulerAngles;
            TweenComponent.FaceUpdate(target, TweenComponent.MakeArgs("faceat", new Vector3(10f, 10f, 0f),
                                                                       "lockaxis", "axisy"));
            Vector3 after = target.transform.eulerAngles;
            Near.Equal(before.x, after.x, 1e-3f, "x");
            Near.Equal(before.z, after.z, 1e-3f, "z");
            Assert.IsTrue(Math.Abs(Mathf.DeltaAngle(before.y, after.y)) > 1f, "y turned: " + after);

            target.transform.eulerAngles = new Vector3(0f, 30f, 0f);
            Quaternion held = target.transform.rotation;
            var entries = TestLog.During(() => TweenComponent.FaceUpdate(target, TweenComponent.MakeArgs("duration", 1f)));
            Assert.AreEqual(1, entries.Count, "one error");
            Assert.AreEqual(held, target.transform.rotation, "unchanged");

            entries = TestLog.During(() => TweenComponent.SoundUpdate(target, 0f, 1f, 1f));
            Assert.AreEqual(1, entries.Count, "no source: one error");
        }

        [Test]
        public void TravelsAlignTheirFacingAndHandABodyTheMove()
        {
            GameObject target = Target("aligned", 0.02f);
            Hashtable args = TweenComponent.MakeArgs("place", new Vector3(0f, 0f, 10f), "alignpath", true);
            TweenComponent.TravelUpdate(target, args);
            Vector3 moved = target.transform.position;
            Assert.IsTrue(moved.z > 0f);
            Assert.AreEqual(moved, args["faceat"], "the new position to face");

            GameObject body = Target("body", 0.02f);
            Rigidbody rigidbody = body.AddComponent<Rigidbody>();
            TweenComponent.TravelUpdate(body, new Vector3(10f, 0f, 0f), 1f);
            Assert.AreEqual(Vector3.zero, body.transform.position, "the transform stays");
            Assert.IsTrue(rigidbody.position.x > 0f, "the body is moved: " + rigidbody.position.x);
        }

        [Test]
        public void SpeedFormsStepByTheFrame()
        {
            Target("speed", 0.1f);
            Assert.AreEqual(2f, TweenComponent.ScalarUpdate(0f, 10f, 2f));
            Assert.AreEqual(new Vector2(2f, -2f), TweenComponent.PairUpdate(Vector2.zero, new Vector2(10f, -10f), 2f));
            Assert.AreEqual(new Vector3(2f, 2f, 2f), TweenComponent.TripleUpdate(Vector3.zero, Vector3.one * 10f, 2f));
            Assert.AreEqual(new Rect(2f, 2f, 2f, 2f), TweenComponent.RectUpdate(new Rect(), new Rect(10f, 10f, 10f, 10f),
                                                                                 2f));
            // A paused game's frames have no delta: nothing moves.
            Time.timeScale = 0f;
            TweenHost.Step(1, 0.1f);
            Assert.AreEqual(0f, Time.deltaTime);
            Assert.AreEqual(5f, TweenComponent.ScalarUpdate(5f, 10f, 2f));
            Assert.AreEqual(new Rect(1f, 1f, 1f, 1f), TweenComponent.RectUpdate(new Rect(1f, 1f, 1f, 1f),
                                                                                 new Rect(9f, 9f, 9f, 9f), 2f));
        }

        [Test]
        public void ATravelTweenWithAPointToFaceTurnsEveryFrame()
        {
            TweenHost.Reset();
            var target = new GameObject("traveller");
            TweenComponent.TravelTo(target, TweenComponent.MakeArgs("place", new Vector3(0f, 0f, -10f), "faceat",
                                                                    new Vector3(10f, 0f, 0f), "duration", 4f));
            TweenHost.Step(1, 0.1f);
            float first = target.transform.eulerAngles.y;
            Assert.IsTrue(first > 1f, "turning after one frame: " + first);
            TweenHost.Step(20, 0.1f);
            Vector3 toPoint = new Vector3(10f, 0f, 0f) - target.transform.position;
            float expected = Mathf.Atan2(toPoint.x, toPoint.z) * Mathf.Rad2Deg;
            Near.Equal(0f, Mathf.DeltaAngle(expected, target.transform.eulerAngles.y), 1f, "facing the point");
        }
    }
}
