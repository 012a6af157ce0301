using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // What a 2D cast hit (40 bytes, the layout native physics fills).
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit2D
    {
        Vector2 m_Centroid;
        Vector2 m_Point;
        Vector2 m_Normal;
        float m_Distance;
        float m_Fraction;
        Collider2D m_Collider;

        public Vector2 point
        {
            get { return m_Point; }
        }

        public Vector2 normal
        {
            get { return m_Normal; }
        }

        public float fraction
        {
            get { return m_Fraction; }
        }

        public Collider2D collider
        {
            get { return m_Collider; }
        }

        // The hit collider's body; null when the collider is gone.
        public Rigidbody2D rigidbody
        {
            get { return m_Collider != null ? m_Collider.attachedRigidbody : null; }
        }

        // The body's transform, else the collider's, else null.
        public Transform transform
        {
            get
            {
                Rigidbody2D body = rigidbody;
                if (body != null)
                    return body.transform;
                if (m_Collider != null)
                    return m_Collider.transform;
                return null;
            }
        }
    }
}
