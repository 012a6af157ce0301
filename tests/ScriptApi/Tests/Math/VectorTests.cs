using System;
using System.Collections.Generic;
using static TavixEngine.Tests.MathChecks;

namespace TavixEngine.Tests
{
    // The vector types' documented cases.
    public class VectorTests
    {
        // Not a constant expression: the compiler folds those in double precision.
        static float boundary = 9.99999975e-06f;

        [Test]
        public void NormalisingEqualityHashingIndexingAndText()
        {
            Assert.IsTrue(Same(new Vector3(0.000001f, 0f, 0f).normalized, Vector3.zero), "(1e-6, 0, 0) normalises to zero");
            Assert.IsTrue(Same(new Vector2(boundary, 0f).normalized, Vector2.zero), "magnitude 1e-5 normalises to zero (2D)");
            Assert.IsTrue(Same(new Vector3(0f, boundary, 0f).normalized, Vector3.zero), "magnitude 1e-5 normalises to zero");
            Assert.IsTrue(Same(new Vector2(0f, 0f).normalized, Vector2.zero), "(0, 0) normalises to zero");
            Vector2 n = new Vector2(3f, 4f).normalized;
            Assert.IsTrue(Same(n.x, 0.6f) && Same(n.y, 0.8f), "(3, 4) normalises to (0.6, 0.8): " + n);
            Assert.IsTrue(Same(new Vector3(NaN, 0f, 0f).normalized, Vector3.zero), "a NaN component normalises to zero");

            Vector2 origin = new Vector2(Zero, Zero);
            Assert.IsTrue(origin == new Vector2(0.000009f, 0f), "(0, 0) == (0.000009, 0)");
            Assert.IsTrue(!(origin != new Vector2(0.000009f, 0f)), "!((0, 0) != (0.000009, 0))");
            Assert.IsTrue(!(origin == new Vector2(0.00001f, 0f)), "!((0, 0) == (0.00001, 0))");
            Assert.IsTrue(origin != new Vector2(0.00001f, 0f), "(0, 0) != (0.00001, 0)");

            Vector3 nan = new Vector3(NaN, 0f, 0f);
            Vector3 nan2 = new Vector3(NaN, 0f, 0f);
            Assert.IsTrue(!(nan == nan2) && !(nan != nan2), "NaN vectors are neither == nor !=");
            Assert.IsTrue(nan.Equals(nan2), "NaN vectors are Equals");
            Vector3 plus = new Vector3(Zero, 0f, 0f);
            Vector3 minus = new Vector3(-Zero, 0f, 0f);
            Assert.IsTrue(plus.Equals(minus), "+0 and -0 vectors are Equals");
            Assert.IsTrue(plus.GetHashCode() != minus.GetHashCode(), "+0 and -0 vectors hash differently");
            Assert.IsTrue(!new Vector2(1f, 2f).Equals(new Vector3(1f, 2f, 0f)), "a Vector2 never Equals a boxed Vector3");
            Assert.IsTrue(!new Vector3(1f, 2f, 3f).Equals(new Vector4(1f, 2f, 3f, 0f)), "a Vector3 never Equals a Vector4");

            Vector3 v3 = new Vector3(1f, 2f, 3f);
            Assert.IsTrue(Throws(() => { float x = v3[3]; }), "Vector3[3] throws");
            Assert.IsTrue(Throws(() => { float x = v3[-1]; }), "Vector3[-1] throws");
            Assert.IsTrue(Throws(() => { Vector2 v = new Vector2(); v[2] = 1f; }), "Vector2[2] = throws");
            Vector4 v4 = new Vector4(1f, 2f, 3f, 4f);
            Assert.IsTrue(v4[3] == 4f && !Throws(() => { float x = v4[3]; }), "Vector4[3] is w");
            Assert.IsTrue(Throws(() => { float x = v4[4]; }), "Vector4[4] throws");
            Vector3 written = v3;
            written[2] = 7f;
            Assert.IsTrue(written.z == 7f && v3.z == 3f, "Vector3[2] = writes z of the copy only");

            Vector2 narrowed = new Vector3(1f, 2f, 3f);
            Vector3 widened = narrowed;
            Assert.IsTrue(narrowed.x == 1f && narrowed.y == 2f && Same(widened, new Vector3(1f, 2f, 0f)), "2D/3D conversions");
            Assert.IsTrue(new Vector3(1f, 2f).z == 0f, "the two-argument Vector3 has z = 0");
            Assert.IsTrue(Same(Vector3.Lerp(Vector3.zero, Vector3.one, 2f), Vector3.one), "Lerp clamps t above 1");
            Assert.IsTrue(Same(Vector3.Lerp(Vector3.zero, Vector3.one, -1f), Vector3.zero), "Lerp clamps t below 0");
            Assert.IsTrue(float.IsNaN(Vector2.Lerp(Vector2.zero, Vector2.one, NaN).x), "Lerp with a NaN t is NaN");
            Assert.IsTrue(Same(Vector3.forward, new Vector3(0f, 0f, 1f)) && Same(Vector3.left, new Vector3(-1f, 0f, 0f)) &&
                          Same(Vector3.down, new Vector3(0f, -1f, 0f)) && Same(Vector3.back, new Vector3(0f, 0f, -1f)),
                          "the direction constants");

            // Text forms do not follow the thread's culture.
            var culture = System.Threading.Thread.CurrentThread.CurrentCulture;
            System.Threading.Thread.CurrentThread.CurrentCulture = new System.Globalization.CultureInfo("de-DE");
            string text = new Vector2(1.5f, 2.25f).ToString() + " " + new Color(0.5f, 1f, 0f, 1f) + " " +
                          new Bounds(Vector3.one, Vector3.one);
            System.Threading.Thread.CurrentThread.CurrentCulture = culture;
            Assert.IsTrue(text == "(1.5, 2.3) RGBA(0.500, 1.000, 0.000, 1.000) Center: (1.0, 1.0, 1.0), Extents: (0.5, 0.5, 0.5)",
                          "invariant text forms: " + text);
        }
    }
}
