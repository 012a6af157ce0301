using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // One contact of a 2D collision (32 bytes, filled by native physics).
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint2D
    {
        internal Vector2 m_Point;
        internal Vector2 m_Normal;
        internal Collider2D m_OtherCollider;
        internal Collider2D m_Collider;

        public Vector2 point
        {
            get { return m_Point; }
        }

        public Vector2 normal
        {
            get { return m_Normal; }
        }

        public Collider2D collider
        {
            get { return m_Collider; }
        }

        public Collider2D otherCollider
        {
            get { return m_OtherCollider; }
        }
    }
}
