using System;
using System.Collections;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A 3D collision as native physics reports it to scripts: made and filled
    // natively, in this field order.
    [StructLayout(LayoutKind.Sequential)]
    public class Collision
    {
        internal Vector3 m_Impulse;
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;

        public Vector3 impulse
        {
            get { return m_Impulse; }
        }

        public Vector3 relativeVelocity
        {
            get { return m_RelativeVelocity; }
        }

        // The older name of the relative velocity.
        public Vector3 impactForceSum
        {
            get { return m_RelativeVelocity; }
        }

        public Vector3 frictionForceSum
        {
            get { return Vector3.zero; }
        }

        public Rigidbody rigidbody
        {
            get { return m_Rigidbody; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        public ContactPoint[] contacts
        {
            get { return m_Contacts; }
        }

        // The body when it is alive, else the collider.
        public Component other
        {
            get { return m_Rigidbody != null ? (Component)m_Rigidbody : m_Collider; }
        }

        public Transform transform
        {
            get { return m_Rigidbody != null ? m_Rigidbody.transform : m_Collider.transform; }
        }

        public GameObject gameObject
        {
            get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; }
        }

        public virtual IEnumerator GetEnumerator()
        {
            return m_Contacts.GetEnumerator();
        }
    }
}
