using System;
using System.Collections;
using System.Collections.Generic;

namespace TavixEngine.Json
{
    // A JSON object of the tree: a string-keyed dictionary forwarding to one
    // inner dictionary.
    public class JsonValueMap : IDictionary<string, object>
    {
        readonly Dictionary<string, object> m_Members;

        public JsonValueMap()
        {
            m_Members = new Dictionary<string, object>();
        }

        public void Add(string key, object value) { m_Members.Add(key, value); }
        public bool ContainsKey(string key) { return m_Members.ContainsKey(key); }
        public ICollection<string> Keys { get { return m_Members.Keys; } }
        public bool Remove(string key) { return m_Members.Remove(key); }
        public bool TryGetValue(string key, out object value) { return m_Members.TryGetValue(key, out value); }
        public ICollection<object> Values { get { return m_Members.Values; } }

        public object this[string key]
        {
            get { return m_Members[key]; }
            set { m_Members[key] = value; }
        }

        public void Add(KeyValuePair<string, object> item) { m_Members.Add(item.Key, item.Value); }
        public void Clear() { m_Members.Clear(); }

        // The key is present and holds the very same object.
        public bool Contains(KeyValuePair<string, object> item)
        {
            object value;
            return m_Members.TryGetValue(item.Key, out value) && ReferenceEquals(value, item.Value);
        }

        public void CopyTo(KeyValuePair<string, object>[] array, int arrayIndex)
        {
            if (array == null)
                throw new ArgumentNullException("array");
            int i = arrayIndex;
            foreach (KeyValuePair<string, object> pair in this)
                array[i++] = pair;
        }

        public int Count { get { return m_Members.Count; } }
        public bool IsReadOnly { get { return false; } }

        // The entry of the pair's key goes, whatever its value.
        public bool Remove(KeyValuePair<string, object> item) { return m_Members.Remove(item.Key); }

        public IEnumerator<KeyValuePair<string, object>> GetEnumerator() { return m_Members.GetEnumerator(); }
        IEnumerator IEnumerable.GetEnumerator() { return m_Members.GetEnumerator(); }

        public override string ToString()
        {
            return JsonText.Write(this);
        }
    }
}
