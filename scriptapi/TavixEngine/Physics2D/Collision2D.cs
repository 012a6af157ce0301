using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A 2D collision as native physics reports it to scripts: made and filled
    // natively, in this field order.
    [StructLayout(LayoutKind.Sequential)]
    public class Collision2D
    {
        internal Rigidbody2D m_Rigidbody;
        internal Collider2D m_Collider;
        internal ContactPoint2D[] m_Contacts;
        internal Vector2 m_RelativeVelocity;
        internal bool m_Enabled;

        public Rigidbody2D rigidbody
        {
            get { return m_Rigidbody; }
        }

        public Collider2D collider
        {
            get { return m_Collider; }
        }

        public ContactPoint2D[] contacts
        {
            get { return m_Contacts; }
        }

        public Vector2 relativeVelocity
        {
            get { return m_RelativeVelocity; }
        }

        public bool enabled
        {
            get { return m_Enabled; }
        }

        // The body's when it is alive, else the collider's.
        public Transform transform
        {
            get { return m_Rigidbody != null ? m_Rigidbody.transform : m_Collider.transform; }
        }

        public GameObject gameObject
        {
            get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; }
        }
    }
}
