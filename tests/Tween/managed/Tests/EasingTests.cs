using System;

namespace TavixEngine.Tests
{
    public class EasingTests
    {
        delegate float Curve(float s, float e, float t);

        struct Case
        {
            public string name;
            public Curve curve;
            public float s, e, t, expected;

            public Case(string name, Curve curve, float s, float e, float t, float expected)
            {
                this.name = name;
                this.curve = curve;
                this.s = s;
                this.e = e;
                this.t = t;
                this.expected = expected;
            }
        }

        static void Check(Case[] cases, float tolerance)
        {
            foreach (var c in cases)
                Near.Equal(c.expected, c.curve(c.s, c.e, c.t), tolerance,
                           string.Format("{0}({1}, {2}, {3})", c.name, c.s, c.e, c.t));
        }

        [Test]
        public void CurvesAtTheirTellingPoints()
        {
            Check(new[]
            {
                // Only the linear curve clamps t.
                new Case("Linear", TweenComponent.CurveLinear, 0f, 10f, 1.2f, 10f),
                new Case("Linear", TweenComponent.CurveLinear, 0f, 10f, -0.5f, 0f),
                new Case("QuadraticIn", TweenComponent.CurveQuadraticIn, 0f, 10f, 1.2f, 14.4f),
                // Angles go the shorter way round and may leave [0, 360).
                new Case("Angle", TweenComponent.CurveAngle, 350f, 10f, 0.5f, 360f),
                new Case("Angle", TweenComponent.CurveAngle, 10f, 350f, 0.5f, 0f),
                new Case("Angle", TweenComponent.CurveAngle, 0f, 270f, 0.5f, -45f),
                new Case("Angle", TweenComponent.CurveAngle, 10f, 100f, 0.5f, 55f),
                new Case("QuadraticInOut", TweenComponent.CurveQuadraticInOut, 0f, 10f, 0.25f, 1.25f),
                new Case("QuadraticInOut", TweenComponent.CurveQuadraticInOut, 0f, 10f, 0.75f, 8.75f),
                new Case("CubicOut", TweenComponent.CurveCubicOut, 0f, 10f, 0.5f, 8.75f),
                new Case("CubicInOut", TweenComponent.CurveCubicInOut, 0f, 10f, 0.75f, 9.375f),
                new Case("QuarticInOut", TweenComponent.CurveQuarticInOut, 0f, 16f, 0.75f, 15.5f),
                new Case("QuinticOut", TweenComponent.CurveQuinticOut, 0f, 32f, 0.5f, 31f),
                new Case("SineIn", TweenComponent.CurveSineIn, 0f, 10f, 1f, 10f),
                new Case("SineInOut", TweenComponent.CurveSineInOut, 0f, 10f, 0.5f, 5f),
                // The exponential curves stop short of their ends.
                new Case("ExponentialIn", TweenComponent.CurveExponentialIn, 0f, 1f, 0f, 1f / 1024f),
                new Case("ExponentialOut", TweenComponent.CurveExponentialOut, 0f, 1f, 1f, 1f - 1f / 1024f),
                new Case("ExponentialInOut", TweenComponent.CurveExponentialInOut, 0f, 1f, 0.5f, 0.5f),
                new Case("CircularOut", TweenComponent.CurveCircularOut, 0f, 1f, 0f, 0f),
                new Case("CircularInOut", TweenComponent.CurveCircularInOut, 0f, 2f, 0.5f, 1f),
                new Case("BackIn", TweenComponent.CurveBackIn, 0f, 1f, 1f, 1f),
                new Case("BackOut", TweenComponent.CurveBackOut, 0f, 1f, 0.5f, 1.0876975f),
                new Case("BackInOut", TweenComponent.CurveBackInOut, 0f, 1f, 0.5f, 0.5f),
                new Case("BounceOut", TweenComponent.CurveBounceOut, 0f, 1f, 0.5f, 0.765625f),
                new Case("BounceOut", TweenComponent.CurveBounceOut, 0f, 1f, 1f, 1f),
                new Case("BounceIn", TweenComponent.CurveBounceIn, 0f, 1f, 0.5f, 0.234375f),
                new Case("BounceInOut", TweenComponent.CurveBounceInOut, 0f, 1f, 0.25f, 0.1171875f),
                new Case("BounceInOut", TweenComponent.CurveBounceInOut, 0f, 1f, 0.75f, 0.8828125f),
                new Case("ElasticOut", TweenComponent.CurveElasticOut, 0f, 1f, 0.5f, 1.015625f),
                new Case("ElasticInOut", TweenComponent.CurveElasticInOut, 0f, 1f, 0.25f, -0.0078125f),
                new Case("Spring", TweenComponent.CurveSpring, 2f, 4f, 1f, 4f),
                new Case("Spring", TweenComponent.CurveSpring, 2f, 4f, 1.5f, 4f),
            }, 1e-6f);
            Near.Equal(0.4330127f, TweenComponent.CurvePunch(1f, 0.1f), 1e-6f, "Punch(1, 0.1)");
        }

        [Test]
        public void ElasticAndPunchMeetTheirEndsExactly()
        {
            Curve[] elastic = { TweenComponent.CurveElasticIn, TweenComponent.CurveElasticOut,
                                TweenComponent.CurveElasticInOut };
            foreach (Curve curve in elastic)
            {
                Assert.AreEqual(3.25f, curve(3.25f, -7.5f, 0f), curve.Method.Name + " at 0");
                Assert.AreEqual(-7.5f, curve(3.25f, -7.5f, 1f), curve.Method.Name + " at 1");
            }
            Assert.AreEqual(0f, TweenComponent.CurvePunch(5f, 0f));
            Assert.AreEqual(0f, TweenComponent.CurvePunch(5f, 1f));
        }

        [Test]
        public void EveryBoundCurveStartsAndEndsOnItsValues()
        {
            // A sign slip or a wrong constant in any branch shows at the ends
            // of the pass and at its middle, where the in-out forms join.
            for (int member = 0; member < 32; member++)
            {
                var kind = (EaseKind)member;
                TweenComponent.EaseFunction curve = TweenComponent.EaseCurveOf(kind);
                Assert.IsNotNull(curve, kind.ToString());
                // The exponential curves stop 1/1024 short of their ends.
                float tolerance = kind.ToString().StartsWith("Exponential") ? 0.002f : 1e-5f;
                Near.Equal(-2f, curve(-2f, 6f, 0f), tolerance * 8f, kind + " at 0");
                Near.Equal(6f, curve(-2f, 6f, 1f), tolerance * 8f, kind + " at 1");
                if (kind.ToString().EndsWith("InOut"))
                    Near.Equal(2f, curve(-2f, 6f, 0.5f), 1e-5f, kind + " at 0.5");
            }
        }

        [Test]
        public void BounceThresholdsChooseTheirBranches()
        {
            // Each parabola touches 1 where the next begins: a wrong
            // threshold or offset breaks the curve there.
            float[] thresholds = { 0.36363637f, 0.72727275f, 0.90909094f };
            foreach (float threshold in thresholds)
            {
                float below = TweenComponent.CurveBounceOut(0f, 1f, threshold - 1e-6f);
                float at = TweenComponent.CurveBounceOut(0f, 1f, threshold);
                Near.Equal(1f, below, 1e-4f, "below " + threshold);
                Near.Equal(1f, at, 1e-4f, "at " + threshold);
            }
        }

        [Test]
        public void TheTableBindsEachMemberToItsCurve()
        {
            for (int member = 0; member < 32; member++)
            {
                var kind = (EaseKind)member;
                TweenComponent.EaseFunction bound = TweenComponent.EaseCurveOf(kind);
                Assert.AreEqual("Curve" + kind, bound.Method.Name, "member " + member);
                Assert.AreSame(bound, TweenComponent.EaseCurveOf(kind), "made once");
            }
            Assert.AreEqual("ExponentialOut", ((EaseKind)16).ToString());
            Assert.AreEqual("ExponentialInOut", ((EaseKind)17).ToString());
            Assert.AreEqual("Linear", ((EaseKind)21).ToString());
            Assert.AreEqual("Spring", ((EaseKind)22).ToString());
            Assert.AreEqual("BounceIn", ((EaseKind)23).ToString());
            Assert.AreEqual("ElasticInOut", ((EaseKind)31).ToString());
            Assert.IsNull(TweenComponent.EaseCurveOf(EaseKind.Punch));
            Assert.IsNull(TweenComponent.EaseCurveOf((EaseKind)33));
            Assert.IsNull(TweenComponent.EaseCurveOf((EaseKind)(-1)));
        }
    }
}
