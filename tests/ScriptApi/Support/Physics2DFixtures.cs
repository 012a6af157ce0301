using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Text;

namespace TavixEngine.Tests
{
    // The 2D tests' engine side (tests/ScriptApi/Physics2DTestCalls.cpp).
    public static class TestPhysics2D
    {
        // No gravity, the settings' defaults; the recorder's log cleared.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Begin();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetChangeStopsCallbacks(bool stops);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetQueriesHitTriggers(bool hit);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKinematic(Rigidbody2D body, bool kinematic);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Sleep(Rigidbody2D body);

        // A box collider (the script API has no class of its own for it).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Collider2D AddBox(GameObject go, bool trigger, ref Vector2 size);

        public static void Start()
        {
            Begin();
            ContactRecorder.Reset();
        }

        // A game object at the position with a box (and a recorder).
        public static Collider2D Box(string name, Vector2 position, Transform parent = null, bool trigger = false,
                                     float width = 1f, float height = 1f)
        {
            GameObject go = TestObjects.NewGameObject(name);
            if (parent != null)
                go.transform.parent = parent;
            go.transform.position = new Vector3(position.x, position.y, 0f);
            TestObjects.AddComponent(go, typeof(ContactRecorder));
            Vector2 size = new Vector2(width, height);
            return AddBox(go, trigger, ref size);
        }

        public static Rigidbody2D Body(Component on)
        {
            return (Rigidbody2D)TestObjects.AddComponent(on.gameObject, typeof(Rigidbody2D));
        }
    }

    // Writes every 2D message its game object receives into one log:
    // "receiver.Message(other) ".
    public class ContactRecorder : MonoBehaviour
    {
        public static StringBuilder Log = new StringBuilder();
        // Collisions by "receiver<-other".
        public static Dictionary<string, Collision2D> Collisions = new Dictionary<string, Collision2D>();
        // When set, the first collision enter disables the other collider.
        public static bool DisableOtherOnEnter;

        public static void Reset()
        {
            Log.Length = 0;
            Collisions.Clear();
            DisableOtherOnEnter = false;
        }

        public static string Take()
        {
            string text = Log.ToString();
            Log.Length = 0;
            return text;
        }

        void Note(string message, Component other)
        {
            Log.Append(gameObject.name).Append('.').Append(message).Append('(').Append(other.gameObject.name).Append(") ");
        }

        void OnTriggerEnter2D(Collider2D other) { Note("TriggerEnter", other); }
        void OnTriggerStay2D(Collider2D other) { Note("TriggerStay", other); }
        void OnTriggerExit2D(Collider2D other) { Note("TriggerExit", other); }

        void OnCollisionEnter2D(Collision2D collision)
        {
            Note("CollisionEnter", collision.collider);
            Collisions[gameObject.name + "<-" + collision.collider.gameObject.name] = collision;
            if (DisableOtherOnEnter)
            {
                DisableOtherOnEnter = false;
                collision.collider.enabled = false;
            }
        }
        void OnCollisionStay2D(Collision2D collision) { Note("CollisionStay", collision.collider); }
        void OnCollisionExit2D(Collision2D collision) { Note("CollisionExit", collision.collider); }
    }
}

namespace TavixEngine.Tests
{
    // Steers its game object's Rigidbody2D from FixedUpdate, as a game's
    // swipe handler would.
    public class SteerInFixedUpdate : MonoBehaviour
    {
        void FixedUpdate()
        {
            Rigidbody2D body = (Rigidbody2D)GetComponent(typeof(Rigidbody2D));
            Vector2 velocity = new Vector2(5f, 0f);
            body.INTERNAL_set_velocity(ref velocity);
            CallLog.Add("Steer");
        }
    }
}
