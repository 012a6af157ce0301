// Script classes that record the messages and calls by name they receive,
// for the native message tests (ScriptMessageTests.cpp); MessageProbe's
// helpers are that file's test internal calls.
using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    public static class MessageProbe
    {
        // A new child game object of the component's game object's parent
        // (siblingOfOwner) or of its own game object, with a behaviour of the type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddChild(Component component, Type receiver, bool siblingOfOwner);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyGameObjectOf(Component component);
    }

    public class ByNameReceiver : MonoBehaviour
    {
        void TakesFloat(float value) { CallLog.Add("float " + value.ToString("0.0", CultureInfo.InvariantCulture)); }
        void TakesInt(int value) { CallLog.Add("int " + value); }
        void TakesLong(long value) { CallLog.Add("long " + value); }
        void TakesTwo(int a, int b) { CallLog.Add("two"); }
        void NoArguments() { CallLog.Add("none"); }
        IEnumerator Routine(int steps)
        {
            for (int i = 0; i < steps; ++i)
            {
                CallLog.Add("step " + i);
                yield return null;
            }
        }
    }

    public class MessageRecorder : MonoBehaviour
    {
        void OnWillRenderObject() { CallLog.Add("WillRender"); }
        void OnControllerColliderHit(GameObject hit) { CallLog.Add(hit == null ? "HitNull" : "HitObject"); }
        IEnumerator OnCollisionEnter()
        {
            CallLog.Add("Collision");
            yield return null;
            CallLog.Add("CollisionResumed");
        }
    }

    public class InvokeTarget : MonoBehaviour
    {
        void Ping() { CallLog.Add("Ping"); }
        void Other() { CallLog.Add("Other"); }
        void Takes(int value) { CallLog.Add("Takes"); }
    }

    public class PingRecorder : MonoBehaviour
    {
        void Ping() { CallLog.Add("Recorder"); }
    }

    public class DestroysOwnGameObjectOnPing : MonoBehaviour
    {
        void Ping()
        {
            CallLog.Add("Destroyer");
            MessageProbe.DestroyGameObjectOf(this);
        }
    }

    public class AddsChildOnPing : MonoBehaviour
    {
        void Ping()
        {
            CallLog.Add("Parent");
            MessageProbe.AddChild(this, typeof(AddsSiblingOnPing), false);
        }
    }

    public class AddsSiblingOnPing : MonoBehaviour
    {
        void Ping()
        {
            CallLog.Add("Child");
            MessageProbe.AddChild(this, typeof(PingRecorder), true);
        }
    }
}
