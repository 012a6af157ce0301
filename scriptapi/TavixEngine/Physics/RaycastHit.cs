using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // What a 3D cast hit (48 bytes, the layout native physics fills; arrays
    // of hits use this stride).
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit
    {
        Vector3 m_Point;
        Vector3 m_Normal;
        uint m_FaceID;
        float m_Distance;
        Vector2 m_UV;
        Collider m_Collider;

        public Vector3 point
        {
            get { return m_Point; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public float distance
        {
            get { return m_Distance; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }
    }
}
