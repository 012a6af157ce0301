using System;
using TavixEngine;

namespace TavixBench
{
    // One step of a follower: a point rotated by a quaternion, moved halfway
    // to a target and normalised; through the engine's value types and the
    // same formulas written out on floats. Each loop returns the bytes it
    // allocated (the point's coordinates land in Sink).
    public static class MathLoops
    {
        public static float Sink;

        public static long ThroughTheApi(int steps)
        {
            Quaternion q = new Quaternion(0.0998334f, 0.0499167f, 0.0249583f, 0.993592f);
            Vector3 p = new Vector3(1f, 2f, 3f);
            Vector3 target = new Vector3(-4f, 5f, 0.5f);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < steps; ++i)
            {
                p = q * p;
                p = Vector3.Lerp(p, target, 0.5f);
                p.Normalize();
            }
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Sink = p.x + p.y + p.z;
            return bytes;
        }

        public static long HandInlined(int steps)
        {
            float qx = 0.0998334f, qy = 0.0499167f, qz = 0.0249583f, qw = 0.993592f;
            float px = 1f, py = 2f, pz = 3f;
            float tx = -4f, ty = 5f, tz = 0.5f;
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < steps; ++i)
            {
                float x2 = qx + qx, y2 = qy + qy, z2 = qz + qz;
                float xx = qx * x2, yy = qy * y2, zz = qz * z2;
                float xy = qx * y2, xz = qx * z2, yz = qy * z2;
                float wx = qw * x2, wy = qw * y2, wz = qw * z2;
                float rx = ((1f - (yy + zz)) * px + (xy - wz) * py) + (xz + wy) * pz;
                float ry = ((xy + wz) * px + (1f - (xx + zz)) * py) + (yz - wx) * pz;
                float rz = ((xz - wy) * px + (yz + wx) * py) + (1f - (xx + yy)) * pz;
                float t = 0.5f;
                px = rx + (tx - rx) * t;
                py = ry + (ty - ry) * t;
                pz = rz + (tz - rz) * t;
                float m = MathF.Sqrt((px * px + py * py) + pz * pz);
                if (m > 9.99999975e-06f)
                {
                    px /= m;
                    py /= m;
                    pz /= m;
                }
                else
                {
                    px = 0f;
                    py = 0f;
                    pz = 0f;
                }
            }
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Sink = px + py + pz;
            return bytes;
        }
    }
}
