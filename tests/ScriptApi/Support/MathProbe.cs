using System;
using TavixEngine;

namespace TavixEngine.Tests
{
    // The managed maths run over records of float inputs: Run applies one
    // operation to each record (inStride floats) and returns outStride raw
    // 32-bit patterns per record (floats as their bits, booleans as 0 or 1,
    // integers as they are), so native tests compare them bit for bit with
    // their own transcription.
    public static class MathProbe
    {
        public static int[] Run(string op, float[] input, int inStride, int outStride)
        {
            int count = input.Length / inStride;
            int[] output = new int[count * outStride];
            for (int i = 0; i < count; ++i)
            {
                int o = i * outStride;
                One(op, input, i * inStride, output, ref o);
                if (o != (i + 1) * outStride)
                    throw new ArgumentException(op + " wrote " + (o - i * outStride) + " values");
            }
            return output;
        }

        static Vector2 V2(float[] v, int i) { return new Vector2(v[i], v[i + 1]); }
        static Vector3 V3(float[] v, int i) { return new Vector3(v[i], v[i + 1], v[i + 2]); }
        static Vector4 V4(float[] v, int i) { return new Vector4(v[i], v[i + 1], v[i + 2], v[i + 3]); }
        static Quaternion Q(float[] v, int i) { return new Quaternion(v[i], v[i + 1], v[i + 2], v[i + 3]); }
        static Color C(float[] v, int i) { return new Color(v[i], v[i + 1], v[i + 2], v[i + 3]); }
        static Rect R(float[] v, int i) { return new Rect(v[i], v[i + 1], v[i + 2], v[i + 3]); }

        static Matrix4x4 M(float[] v, int i)
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = v[i]; m.m10 = v[i + 1]; m.m20 = v[i + 2]; m.m30 = v[i + 3];
            m.m01 = v[i + 4]; m.m11 = v[i + 5]; m.m21 = v[i + 6]; m.m31 = v[i + 7];
            m.m02 = v[i + 8]; m.m12 = v[i + 9]; m.m22 = v[i + 10]; m.m32 = v[i + 11];
            m.m03 = v[i + 12]; m.m13 = v[i + 13]; m.m23 = v[i + 14]; m.m33 = v[i + 15];
            return m;
        }

        static void W(int[] r, ref int o, float f) { r[o++] = BitConverter.SingleToInt32Bits(f); }
        static void W(int[] r, ref int o, int n) { r[o++] = n; }
        static void W(int[] r, ref int o, bool b) { r[o++] = b ? 1 : 0; }
        static void W(int[] r, ref int o, Vector2 a) { W(r, ref o, a.x); W(r, ref o, a.y); }
        static void W(int[] r, ref int o, Vector3 a) { W(r, ref o, a.x); W(r, ref o, a.y); W(r, ref o, a.z); }
        static void W(int[] r, ref int o, Vector4 a) { W(r, ref o, a.x); W(r, ref o, a.y); W(r, ref o, a.z); W(r, ref o, a.w); }
        static void W(int[] r, ref int o, Quaternion a) { W(r, ref o, a.x); W(r, ref o, a.y); W(r, ref o, a.z); W(r, ref o, a.w); }
        static void W(int[] r, ref int o, Color a) { W(r, ref o, a.r); W(r, ref o, a.g); W(r, ref o, a.b); W(r, ref o, a.a); }
        static void W(int[] r, ref int o, Color32 a) { W(r, ref o, (int)a.r); W(r, ref o, (int)a.g); W(r, ref o, (int)a.b); W(r, ref o, (int)a.a); }
        static void W(int[] r, ref int o, Rect a) { W(r, ref o, a.x); W(r, ref o, a.y); W(r, ref o, a.width); W(r, ref o, a.height); }

        static void One(string op, float[] v, int i, int[] r, ref int o)
        {
            switch (op)
            {
                // Vector2: a, b, t or d.
                case "Vector2":
                {
                    Vector2 a = V2(v, i), b = V2(v, i + 2);
                    float d = v[i + 4];
                    Vector2 n = a;
                    n.Normalize();
                    W(r, ref o, Vector2.Lerp(a, b, d));
                    W(r, ref o, Vector2.Scale(a, b));
                    W(r, ref o, n);
                    W(r, ref o, a.normalized);
                    W(r, ref o, Vector2.Dot(a, b));
                    W(r, ref o, a.magnitude);
                    W(r, ref o, a.sqrMagnitude);
                    W(r, ref o, a.SqrMagnitude());
                    W(r, ref o, Vector2.SqrMagnitude(a));
                    W(r, ref o, Vector2.Distance(a, b));
                    W(r, ref o, a + b);
                    W(r, ref o, a - b);
                    W(r, ref o, -a);
                    W(r, ref o, a * d);
                    W(r, ref o, d * a);
                    W(r, ref o, a / d);
                    W(r, ref o, a == b);
                    W(r, ref o, a != b);
                    W(r, ref o, a.Equals(b));
                    W(r, ref o, a.GetHashCode());
                    Vector3 widened = a;
                    W(r, ref o, widened);
                    W(r, ref o, (Vector2)new Vector3(a.x, a.y, d));
                    break;
                }
                // Vector3: a, b, t or d.
                case "Vector3":
                {
                    Vector3 a = V3(v, i), b = V3(v, i + 3);
                    float d = v[i + 6];
                    Vector3 n = a;
                    n.Normalize();
                    W(r, ref o, Vector3.Lerp(a, b, d));
                    W(r, ref o, Vector3.Scale(a, b));
                    W(r, ref o, Vector3.Normalize(a));
                    W(r, ref o, n);
                    W(r, ref o, a.normalized);
                    W(r, ref o, Vector3.Dot(a, b));
                    W(r, ref o, Vector3.Distance(a, b));
                    W(r, ref o, Vector3.Magnitude(a));
                    W(r, ref o, a.magnitude);
                    W(r, ref o, Vector3.SqrMagnitude(a));
                    W(r, ref o, a.sqrMagnitude);
                    W(r, ref o, Vector3.Min(a, b));
                    W(r, ref o, Vector3.Max(a, b));
                    W(r, ref o, a + b);
                    W(r, ref o, a - b);
                    W(r, ref o, -a);
                    W(r, ref o, a * d);
                    W(r, ref o, d * a);
                    W(r, ref o, a / d);
                    W(r, ref o, a == b);
                    W(r, ref o, a != b);
                    W(r, ref o, a.Equals(b));
                    W(r, ref o, a.GetHashCode());
                    break;
                }
                // Vector4: a, b, d.
                case "Vector4":
                {
                    Vector4 a = V4(v, i), b = V4(v, i + 4);
                    W(r, ref o, Vector4.Dot(a, b));
                    W(r, ref o, a.sqrMagnitude);
                    W(r, ref o, a / v[i + 8]);
                    W(r, ref o, a.Equals(b));
                    W(r, ref o, a.GetHashCode());
                    break;
                }
                // Quaternion: a, b, point.
                case "Quaternion":
                {
                    Quaternion a = Q(v, i), b = Q(v, i + 4);
                    W(r, ref o, a * b);
                    W(r, ref o, a * V3(v, i + 8));
                    W(r, ref o, Quaternion.Dot(a, b));
                    W(r, ref o, a == b);
                    W(r, ref o, a != b);
                    W(r, ref o, a.Equals(b));
                    W(r, ref o, a.GetHashCode());
                    break;
                }
                // Matrix4x4: m, point, the other matrix's first column.
                case "Matrix4x4":
                {
                    Matrix4x4 m = M(v, i);
                    Matrix4x4 other = m;
                    other.m00 = v[i + 19];
                    W(r, ref o, m.MultiplyPoint3x4(V3(v, i + 16)));
                    W(r, ref o, m.GetHashCode());
                    W(r, ref o, m.Equals(other));
                    W(r, ref o, m.GetColumn(2));
                    break;
                }
                // Mathf: three scalars and a velocity, smooth time, max speed and delta time.
                case "Mathf":
                {
                    float a = v[i], b = v[i + 1], t = v[i + 2];
                    W(r, ref o, Mathf.Sin(a));
                    W(r, ref o, Mathf.Cos(a));
                    W(r, ref o, Mathf.Asin(a));
                    W(r, ref o, Mathf.Atan2(a, b));
                    W(r, ref o, Mathf.Sqrt(a));
                    W(r, ref o, Mathf.Pow(a, b));
                    W(r, ref o, Mathf.Abs(a));
                    W(r, ref o, Mathf.Log(a, b));
                    W(r, ref o, Mathf.Ceil(a));
                    W(r, ref o, Mathf.Floor(a));
                    W(r, ref o, Mathf.Round(a));
                    W(r, ref o, Mathf.Sign(a));
                    W(r, ref o, Mathf.Min(a, b));
                    W(r, ref o, Mathf.Max(a, b));
                    W(r, ref o, Mathf.Clamp(a, b, t));
                    W(r, ref o, Mathf.Clamp01(a));
                    W(r, ref o, Mathf.Lerp(a, b, t));
                    W(r, ref o, Mathf.InverseLerp(a, b, t));
                    W(r, ref o, Mathf.Repeat(a, b));
                    W(r, ref o, Mathf.DeltaAngle(a, b));
                    W(r, ref o, Mathf.LerpAngle(a, b, t));
                    W(r, ref o, Mathf.Approximately(a, b));
                    float velocity = v[i + 3];
                    W(r, ref o, Mathf.SmoothDamp(a, b, ref velocity, v[i + 4], v[i + 5], v[i + 6]));
                    W(r, ref o, velocity);
                    velocity = v[i + 3];
                    W(r, ref o, Mathf.SmoothDampAngle(a, b, ref velocity, v[i + 4], v[i + 5], v[i + 6]));
                    W(r, ref o, velocity);
                    break;
                }
                // Mathf's conversions to int, for values an int holds.
                case "MathfToInt":
                {
                    float a = v[i];
                    W(r, ref o, Mathf.CeilToInt(a));
                    W(r, ref o, Mathf.FloorToInt(a));
                    W(r, ref o, Mathf.RoundToInt(a));
                    W(r, ref o, Mathf.Clamp((int)a, (int)v[i + 1], (int)v[i + 2]));
                    W(r, ref o, Mathf.Min((int)a, (int)v[i + 1]));
                    W(r, ref o, Mathf.Max((int)a, (int)v[i + 1]));
                    break;
                }
                // Bounds: center, size, a point.
                case "Bounds":
                {
                    Bounds bounds = new Bounds(V3(v, i), V3(v, i + 3));
                    W(r, ref o, bounds.extents);
                    W(r, ref o, bounds.size);
                    W(r, ref o, bounds.min);
                    W(r, ref o, bounds.max);
                    W(r, ref o, bounds.GetHashCode());
                    Bounds grown = bounds;
                    grown.Encapsulate(V3(v, i + 6));
                    W(r, ref o, grown.center);
                    W(r, ref o, grown.extents);
                    W(r, ref o, bounds == grown);
                    W(r, ref o, bounds != grown);
                    W(r, ref o, bounds.Equals(grown));
                    break;
                }
                // Rect: a rect, a value, a point, another rect.
                case "Rect":
                {
                    Rect rect = R(v, i), other = R(v, i + 7);
                    float value = v[i + 4];
                    Vector2 point = V2(v, i + 5);
                    W(r, ref o, rect.xMax);
                    W(r, ref o, rect.yMax);
                    W(r, ref o, rect.center);
                    W(r, ref o, rect.max);
                    Rect moved = rect;
                    moved.xMin = value;
                    W(r, ref o, moved);
                    moved = rect;
                    moved.yMin = value;
                    W(r, ref o, moved);
                    moved = rect;
                    moved.xMax = value;
                    W(r, ref o, moved);
                    moved = rect;
                    moved.yMax = value;
                    W(r, ref o, moved);
                    W(r, ref o, rect.Contains(point));
                    W(r, ref o, rect.Contains(new Vector3(point.x, point.y, value)));
                    W(r, ref o, rect.Overlaps(other));
                    W(r, ref o, rect.Overlaps(other, true));
                    W(r, ref o, rect == other);
                    W(r, ref o, rect != other);
                    W(r, ref o, rect.Equals(other));
                    W(r, ref o, rect.GetHashCode());
                    break;
                }
                // Ray and Plane: an origin, a direction, a distance, a normal, a point.
                case "RayPlane":
                {
                    Ray ray = new Ray(V3(v, i), V3(v, i + 3));
                    W(r, ref o, ray.direction);
                    W(r, ref o, ray.GetPoint(v[i + 6]));
                    Plane plane = new Plane(V3(v, i + 7), V3(v, i + 10));
                    W(r, ref o, plane.normal);
                    W(r, ref o, plane.distance);
                    float enter;
                    W(r, ref o, plane.Raycast(ray, out enter));
                    W(r, ref o, enter);
                    break;
                }
                // Color: a, b, t.
                case "Color":
                {
                    Color a = C(v, i), b = C(v, i + 4);
                    float t = v[i + 8];
                    W(r, ref o, Color.Lerp(a, b, t));
                    W(r, ref o, a * t);
                    W(r, ref o, a.GetHashCode());
                    W(r, ref o, a.Equals(b));
                    W(r, ref o, (Color32)a);
                    Vector4 asVector = a;
                    W(r, ref o, (Color)asVector);
                    break;
                }
                // The engine's generator: min, max.
                case "RandomFloat":
                    W(r, ref o, TavixEngine.Random.Range(v[i], v[i + 1]));
                    break;
                case "RandomInt":
                    W(r, ref o, TavixEngine.Random.Range((int)v[i], (int)v[i + 1]));
                    break;
                // Quaternion.LookRotation: forward, up.
                case "LookRotation":
                    W(r, ref o, Quaternion.LookRotation(V3(v, i), V3(v, i + 3)));
                    break;
                default:
                    throw new ArgumentException("No operation " + op);
            }
        }

        // Every Color32 channel value through Color and back: how many differ.
        public static int Color32RoundTripFailures()
        {
            int failures = 0;
            for (int value = 0; value < 256; ++value)
            {
                byte b = (byte)value;
                Color32 original = new Color32(b, (byte)(255 - value), b, (byte)(value ^ 0x55));
                Color32 back = (Color)original;
                if (back.r != original.r || back.g != original.g || back.b != original.b || back.a != original.a)
                    ++failures;
            }
            return failures;
        }
    }
}
