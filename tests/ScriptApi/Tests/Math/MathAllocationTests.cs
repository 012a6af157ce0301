using System;
using System.Collections.Generic;
using static TavixEngine.Tests.MathChecks;

namespace TavixEngine.Tests
{
    // What the maths allocate.
    public class MathAllocationTests
    {
        [Test]
        public void OnlyTextFormsAndTwoEqualsAllocate()
        {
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
                    Assert.Fail(entry.Key + " allocated " + bytes + " bytes");
            }
            foreach (var entry in allocating)
            {
                entry.Value();
                long before = GC.GetAllocatedBytesForCurrentThread();
                entry.Value();
                if (GC.GetAllocatedBytesForCurrentThread() == before)
                    Assert.Fail(entry.Key + " allocated nothing (the measurement does not see allocations)");
            }
        }
    }
}
