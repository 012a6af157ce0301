using System;
using TavixEngine.Events;

namespace TavixEngine.Tests
{
    // The targets of the event tests: an engine object whose methods write
    // what they received into the CallLog, prefixed with its tag.
    public class EventRecorder : ScriptableObject
    {
        public string tag = "r";

        void Ping() { CallLog.Add(tag + ".Ping"); }
        public void Clicked() { CallLog.Add(tag + ".Clicked"); }
        public void TakeFloat(float value) { CallLog.Add(tag + ".float:" + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        public void TakeInt(int value) { CallLog.Add(tag + ".int:" + value); }
        public void TakeString(string value) { CallLog.Add(tag + ".string:" + (value ?? "null")); }
        public void TakeBool(bool value) { CallLog.Add(tag + ".bool:" + value); }
        public void TakeObject(Object value) { CallLog.Add(tag + ".object:" + Describe(value)); }
        public void TakeRecorder(EventRecorder value) { CallLog.Add(tag + ".recorder:" + Describe(value)); }
        public void TakeTwo(string first, string second) { CallLog.Add(tag + ".two:" + first + "," + second); }

        static string Describe(Object value)
        {
            return ReferenceEquals(value, null) ? "null" : ((EventRecorder)value).tag;
        }

        public static EventRecorder Make(string tag)
        {
            EventRecorder recorder = CreateInstance<EventRecorder>();
            recorder.tag = tag;
            return recorder;
        }
    }

    // The base's Set(float) is private, so the lookup on PrimitiveSetter
    // finds only Set(object), which accepts a float but is not primitive:
    // the search goes on to the base.
    public class PrimitiveSetterBase : ScriptableObject
    {
        void Set(float value) { CallLog.Add("base.Set(float):" + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
    }

    public class PrimitiveSetter : PrimitiveSetterBase
    {
        public void Set(object value) { CallLog.Add("Set(object)"); }
    }

    // An owner whose event field is stored with its serialized calls.
    public class EventOwner : MonoBehaviour
    {
        public TavixEvent<float> changed = new TavixEvent<float>();
    }
}
