using System;
using System.Collections.Generic;
using TavixEngine;

namespace TavixTests
{
    // The managed maths' documented cases. Each check returns the cases that
    // failed, one line each (none: empty). Inputs come from fields and
    // parameters, never from constant expressions, which the compiler would
    // fold in double precision.
    public static class MathTables
    {
        static float s_Zero = 0f;
        static float s_NaN = float.NaN;

        static void Expect(List<string> failures, bool condition, string what)
        {
            if (!condition)
                failures.Add(what);
        }

        static bool Same(float a, float b)
        {
            return BitConverter.SingleToInt32Bits(a) == BitConverter.SingleToInt32Bits(b);
        }

        static bool Same(Vector3 a, Vector3 b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }
        static bool Same(Vector2 a, Vector2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }

        static bool Throws(Action action)
        {
            try
            {
                action();
            }
            catch (IndexOutOfRangeException)
            {
                return true;
            }
            return false;
        }

        public static string[] Vectors(float boundary)
        {
            var f = new List<string>();
            Expect(f, Same(new Vector3(0.000001f, 0f, 0f).normalized, Vector3.zero), "(1e-6, 0, 0) normalises to zero");
            Expect(f, Same(new Vector2(boundary, 0f).normalized, Vector2.zero), "magnitude 1e-5 normalises to zero (2D)");
            Expect(f, Same(new Vector3(0f, boundary, 0f).normalized, Vector3.zero), "magnitude 1e-5 normalises to zero");
            Expect(f, Same(new Vector2(0f, 0f).normalized, Vector2.zero), "(0, 0) normalises to zero");
            Vector2 n = new Vector2(3f, 4f).normalized;
            Expect(f, Same(n.x, 0.6f) && Same(n.y, 0.8f), "(3, 4) normalises to (0.6, 0.8): " + n);
            Expect(f, Same(new Vector3(s_NaN, 0f, 0f).normalized, Vector3.zero), "a NaN component normalises to zero");

            Vector2 origin = new Vector2(s_Zero, s_Zero);
            Expect(f, origin == new Vector2(0.000009f, 0f), "(0, 0) == (0.000009, 0)");
            Expect(f, !(origin != new Vector2(0.000009f, 0f)), "!((0, 0) != (0.000009, 0))");
            Expect(f, !(origin == new Vector2(0.00001f, 0f)), "!((0, 0) == (0.00001, 0))");
            Expect(f, origin != new Vector2(0.00001f, 0f), "(0, 0) != (0.00001, 0)");

            Vector3 nan = new Vector3(s_NaN, 0f, 0f);
            Vector3 nan2 = new Vector3(s_NaN, 0f, 0f);
            Expect(f, !(nan == nan2) && !(nan != nan2), "NaN vectors are neither == nor !=");
            Expect(f, nan.Equals(nan2), "NaN vectors are Equals");
            Vector3 plus = new Vector3(s_Zero, 0f, 0f);
            Vector3 minus = new Vector3(-s_Zero, 0f, 0f);
            Expect(f, plus.Equals(minus), "+0 and -0 vectors are Equals");
            Expect(f, plus.GetHashCode() != minus.GetHashCode(), "+0 and -0 vectors hash differently");
            Expect(f, !new Vector2(1f, 2f).Equals(new Vector3(1f, 2f, 0f)), "a Vector2 never Equals a boxed Vector3");
            Expect(f, !new Vector3(1f, 2f, 3f).Equals(new Vector4(1f, 2f, 3f, 0f)), "a Vector3 never Equals a Vector4");

            Vector3 v3 = new Vector3(1f, 2f, 3f);
            Expect(f, Throws(() => { float x = v3[3]; }), "Vector3[3] throws");
            Expect(f, Throws(() => { float x = v3[-1]; }), "Vector3[-1] throws");
            Expect(f, Throws(() => { Vector2 v = new Vector2(); v[2] = 1f; }), "Vector2[2] = throws");
            Vector4 v4 = new Vector4(1f, 2f, 3f, 4f);
            Expect(f, v4[3] == 4f && !Throws(() => { float x = v4[3]; }), "Vector4[3] is w");
            Expect(f, Throws(() => { float x = v4[4]; }), "Vector4[4] throws");
            Vector3 written = v3;
            written[2] = 7f;
            Expect(f, written.z == 7f && v3.z == 3f, "Vector3[2] = writes z of the copy only");

            Vector2 narrowed = new Vector3(1f, 2f, 3f);
            Vector3 widened = narrowed;
            Expect(f, narrowed.x == 1f && narrowed.y == 2f && Same(widened, new Vector3(1f, 2f, 0f)), "2D/3D conversions");
            Expect(f, new Vector3(1f, 2f).z == 0f, "the two-argument Vector3 has z = 0");
            Expect(f, Same(Vector3.Lerp(Vector3.zero, Vector3.one, 2f), Vector3.one), "Lerp clamps t above 1");
            Expect(f, Same(Vector3.Lerp(Vector3.zero, Vector3.one, -1f), Vector3.zero), "Lerp clamps t below 0");
            Expect(f, float.IsNaN(Vector2.Lerp(Vector2.zero, Vector2.one, s_NaN).x), "Lerp with a NaN t is NaN");
            Expect(f, Same(Vector3.forward, new Vector3(0f, 0f, 1f)) && Same(Vector3.left, new Vector3(-1f, 0f, 0f)) &&
                          Same(Vector3.down, new Vector3(0f, -1f, 0f)) && Same(Vector3.back, new Vector3(0f, 0f, -1f)),
                   "the direction constants");

            // Text forms do not follow the thread's culture.
            var culture = System.Threading.Thread.CurrentThread.CurrentCulture;
            System.Threading.Thread.CurrentThread.CurrentCulture = new System.Globalization.CultureInfo("de-DE");
            string text = new Vector2(1.5f, 2.25f).ToString() + " " + new Color(0.5f, 1f, 0f, 1f) + " " +
                          new Bounds(Vector3.one, Vector3.one);
            System.Threading.Thread.CurrentThread.CurrentCulture = culture;
            Expect(f, text == "(1.5, 2.3) RGBA(0.500, 1.000, 0.000, 1.000) Center: (1.0, 1.0, 1.0), Extents: (0.5, 0.5, 0.5)",
                   "invariant text forms: " + text);
            return f.ToArray();
        }

        public static string[] Scalars()
        {
            var f = new List<string>();
            float two5 = 2.5f, three5 = 3.5f, half = 0.5f, one5 = 1.5f;
            Expect(f, Mathf.Round(two5) == 2f, "Round(2.5) = 2");
            Expect(f, Mathf.Round(three5) == 4f, "Round(3.5) = 4");
            Expect(f, Mathf.Round(-two5) == -2f, "Round(-2.5) = -2");
            Expect(f, Mathf.Round(-three5) == -4f, "Round(-3.5) = -4");
            Expect(f, Mathf.RoundToInt(half) == 0, "RoundToInt(0.5) = 0");
            Expect(f, Mathf.RoundToInt(one5) == 2, "RoundToInt(1.5) = 2");
            Expect(f, Mathf.RoundToInt(-half) == 0 && Mathf.RoundToInt(-one5) == -2, "RoundToInt(-0.5), (-1.5)");
            Expect(f, Mathf.Sign(s_NaN) == -1f, "Sign(NaN) = -1");
            Expect(f, Mathf.Sign(s_Zero) == 1f && Mathf.Sign(-s_Zero) == 1f, "Sign(0) = Sign(-0) = 1");
            Expect(f, float.IsNaN(Mathf.Clamp01(s_NaN)), "Clamp01(NaN) is NaN");
            Expect(f, Mathf.InverseLerp(3f, 3f, 7f) == 0f, "InverseLerp(3, 3, x) = 0");
            Expect(f, Mathf.DeltaAngle(10f, 350f) == -20f, "DeltaAngle(10, 350) = -20");
            Expect(f, Mathf.LerpAngle(350f, 10f, half) == 360f, "LerpAngle(350, 10, 0.5) = 360");
            float one = 1f, tiny = 1e-37f, step = 1e-7f;
            Expect(f, Mathf.Approximately(one, one + step), "Approximately(1, 1 + 1e-7)");
            Expect(f, !Mathf.Approximately(s_Zero, tiny), "!Approximately(0, 1e-37)");
            Expect(f, Mathf.Epsilon == 1.17549435e-38f, "Epsilon is the smallest normal float");
            Expect(f, Mathf.Min(new float[0]) == 0f, "Min of no values is 0");
            Expect(f, Mathf.Min(3f, s_NaN, 1f, 2f) == 1f, "Min of values skips what is not smaller");
            Expect(f, Mathf.Log(8f, 2f) == 3f, "Log(8, 2) = 3");
            Expect(f, Mathf.CeilToInt(-half) == 0 && Mathf.FloorToInt(-half) == -1, "Ceil/FloorToInt(-0.5)");

            // SmoothDamp: a zero smooth time acts as 0.0001, a zero step keeps
            // the velocity, and reaching the target from it gives NaN velocity.
            float velocity = 0f;
            float output = Mathf.SmoothDamp(s_Zero, 10f, ref velocity, s_Zero, float.PositiveInfinity, 0.02f);
            float velocity2 = 0f;
            float output2 = Mathf.SmoothDamp(s_Zero, 10f, ref velocity2, 0.0001f, float.PositiveInfinity, 0.02f);
            Expect(f, Same(output, output2) && Same(velocity, velocity2), "smooth time 0 acts as 0.0001");
            velocity = 3f;
            output = Mathf.SmoothDamp(5f, 10f, ref velocity, one, float.PositiveInfinity, s_Zero);
            Expect(f, output == 5f && velocity == 3f, "delta time 0 keeps current and velocity: " + output + " " + velocity);
            velocity = 3f;
            Mathf.SmoothDamp(5f, 5f, ref velocity, one, float.PositiveInfinity, s_Zero);
            Expect(f, float.IsNaN(velocity), "current == target with delta time 0 gives a NaN velocity");
            velocity = 0f;
            output = Mathf.SmoothDamp(s_Zero, 100f, ref velocity, one, 1f, one);
            Expect(f, output > 0f && output <= 1f, "max speed 1 over 1 s moves at most 1: " + output);
            return f.ToArray();
        }

        public static string[] Rotations()
        {
            var f = new List<string>();
            Quaternion q = new Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
            Quaternion minusQ = new Quaternion(-q.x, -q.y, -q.z, -q.w);
            Expect(f, q != minusQ, "q != -q");
            Quaternion copy = q;
            Expect(f, !(q != copy), "!(q != its copy)");
            Quaternion nan = new Quaternion(s_NaN, 0f, 0f, 1f), nanCopy = nan;
            Expect(f, !(nan != nanCopy) && !(nan == nanCopy), "a NaN quaternion is neither == nor !=");
            Expect(f, Quaternion.identity.Equals(new Quaternion(0f, 0f, 0f, 1f)), "identity");

            Matrix4x4 m = new Matrix4x4();
            m.m01 = 4f;
            m.m12 = 9f;
            Expect(f, m[4] == 4f && m[0, 1] == 4f, "position 4 is row 0, column 1");
            Expect(f, m[1, 2] == 9f && m[9] == 9f, "[1, 2] reads position 9");
            Expect(f, m[4, 0] == 4f, "[4, 0] reads position 4");
            Expect(f, Throws(() => { float x = m[16]; }) && Throws(() => { float x = m[-1]; }), "[16] and [-1] throw");
            Expect(f, Throws(() => { float x = m[3, 3 + 1]; }), "[3, 4] throws");
            Expect(f, Throws(() => m.GetColumn(4)), "GetColumn(4) throws");
            Expect(f, !m.Equals(new Vector4()), "a matrix never Equals a vector");
            return f.ToArray();
        }

        public static string[] Geometry()
        {
            var f = new List<string>();
            Bounds b = new Bounds(Vector3.zero, new Vector3(2f, 4f, 6f));
            Expect(f, Same(b.extents, new Vector3(1f, 2f, 3f)) && Same(b.min, new Vector3(-1f, -2f, -3f)), "Bounds extents, min");
            b.Encapsulate(new Vector3(5f, 0f, 0f));
            Expect(f, Same(b.center, new Vector3(2f, 0f, 0f)) && Same(b.extents, new Vector3(3f, 2f, 3f)),
                   "Encapsulate((5, 0, 0)): " + b);
            Expect(f, !b.Equals(b.center), "a Bounds never Equals a vector");

            Rect r = new Rect(0f, 0f, 10f, 10f);
            Expect(f, !r.Contains(new Vector2(10f, 5f)) && r.Contains(new Vector2(0f, 0f)), "Contains is half-open");
            Expect(f, !r.Overlaps(new Rect(10f, 0f, 5f, 5f)), "touching rects do not overlap");
            Rect moved = r;
            moved.xMin = 2f;
            Expect(f, moved == new Rect(2f, 0f, 8f, 10f), "set_xMin(2) gives (2, 0, 8, 10): " + moved);
            moved.xMax = 4f;
            Expect(f, moved.width == 2f, "then set_xMax(4) gives width 2");
            Expect(f, !(new Rect(0f, 0f, 1f, 1f) == new Rect(0f, 0f, 1f, 1.0000001f)), "Rect == is exact");
            Rect nanRect = new Rect(s_NaN, 0f, 1f, 1f);
            Rect nanCopy = nanRect;
            Expect(f, nanRect != nanCopy && nanRect.Equals(nanCopy), "a NaN rect is != its copy yet Equals it");
            Rect inverse = new Rect(10f, 0f, -10f, 10f);
            Rect probe = new Rect(2f, 2f, 2f, 2f);
            Expect(f, probe.Overlaps(inverse, true) && !probe.Overlaps(inverse, false), "Overlaps with allowInverse");

            Ray ray = new Ray(Vector3.one, new Vector3(0f, 0f, 5f));
            Expect(f, Same(ray.direction, Vector3.forward), "a Ray's direction is normalised");
            Ray still = new Ray(Vector3.one, Vector3.zero);
            Expect(f, Same(still.direction, Vector3.zero) && Same(still.GetPoint(5f), Vector3.one), "zero direction");

            Plane plane = new Plane(new Vector3(0f, 2f, 0f), new Vector3(0f, 1f, 0f));
            Expect(f, Same(plane.normal, Vector3.up) && plane.distance == -2f, "Plane from an unnormalised normal");
            float enter;
            Expect(f, !plane.Raycast(new Ray(Vector3.zero, Vector3.down), out enter) && enter < 0f, "a ray pointing away");
            Expect(f, !plane.Raycast(new Ray(Vector3.zero, Vector3.right), out enter) && enter == 0f, "a parallel ray");
            Expect(f, plane.Raycast(new Ray(Vector3.zero, Vector3.up), out enter) && enter == 2f, "a ray that hits");
            return f.ToArray();
        }

        public static string[] Colours()
        {
            var f = new List<string>();
            Color32 c = new Color(0.5f, 1.2f, -0.3f, 1f);
            Expect(f, c.r == 127 && c.g == 255 && c.b == 0 && c.a == 255, "Color(0.5, 1.2, -0.3, 1) to Color32: " + c);
            Color32 nan = new Color(s_NaN, 0.999f, 1f, 0f);
            Expect(f, nan.r == 0 && nan.g == 254 && nan.b == 255, "NaN gives 0, 0.999 gives 254: " + nan);
            Color back = new Color32(255, 0, 128, 64);
            Expect(f, back.r == 1f && back.g == 0f && back.b == 0.501960814f && back.a == 0.250980407f, "Color32 to Color");
            Expect(f, MathProbe.Color32RoundTripFailures() == 0, "every Color32 round-trips");
            Expect(f, Color.Lerp(Color.black, Color.white, 2f).Equals(Color.white), "Lerp clamps above");
            Expect(f, Color.Lerp(Color.black, Color.white, -1f).Equals(Color.black), "Lerp clamps below");
            Expect(f, (Color.red * 0.5f).Equals(new Color(0.5f, 0f, 0f, 0.5f)), "alpha is scaled too");
            Expect(f, new Color(1f, 1f, 1f).a == 1f, "three components give alpha 1");
            Expect(f, !new Color(1f, 2f, 3f, 4f).Equals(new Vector4(1f, 2f, 3f, 4f)), "a Color never Equals a Vector4");
            float c235 = 235f, c4 = 4f, c255 = 255f;
            Expect(f, Color.yellow.g == c235 / c255 && Color.yellow.b == c4 / c255, "yellow is 235/255, 4/255");
            return f.ToArray();
        }

        // The native rotations and the generator's edge cases.
        public static string[] Natives()
        {
            var f = new List<string>();
            Expect(f, Quaternion.AngleAxis(90f, new Vector3(0f, 0.000001f, 0f)).Equals(Quaternion.identity),
                   "AngleAxis with an axis of length 1e-6 is the identity");
            Quaternion turn = Quaternion.AngleAxis(90f, new Vector3(0f, 2f, 0f));
            Vector3 turned = turn * Vector3.forward;
            Expect(f, turned == Vector3.right, "AngleAxis(90, up) turns forward to right: " + turned);
            Expect(f, Quaternion.LookRotation(Vector3.zero).Equals(Quaternion.identity), "LookRotation of zero");
            Vector3 looked = Quaternion.LookRotation(new Vector3(0f, 0f, -3f)) * Vector3.forward;
            Expect(f, looked == Vector3.back, "LookRotation(back) looks back: " + looked);
            Vector3 upward = Quaternion.LookRotation(Vector3.up) * Vector3.forward;
            Expect(f, upward == Vector3.up, "LookRotation(up) (parallel to up) looks up: " + upward);

            Quaternion inverse = Quaternion.Inverse(new Quaternion(0f, 1f, -2f, 3f));
            Expect(f, Same(inverse.x, -s_Zero) && inverse.y == -1f && inverse.z == 2f && inverse.w == 3f,
                   "Inverse flips the signs (0 becomes -0): " + inverse);
            Vector3 euler = Quaternion.Euler(0f, 90f, 0f).eulerAngles;
            Expect(f, Mathf.Abs(euler.x) < 0.001f && Mathf.Abs(euler.y - 90f) < 0.001f && Mathf.Abs(euler.z) < 0.001f,
                   "Euler(0, 90, 0).eulerAngles: " + euler);
            Vector3 round = Quaternion.Euler(new Vector3(30f, 60f, 10f)).eulerAngles;
            Expect(f, (round - new Vector3(30f, 60f, 10f)).magnitude < 0.01f, "Euler round trip: " + round);
            Quaternion a = Quaternion.identity, b = Quaternion.AngleAxis(90f, Vector3.up);
            Expect(f, Quaternion.Slerp(a, b, 2f).Equals(Quaternion.Slerp(a, b, 1f)) &&
                          Quaternion.Slerp(a, b, -1f).Equals(Quaternion.Slerp(a, b, 0f)),
                   "Slerp clamps t");
            Vector3 halfway = Quaternion.Slerp(a, b, 0.5f).eulerAngles;
            Expect(f, Mathf.Abs(halfway.y - 45f) < 0.001f, "Slerp halfway is 45 degrees: " + halfway);

            for (int i = 0; i < 100; ++i)
            {
                int v = TavixEngine.Random.Range(3, 1);
                int w = TavixEngine.Random.Range(0, 1);
                float x = TavixEngine.Random.Range(-2f, 5f);
                if (v != 2 && v != 3)
                    f.Add("Range(3, 1) gave " + v);
                if (w != 0)
                    f.Add("Range(0, 1) gave " + w);
                if (!(x >= -2f && x <= 5f))
                    f.Add("Range(-2, 5) gave " + x);
            }
            return f.ToArray();
        }

        // Bytes allocated by each member over a thousand calls: only the text
        // forms, Matrix4x4.Equals and Bounds.Equals may allocate.
        public static string[] Allocations()
        {
            var f = new List<string>();
            var allocating = new Dictionary<string, Action>();
            var free = new Dictionary<string, Action>();
            Vector2 v2 = new Vector2(1f, 2f);
            Vector3 v3 = new Vector3(1f, 2f, 3f), w3 = new Vector3(3f, 2f, 1f);
            Vector4 v4 = new Vector4(1f, 2f, 3f, 4f);
            Quaternion q = new Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
            Matrix4x4 m = new Matrix4x4();
            Bounds b = new Bounds(v3, w3);
            Rect r = new Rect(1f, 2f, 3f, 4f);
            Color c = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            Color32 c32 = c;
            Plane plane = new Plane(Vector3.up, Vector3.zero);
            Ray ray = new Ray(v3, w3);
            float sink = 0f;
            float velocity = 0f;
            free["Vector2"] = () => { v2 = Vector2.Lerp(v2, v2.normalized * 2f, 0.5f) + Vector2.Scale(v2, v2); sink += v2.magnitude + Vector2.Distance(v2, v2) + v2.GetHashCode() + (v2 == Vector2.one ? 1 : 0) + (v2[1]); };
            free["Vector3"] = () => { v3 = Vector3.Lerp(v3, w3.normalized, 0.5f) + Vector3.Min(v3, w3) - Vector3.Max(v3, w3) / 2f; sink += Vector3.Dot(v3, w3) + v3.magnitude + v3.GetHashCode() + (v3 != w3 ? 1 : 0) + v3[2]; };
            free["Vector4"] = () => { v4 = v4 / 2f; sink += Vector4.Dot(v4, v4) + v4.sqrMagnitude + v4.GetHashCode() + v4[3]; };
            free["Quaternion"] = () => { v3 = q * v3; q = q * q; sink += Quaternion.Dot(q, q) + q.GetHashCode() + (q != Quaternion.identity ? 1 : 0); };
            free["QuaternionNatives"] = () => { q = Quaternion.Slerp(Quaternion.AngleAxis(30f, v3), Quaternion.Euler(v3), 0.5f); q = Quaternion.Inverse(Quaternion.LookRotation(w3)); sink += q.eulerAngles.x; };
            free["Matrix4x4"] = () => { v3 = m.MultiplyPoint3x4(v3); sink += m[1, 2] + m.GetColumn(1).x + m.GetHashCode(); };
            free["Mathf"] = () => { sink += Mathf.SmoothDamp(sink, 10f, ref velocity, 0.3f, 100f, 0.02f) + Mathf.Round(sink) + Mathf.LerpAngle(sink, 10f, 0.5f) + Mathf.Sin(sink) + Mathf.Log(sink, 3f) + (Mathf.Approximately(sink, 1f) ? 1 : 0) + Mathf.Min(1f, sink); };
            free["Bounds"] = () => { b.Encapsulate(v3); sink += b.min.x + b.size.y + b.GetHashCode() + (b == new Bounds() ? 1 : 0); };
            free["Rect"] = () => { r.xMin = 0.5f; r.yMax = 7f; sink += r.center.x + (r.Contains(v2) ? 1 : 0) + (r.Overlaps(r, true) ? 1 : 0) + r.GetHashCode() + (r == new Rect() ? 1 : 0); };
            free["RayPlane"] = () => { float enter; sink += (plane.Raycast(ray, out enter) ? enter : 0f) + ray.GetPoint(2f).x + new Plane(v3, w3).distance; };
            free["Color"] = () => { c = Color.Lerp(c, Color.white, 0.5f) * 0.9f; c32 = c; c = c32; sink += c.GetHashCode(); Vector4 asVector = c; c = asVector; };
            free["Random"] = () => { sink += TavixEngine.Random.Range(0f, 1f) + TavixEngine.Random.Range(0, 10); };
            allocating["ToString"] = () => { sink += (v3.ToString() + q.ToString() + m.ToString() + r.ToString() + c.ToString() + c32.ToString() + b.ToString() + ray.ToString()).Length; };
            allocating["Matrix4x4.Equals"] = () => { sink += m.Equals(m) ? 1 : 0; };
            allocating["Bounds.Equals"] = () => { sink += b.Equals(b) ? 1 : 0; };

            foreach (var entry in free)
            {
                entry.Value();  // compiled and initialised first
                long before = GC.GetAllocatedBytesForCurrentThread();
                for (int i = 0; i < 1000; ++i)
                    entry.Value();
                long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
                if (bytes != 0)
                    f.Add(entry.Key + " allocated " + bytes + " bytes");
            }
            foreach (var entry in allocating)
            {
                entry.Value();
                long before = GC.GetAllocatedBytesForCurrentThread();
                entry.Value();
                if (GC.GetAllocatedBytesForCurrentThread() == before)
                    f.Add(entry.Key + " allocated nothing (the measurement does not see allocations)");
            }
            return f.ToArray();
        }
    }
}
