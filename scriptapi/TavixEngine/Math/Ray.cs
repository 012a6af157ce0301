using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A half-line from origin along a unit direction (24 bytes, the layout
    // native code shares).
    [StructLayout(LayoutKind.Sequential)]
    public struct Ray
    {
        Vector3 m_Origin;
        Vector3 m_Direction;

        // A direction of length 1e-5 or less becomes zero.
        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        public Vector3 origin
        {
            get { return m_Origin; }
        }

        public Vector3 direction
        {
            get { return m_Direction; }
        }

        public Vector3 GetPoint(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        public override string ToString()
        {
            return StringFormatter.Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction);
        }
    }
}
