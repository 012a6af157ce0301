using System;
using System.Collections;

namespace TavixEngine.Tests
{
    public class ApplyTests
    {
        // A tween on a fresh object whose apply steps the test calls itself.
        static TweenComponent Tween(params object[] pairs)
        {
            TweenHost.Reset();
            return TweenHost.Launch(new GameObject("target"), t => { }, pairs);
        }

        static void Fill(TweenComponent t, Vector3 start, Vector3 end)
        {
            t.vectors = new Vector3[] { start, end, Vector3.zero, Vector3.zero, Vector3.zero };
        }

        [Test]
        public void TravelSizeAndTurnEndExactlyOnTheirEnds()
        {
            // Back overshoots past its end just before 1; the last apply must not.
            TweenComponent t = Tween("kind", "travel", "curve", EaseKind.BackOut);
            var cases = new[] {
                new { name = "travel", apply = (Action)t.ApplyTravelTargets,
                      read = (Func<Vector3>)(() => t.transform.position) },
                new { name = "size", apply = (Action)t.ApplySizeTargets,
                      read = (Func<Vector3>)(() => t.transform.localScale) },
                new { name = "turn", apply = (Action)t.ApplyTurnTargets,
                      read = (Func<Vector3>)(() => t.transform.eulerAngles) },
            };
            foreach (var c in cases)
            {
                Fill(t, new Vector3(10f, 20f, 30f), new Vector3(0.3f, 45f, 17.7f));
                t.progress = 0.9f;
                c.apply();
                Assert.AreNotEqual(new Vector3(0.3f, 45f, 17.7f), c.read(), c.name + " between");
                t.progress = 1f;
                c.apply();
                Near.Equal(new Vector3(0.3f, 45f, 17.7f), c.read(), c.name == "turn" ? 1e-3f : 0f, c.name);
            }
        }

        [Test]
        public void NumericValuesReachTheStepArgumentWithTheExactEnd()
        {
            TweenComponent t = Tween("kind", "numeric", "curve", EaseKind.ElasticOut);
            t.scalars = new float[] { 0f, 10f, 0f };
            t.pairs = new Vector2[] { Vector2.zero, new Vector2(1f, 2f), Vector2.zero };
            t.rects = new Rect[] { new Rect(0f, 0f, 1f, 1f), new Rect(3f, 4f, 5f, 6f), new Rect() };
            t.tints = new Color[1, 3] { { Color.black, new Color(0.1f, 0.2f, 0.3f, 0.4f), Color.black } };
            Fill(t, Vector3.zero, new Vector3(7f, 8f, 9f));
            t.progress = 0.5f;
            t.ApplyScalarTargets();
            Assert.AreEqual(t.scalars[2], t.args["onsteparg"]);
            var cases = new[] {
                new { apply = (Action)t.ApplyScalarTargets, end = (object)10f },
                new { apply = (Action)t.ApplyPairTargets, end = (object)new Vector2(1f, 2f) },
                new { apply = (Action)t.ApplyTripleTargets, end = (object)new Vector3(7f, 8f, 9f) },
                new { apply = (Action)t.ApplyNumericTintTargets, end = (object)new Color(0.1f, 0.2f, 0.3f, 0.4f) },
                new { apply = (Action)t.ApplyRectTargets, end = (object)new Rect(3f, 4f, 5f, 6f) },
            };
            t.progress = 1f;
            foreach (var c in cases)
            {
                c.apply();
                Assert.AreEqual(c.end, t.args["onsteparg"]);
            }
        }

        [Test]
        public void TravelsByOffsetAddUp()
        {
            TweenComponent a = Tween("kind", "travel", "variant", "offset", "curve", EaseKind.Linear, "coordspace",
                                     Space.World);
            GameObject target = a.gameObject;
            TweenComponent b = TweenHost.Launch(target, t => { }, "kind", "travel", "variant", "offset", "curve",
                                                EaseKind.Linear, "coordspace", Space.World);
            target.transform.position = new Vector3(1f, 1f, 1f);
            Fill(a, Vector3.zero, new Vector3(4f, 0f, 0f));
            Fill(b, Vector3.zero, new Vector3(0f, 2f, 0f));
            foreach (float p in new[] { 0.25f, 0.5f, 1f })
            {
                a.progress = b.progress = p;
                a.ApplyTravelOffsetTargets();
                b.ApplyTravelOffsetTargets();
            }
            Near.Equal(new Vector3(5f, 3f, 1f), target.transform.position, 1e-5f, "both offsets");
        }

        [Test]
        public void JoltsMoveOnlyTheirAxisAndMirrorANegativeAmount()
        {
            TweenComponent up = Tween("kind", "jolt", "coordspace", Space.World);
            TweenComponent down = TweenHost.Launch(new GameObject("mirror"), t => { }, "kind", "jolt", "coordspace",
                                                   Space.World);
            Fill(up, Vector3.zero, new Vector3(2f, 0f, 0f));
            Fill(down, Vector3.zero, new Vector3(-2f, 0f, 0f));
            bool moved = false;
            for (float p = 0f; p <= 1f; p += 0.125f)
            {
                up.progress = down.progress = p;
                up.ApplyJoltPlaceTargets();
                down.ApplyJoltPlaceTargets();
                Vector3 a = up.transform.position, b = down.transform.position;
                Assert.AreEqual(0f, a.y, "y at " + p);
                Assert.AreEqual(0f, a.z, "z at " + p);
                Near.Equal(-a.x, b.x, 1e-6f, "mirrored at " + p);
                Near.Equal(TweenComponent.CurvePunch(2f, p), a.x, 1e-5f, "punch at " + p);
                moved |= a.x != 0f;
            }
            Assert.IsTrue(moved);
        }

        [Test]
        public void ATrembleShrinksToRestOnItsStart()
        {
            TweenComponent t = Tween("kind", "tremble");
            var start = new Vector3(3f, 4f, 5f);
            Fill(t, start, new Vector3(1f, 2f, 0f));
            t.progress = 0f;
            bool shook = false;
            for (int i = 0; i < 20; ++i)
            {
                t.ApplyTremblePlaceTargets();
                Vector3 offset = t.transform.position - start;
                Assert.IsTrue(Math.Abs(offset.x) <= 1f && Math.Abs(offset.y) <= 2f && offset.z == 0f, "" + offset);
                shook |= offset != Vector3.zero;
            }
            Assert.IsTrue(shook);
            t.progress = 1f;
            t.ApplyTremblePlaceTargets();
            Assert.AreEqual(start, t.transform.position);
            t.ApplyTrembleSizeTargets();
            Assert.AreEqual(start, t.transform.localScale);
        }

        [Test]
        public void ASoundTweenSetsVolumeAndPitch()
        {
            TweenComponent t = Tween("kind", "sound", "curve", EaseKind.Linear);
            t.soundSource = t.gameObject.AddComponent<AudioSource>();
            t.pairs = new Vector2[] { new Vector2(1f, 1f), new Vector2(0f, 2f), Vector2.zero };
            t.progress = 0.5f;
            t.ApplySoundTargets();
            Assert.AreEqual(0.5f, t.soundSource.volume, "volume between");
            Assert.AreEqual(1.5f, t.soundSource.pitch, "pitch between");
            t.progress = 1f;
            t.ApplySoundTargets();
            Assert.AreEqual(0f, t.soundSource.volume, "volume at the end");
            Assert.AreEqual(2f, t.soundSource.pitch, "pitch at the end");
        }

        [Test]
        public void ALightTintSetsTheLightsColour()
        {
            TweenComponent t = Tween("kind", "tint", "curve", EaseKind.Linear);
            t.gameObject.AddComponent<Light>();
            t.tints = new Color[1, 3] { { Color.black, Color.white, Color.black } };
            TweenHost.TakeCalls();
            t.progress = 0.5f;
            t.ApplyTintTargets();
            Assert.AreEqual("Light.color 0.5 0.5 0.5 1\n", TweenHost.TakeCalls());
        }

        [Test]
        public void WithARigidbodyATravelMovesTheBodyInFixedUpdate()
        {
            TweenHost.Reset();
            var target = new GameObject("body");
            target.AddComponent<Rigidbody>().useGravity = false;
            TweenComponent t = TweenHost.Launch(target, tween => {
                Fill(tween, Vector3.zero, new Vector3(1f, 0f, 0f));
                tween.applyFunction = tween.ApplyTravelTargets;
            }, "kind", "travel", "curve", EaseKind.Linear);
            Assert.IsTrue(t.usePhysics);
            TweenHost.Step(2, 0.1f);
            float x = target.transform.position.x;
            Assert.IsTrue(x > 0f && x < 1f, "the body's fixed steps move the transform on the way: " + x);
            TweenHost.Step(5, 0.25f);
            Near.Equal(new Vector3(1f, 0f, 0f), target.transform.position, 1e-4f, "the end of the travel");
            Near.Equal(new Vector3(1f, 0f, 0f), target.GetComponent<Rigidbody>().position, 1e-4f, "the body");
        }
            [Test]
        public void ARendererTintColoursEveryMaterialInItsSlot()
        {
            TweenComponent t = Tween("kind", "tint", "curve", EaseKind.Linear, "colorslot", "_tintcolor");
            t.gameObject.AddComponent<SpriteRenderer>();
            TweenHost.materials = TweenHost.MakeMaterials(7, 8);
            t.tints = new Color[2, 3] { { Color.black, Color.white, Color.black },
                                        { Color.white, new Color(0f, 0f, 1f, 0f), Color.black } };
            TweenHost.TakeCalls();
            t.progress = 0.5f;
            t.ApplyTintTargets();
            Assert.AreEqual("Material 7 _TintColor 0.5 0.5 0.5 1\nMaterial 8 _TintColor 0.5 0.5 1 0.5\n",
                            TweenHost.TakeCalls());
            t.progress = 1f;
            t.colorSlot = ColorSlot._Color;
            t.ApplyTintTargets();
            Assert.AreEqual("Material 7 _Color 1 1 1 1\nMaterial 8 _Color 0 0 1 0\n", TweenHost.TakeCalls());
        }
        [Test]
        public void WithARigidbodyATurnRotatesTheBodyAndItsFixedStepTheTransform()
        {
            TweenHost.Reset();
            var target = new GameObject("body");
            target.AddComponent<Rigidbody>().useGravity = false;
            TweenComponent t = TweenHost.Launch(target, tween => { }, "kind", "turn", "curve", EaseKind.Linear);
            Fill(t, Vector3.zero, new Vector3(0f, 90f, 0f));
            t.progress = 1f;
            t.ApplyTurnTargets();
            Assert.AreEqual(Quaternion.identity, target.transform.rotation, "the transform waits for the step");
            TweenHost.Step(1, 0.03f);
            Quaternion q = Quaternion.Euler(0f, 90f, 0f);
            Quaternion r = target.transform.rotation;
            float dot = Mathf.Abs(q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w);
            Near.Equal(1f, dot, 1e-4f, "the body's rotation reached the transform");
        }

        [Test]
        public void APathTravelFollowsTheSplineAndLeadsItsFacing()
        {
            TweenComponent t = Tween("kind", "travel", "curve", EaseKind.Linear, "alignpath", true);
            t.spline = new TweenSpline(TweenComponent.MakePathControlPoints(
                new Vector3[] { Vector3.zero, new Vector3(10f, 0f, 0f), new Vector3(10f, 10f, 0f) }));
            t.progress = 0f;
            t.ApplyPathTargets();
            Assert.AreEqual(Vector3.zero, t.transform.position);
            Near.Equal(t.spline.Interp(0.05f), (Vector3)t.args["faceat"], 1e-6f, "the default lead");
            t.progress = 1f;
            t.ApplyPathTargets();
            Near.Equal(new Vector3(10f, 10f, 0f), t.transform.position, 1e-5f, "the path's end");
            Near.Equal(new Vector3(10f, 10f, 0f), (Vector3)t.args["faceat"], 1e-5f, "the lead stops at the end");
        }
    }
}
