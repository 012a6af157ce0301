using System;
using System.Collections;
using System.Collections.Generic;

namespace TavixEngine.Json
{
    public delegate TValue ThreadSafeCacheValueFactory<TKey, TValue>(TKey key);

    // A read-mostly cache: lookups read the published dictionary without a
    // lock; an addition computes its value outside the lock, then publishes
    // a copy holding it (the first value published for a key wins). The
    // published dictionary is never changed.
    public class ThreadSafeCache<TKey, TValue> : IDictionary<TKey, TValue>
    {
        readonly object m_Lock = new object();
        readonly ThreadSafeCacheValueFactory<TKey, TValue> m_ValueFactory;
        Dictionary<TKey, TValue> m_Dictionary;

        public ThreadSafeCache(ThreadSafeCacheValueFactory<TKey, TValue> valueFactory)
        {
            m_ValueFactory = valueFactory;
        }

        public TValue Get(TKey key)
        {
            Dictionary<TKey, TValue> published = m_Dictionary;
            TValue value;
            if (published != null && published.TryGetValue(key, out value))
                return value;
            return AddValue(key);
        }

        TValue AddValue(TKey key)
        {
            TValue value = m_ValueFactory(key);
            lock (m_Lock)
            {
                if (m_Dictionary == null)
                {
                    var fresh = new Dictionary<TKey, TValue>();
                    fresh[key] = value;
                    m_Dictionary = fresh;
                    return value;
                }
                TValue stored;
                if (m_Dictionary.TryGetValue(key, out stored))
                    return stored;
                var copy = new Dictionary<TKey, TValue>(m_Dictionary);
                copy[key] = value;
                m_Dictionary = copy;
                return value;
            }
        }

        Dictionary<TKey, TValue> Current
        {
            get { return m_Dictionary ?? new Dictionary<TKey, TValue>(); }
        }

        public TValue this[TKey key]
        {
            get { return Get(key); }
            set { throw new NotImplementedException(); }
        }

        public ICollection<TKey> Keys { get { return Current.Keys; } }
        public ICollection<TValue> Values { get { return Current.Values; } }
        public int Count { get { return Current.Count; } }
        public bool IsReadOnly { get { return true; } }
        public bool ContainsKey(TKey key) { return Current.ContainsKey(key); }
        public bool TryGetValue(TKey key, out TValue value)
        {
            value = this[key];
            return true;
        }

        public void Add(TKey key, TValue value) { throw new NotImplementedException(); }
        public bool Remove(TKey key) { throw new NotImplementedException(); }
        public void Add(KeyValuePair<TKey, TValue> item) { throw new NotImplementedException(); }
        public void Clear() { throw new NotImplementedException(); }
        public bool Contains(KeyValuePair<TKey, TValue> item)
        {
            return ((ICollection<KeyValuePair<TKey, TValue>>)Current).Contains(item);
        }
        public void CopyTo(KeyValuePair<TKey, TValue>[] array, int arrayIndex) { throw new NotImplementedException(); }
        public bool Remove(KeyValuePair<TKey, TValue> item) { throw new NotImplementedException(); }

        public IEnumerator<KeyValuePair<TKey, TValue>> GetEnumerator() { return Current.GetEnumerator(); }
        IEnumerator IEnumerable.GetEnumerator() { return Current.GetEnumerator(); }
    }
}
