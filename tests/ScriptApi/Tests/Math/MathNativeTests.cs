using System;
using System.Collections.Generic;
using static TavixEngine.Tests.MathChecks;

namespace TavixEngine.Tests
{
    // The quaternion natives and the generator through the managed API.
    public class MathNativeTests
    {
        [Test]
        public void RotationsAndRandomRanges()
        {
            Assert.IsTrue(Quaternion.AngleAxis(90f, new Vector3(0f, 0.000001f, 0f)).Equals(Quaternion.identity),
                          "AngleAxis with an axis of length 1e-6 is the identity");
            Quaternion turn = Quaternion.AngleAxis(90f, new Vector3(0f, 2f, 0f));
            Vector3 turned = turn * Vector3.forward;
            Assert.IsTrue(turned == Vector3.right, "AngleAxis(90, up) turns forward to right: " + turned);
            Assert.IsTrue(Quaternion.LookRotation(Vector3.zero).Equals(Quaternion.identity), "LookRotation of zero");
            Vector3 looked = Quaternion.LookRotation(new Vector3(0f, 0f, -3f)) * Vector3.forward;
            Assert.IsTrue(looked == Vector3.back, "LookRotation(back) looks back: " + looked);
            Vector3 upward = Quaternion.LookRotation(Vector3.up) * Vector3.forward;
            Assert.IsTrue(upward == Vector3.up, "LookRotation(up) (parallel to up) looks up: " + upward);

            Quaternion inverse = Quaternion.Inverse(new Quaternion(0f, 1f, -2f, 3f));
            Assert.IsTrue(Same(inverse.x, -Zero) && inverse.y == -1f && inverse.z == 2f && inverse.w == 3f,
                          "Inverse flips the signs (0 becomes -0): " + inverse);
            Vector3 euler = Quaternion.Euler(0f, 90f, 0f).eulerAngles;
            Assert.IsTrue(Mathf.Abs(euler.x) < 0.001f && Mathf.Abs(euler.y - 90f) < 0.001f && Mathf.Abs(euler.z) < 0.001f,
                          "Euler(0, 90, 0).eulerAngles: " + euler);
            Vector3 round = Quaternion.Euler(new Vector3(30f, 60f, 10f)).eulerAngles;
            Assert.IsTrue((round - new Vector3(30f, 60f, 10f)).magnitude < 0.01f, "Euler round trip: " + round);
            Quaternion a = Quaternion.identity, b = Quaternion.AngleAxis(90f, Vector3.up);
            Assert.IsTrue(Quaternion.Slerp(a, b, 2f).Equals(Quaternion.Slerp(a, b, 1f)) &&
                          Quaternion.Slerp(a, b, -1f).Equals(Quaternion.Slerp(a, b, 0f)),
                          "Slerp clamps t");
            Vector3 halfway = Quaternion.Slerp(a, b, 0.5f).eulerAngles;
            Assert.IsTrue(Mathf.Abs(halfway.y - 45f) < 0.001f, "Slerp halfway is 45 degrees: " + halfway);

            for (int i = 0; i < 100; ++i)
            {
                int v = TavixEngine.Random.Range(3, 1);
                int w = TavixEngine.Random.Range(0, 1);
                float x = TavixEngine.Random.Range(-2f, 5f);
                if (v != 2 && v != 3)
                    Assert.Fail("Range(3, 1) gave " + v);
                if (w != 0)
                    Assert.Fail("Range(0, 1) gave " + w);
                if (!(x >= -2f && x <= 5f))
                    Assert.Fail("Range(-2, 5) gave " + x);
            }
        }
    }
}
