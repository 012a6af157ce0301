using System;
using System.Collections.Generic;
using static TavixEngine.Tests.MathChecks;

namespace TavixEngine.Tests
{
    // Mathf's documented cases.
    public class MathfTests
    {
        [Test]
        public void RoundingSignsAnglesApproximationAndSmoothing()
        {
            float two5 = 2.5f, three5 = 3.5f, half = 0.5f, one5 = 1.5f;
            Assert.IsTrue(Mathf.Round(two5) == 2f, "Round(2.5) = 2");
            Assert.IsTrue(Mathf.Round(three5) == 4f, "Round(3.5) = 4");
            Assert.IsTrue(Mathf.Round(-two5) == -2f, "Round(-2.5) = -2");
            Assert.IsTrue(Mathf.Round(-three5) == -4f, "Round(-3.5) = -4");
            Assert.IsTrue(Mathf.RoundToInt(half) == 0, "RoundToInt(0.5) = 0");
            Assert.IsTrue(Mathf.RoundToInt(one5) == 2, "RoundToInt(1.5) = 2");
            Assert.IsTrue(Mathf.RoundToInt(-half) == 0 && Mathf.RoundToInt(-one5) == -2, "RoundToInt(-0.5), (-1.5)");
            Assert.IsTrue(Mathf.Sign(NaN) == -1f, "Sign(NaN) = -1");
            Assert.IsTrue(Mathf.Sign(Zero) == 1f && Mathf.Sign(-Zero) == 1f, "Sign(0) = Sign(-0) = 1");
            Assert.IsTrue(float.IsNaN(Mathf.Clamp01(NaN)), "Clamp01(NaN) is NaN");
            Assert.IsTrue(Mathf.InverseLerp(3f, 3f, 7f) == 0f, "InverseLerp(3, 3, x) = 0");
            Assert.IsTrue(Mathf.DeltaAngle(10f, 350f) == -20f, "DeltaAngle(10, 350) = -20");
            Assert.IsTrue(Mathf.LerpAngle(350f, 10f, half) == 360f, "LerpAngle(350, 10, 0.5) = 360");
            float one = 1f, tiny = 1e-37f, step = 1e-7f;
            Assert.IsTrue(Mathf.Approximately(one, one + step), "Approximately(1, 1 + 1e-7)");
            Assert.IsTrue(!Mathf.Approximately(Zero, tiny), "!Approximately(0, 1e-37)");
            Assert.IsTrue(Mathf.Epsilon == 1.17549435e-38f, "Epsilon is the smallest normal float");
            Assert.IsTrue(Mathf.Min(new float[0]) == 0f, "Min of no values is 0");
            Assert.IsTrue(Mathf.Min(3f, NaN, 1f, 2f) == 1f, "Min of values skips what is not smaller");
            Assert.IsTrue(Mathf.Log(8f, 2f) == 3f, "Log(8, 2) = 3");
            Assert.IsTrue(Mathf.CeilToInt(-half) == 0 && Mathf.FloorToInt(-half) == -1, "Ceil/FloorToInt(-0.5)");

            // SmoothDamp: a zero smooth time acts as 0.0001, a zero step keeps
            // the velocity, and reaching the target from it gives NaN velocity.
            float velocity = 0f;
            float output = Mathf.SmoothDamp(Zero, 10f, ref velocity, Zero, float.PositiveInfinity, 0.02f);
            float velocity2 = 0f;
            float output2 = Mathf.SmoothDamp(Zero, 10f, ref velocity2, 0.0001f, float.PositiveInfinity, 0.02f);
            Assert.IsTrue(Same(output, output2) && Same(velocity, velocity2), "smooth time 0 acts as 0.0001");
            velocity = 3f;
            output = Mathf.SmoothDamp(5f, 10f, ref velocity, one, float.PositiveInfinity, Zero);
            Assert.IsTrue(output == 5f && velocity == 3f, "delta time 0 keeps current and velocity: " + output + " " + velocity);
            velocity = 3f;
            Mathf.SmoothDamp(5f, 5f, ref velocity, one, float.PositiveInfinity, Zero);
            Assert.IsTrue(float.IsNaN(velocity), "current == target with delta time 0 gives a NaN velocity");
            velocity = 0f;
            output = Mathf.SmoothDamp(Zero, 100f, ref velocity, one, 1f, one);
            Assert.IsTrue(output > 0f && output <= 1f, "max speed 1 over 1 s moves at most 1: " + output);
        }
    }
}
