using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The points p with Dot(p, normal) + distance = 0 (16 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;

        // The distance comes from the normal as given, before normalising:
        // the plane passes through inPoint only for a unit-length inNormal.
        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(inNormal, inPoint);
        }

        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public float distance
        {
            get { return m_Distance; }
        }

        // enter: the distance along the ray to the plane (0 when parallel);
        // true only when the plane lies ahead of the ray's origin.
        public bool Raycast(Ray ray, out float enter)
        {
            float a = Vector3.Dot(ray.direction, m_Normal);
            float b = -Vector3.Dot(ray.origin, m_Normal) - m_Distance;
            if (Mathf.Approximately(a, 0f))
            {
                enter = 0f;
                return false;
            }
            enter = b / a;
            return enter > 0f;
        }
    }
}
