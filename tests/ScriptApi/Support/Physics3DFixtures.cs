using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Text;

namespace TavixEngine.Tests
{
    // The engine side of the 3D physics tests: a physics manager over the
    // scene, its fixed step, and the collider settings the script API has no
    // members for.
    public static class TestPhysics3D
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Collider AddBox(GameObject go, bool trigger, ref Vector3 size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetEnabled(Collider collider, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTrigger(Collider collider, bool trigger);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Recreate(Collider collider);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void VelocityOf(Rigidbody body, out Vector3 velocity);

        // A game object at the position with a box and a recorder.
        public static Collider Box(string name, Vector3 position, Transform parent = null, bool trigger = false,
                                   float size = 1f)
        {
            GameObject go = TestObjects.NewGameObject(name);
            if (parent != null)
                go.transform.parent = parent;
            go.transform.position = position;
            TestObjects.AddComponent(go, typeof(ContactRecorder3D));
            Vector3 extent = new Vector3(size, size, size);
            return AddBox(go, trigger, ref extent);
        }

        public static Rigidbody Body(Component on)
        {
            return (Rigidbody)TestObjects.AddComponent(on.gameObject, typeof(Rigidbody));
        }
    }

    // Writes every 3D enter, exit and collision message its game object
    // receives into one log: "receiver.Message(other) ".
    public class ContactRecorder3D : MonoBehaviour
    {
        public static StringBuilder Log = new StringBuilder();
        public static Dictionary<string, Collision> Collisions = new Dictionary<string, Collision>();
        // When set, the first trigger enter destroys the other collider's
        // object the deferred way and tries the immediate way too.
        public static bool DestroyOtherOnEnter;
        public static string DestroyImmediateError;

        public static void Reset()
        {
            Log.Length = 0;
            Collisions.Clear();
            DestroyOtherOnEnter = false;
            DestroyImmediateError = null;
        }

        public static string Take()
        {
            string text = Log.ToString();
            Log.Length = 0;
            return text;
        }

        public static int Count(string log, string entry)
        {
            int count = 0;
            for (int at = log.IndexOf(entry); at >= 0; at = log.IndexOf(entry, at + 1))
                ++count;
            return count;
        }

        internal void Note(string message, Component other)
        {
            Log.Append(gameObject.name).Append('.').Append(message).Append('(').Append(other.gameObject.name).Append(") ");
        }

        void OnTriggerEnter(Collider other)
        {
            Note("TriggerEnter", other);
            if (DestroyOtherOnEnter)
            {
                DestroyOtherOnEnter = false;
                try
                {
                    Object.DestroyImmediate(other);
                }
                catch (System.Exception e)
                {
                    DestroyImmediateError = e.GetType().Name;
                }
                Object.Destroy(other.gameObject);
            }
        }
        void OnTriggerExit(Collider other) { Note("TriggerExit", other); }

        void OnCollisionEnter(Collision collision)
        {
            Note("CollisionEnter", collision.collider);
            Collisions[gameObject.name + "<-" + collision.collider.gameObject.name] = collision;
        }
        void OnCollisionExit(Collision collision) { Note("CollisionExit", collision.collider); }
    }

    // Hears trigger stays.
    public class StayRecorder3D : MonoBehaviour
    {
        void OnTriggerStay(Collider other)
        {
            ContactRecorder3D.Log.Append(gameObject.name).Append(".TriggerStay(").Append(other.gameObject.name).Append(") ");
        }
    }
}
