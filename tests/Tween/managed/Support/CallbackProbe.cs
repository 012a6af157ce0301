using System.Collections.Generic;

namespace TavixEngine.Tests
{
    // Receives a tween's callback messages and notes each with its argument
    // and the time it came, and whether the tween's table was still listed.
    public class CallbackProbe : MonoBehaviour
    {
        public List<string> calls = new List<string>();
        public List<object> values = new List<object>();
        public List<float> times = new List<float>();
        public List<int> registrySizes = new List<int>();

        void Note(string name, object value)
        {
            calls.Add(name);
            values.Add(value);
            times.Add(Time.time);
            registrySizes.Add(TweenComponent.registry.Count);
        }

        // The engine calls a message without argument only on a method
        // without parameters.
        void Began() { Note("begin", null); }
        void BeganWith(object value) { Note("begin", value); }
        void Stepped(object value) { Note("step", value); }
        void Finished() { Note("finish", null); }

        public string Names(string name)
        {
            var picked = new List<string>();
            for (int i = 0; i < calls.Count; ++i)
                if (calls[i] == name)
                    picked.Add(string.Format(System.Globalization.CultureInfo.InvariantCulture, "{0}", values[i]));
            return string.Join(" ", picked.ToArray());
        }
    }
}
