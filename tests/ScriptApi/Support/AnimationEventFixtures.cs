// Script classes for the animation event tests (AnimationEventTests.cpp) and
// fuzz_animation_events: handlers of every parameter kind, each recording
// what it received in EventLog.
using System.Collections;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    public static class EventLog
    {
        static string s_Calls = "";

        public static void Add(string call)
        {
            s_Calls = s_Calls.Length == 0 ? call : s_Calls + "|" + call;
        }

        public static string Take()
        {
            string calls = s_Calls;
            s_Calls = "";
            return calls;
        }

        // Set by a test: a component the next OnDestroyOther handler destroys at once.
        public static Object destroyTarget;
        public static void SetDestroyTarget(Object target) { destroyTarget = target; }
    }

    public enum EventMode
    {
        Idle = 0,
        Run = 7,
    }

    public class Probe : MonoBehaviour
    {
        static string F(float value)
        {
            return value.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        public void OnNothing() { EventLog.Add(name + ":none"); }
        public void OnTime(float value) { EventLog.Add(F(value)); }
        public void OnFloat(float value) { EventLog.Add("float " + F(value)); }
        public void OnInt(int value) { EventLog.Add("int " + value); }
        public void OnString(string value) { EventLog.Add("string " + (value == null ? "null" : value)); }
        public void OnMode(EventMode mode) { EventLog.Add("enum " + mode); }
        public void OnTransform(Transform target) { EventLog.Add("transform " + (target == null ? "null" : target.name)); }
        public void OnHit(int a, int b) { EventLog.Add("two"); }
        public void OnThrow() { EventLog.Add("throw"); throw new System.InvalidOperationException("handler failed"); }

        public void OnEvent(AnimationEvent e)
        {
            AnimatorStateInfo state = e.stateInfo;
            AnimatorClipInfo clip = e.clipInfo;
            EventLog.Add("event " + e.firedByAnimator + " " + e.firedByLegacyAnimation + " " + F(e.time) + " " +
                         e.functionName + " " + e.stringParameter + " " + F(e.floatParameter) + " " + e.intParameter + " " +
                         (int)e.messageOptions + " " + (e.objectReferenceParameter == null ? "null" : e.objectReferenceParameter.name) +
                         " state " + state.stateNameHash + " " + state.fullPathHash + " " + F(state.normalizedStateTime) +
                         " " + state.loop + " clip " + clip.clipInstanceID + " " + F(clip.weight));
        }

        public void OnDestroyOther()
        {
            DestroyImmediate(EventLog.destroyTarget);
            EventLog.Add("destroyed " + (EventLog.destroyTarget == null ? "yes" : "no"));
        }

        public IEnumerator OnRoutine()
        {
            EventLog.Add("routine 0");
            yield return null;
            EventLog.Add("routine 1");
            yield return null;
            EventLog.Add("routine 2");
        }

        // Changes the firing clip's list from inside a handler.
        public void OnClearEvents(int clipID)
        {
            EventLog.Add("clear");
            ClearClipEvents(clipID);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void ClearClipEvents(int clipID);
    }

    // A second script class with some of the same handlers.
    public class OtherProbe : MonoBehaviour
    {
        public void OnNothing() { EventLog.Add(name + ":other"); }
    }
}
