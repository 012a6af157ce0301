using System;
using System.Collections;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    // Unique elements with O(1) add, membership test and removal: a list for
    // the order and a dictionary from each element to its position. Removal
    // moves the last element into the gap, so the order is kept only until
    // the first removal; callers that need an order sort.
    internal class IndexedSet<T> : IList<T>
    {
        readonly List<T> m_List = new List<T>();
        readonly Dictionary<T, int> m_Dictionary = new Dictionary<T, int>();

        // For an item known to be absent. A present one throws before
        // anything changes, so the list and the dictionary stay in step.
        public void Add(T item)
        {
            if (m_Dictionary.ContainsKey(item))
                throw new ArgumentException(UITexts.kIndexedSetDuplicate, "item");
            m_Dictionary.Add(item, m_List.Count);
            m_List.Add(item);
        }

        public bool AddUnique(T item)
        {
            if (m_Dictionary.ContainsKey(item))
                return false;
            m_Dictionary.Add(item, m_List.Count);
            m_List.Add(item);
            return true;
        }

        public bool Remove(T item)
        {
            int index;
            if (!m_Dictionary.TryGetValue(item, out index))
                return false;
            RemoveAt(index);
            return true;
        }

        public void RemoveAt(int index)
        {
            T item = m_List[index];
            m_Dictionary.Remove(item);
            int last = m_List.Count - 1;
            if (index != last)
            {
                T moved = m_List[last];
                m_List[index] = moved;
                m_Dictionary[moved] = index;
            }
            m_List.RemoveAt(last);
        }

        public bool Contains(T item)
        {
            return m_Dictionary.ContainsKey(item);
        }

        public int IndexOf(T item)
        {
            int index;
            return m_Dictionary.TryGetValue(item, out index) ? index : -1;
        }

        public void Clear()
        {
            m_List.Clear();
            m_Dictionary.Clear();
        }

        public int Count
        {
            get { return m_List.Count; }
        }

        public bool IsReadOnly
        {
            get { return false; }
        }

        public void CopyTo(T[] array, int arrayIndex)
        {
            m_List.CopyTo(array, arrayIndex);
        }

        public T this[int index]
        {
            get { return m_List[index]; }
            set
            {
                T old = m_List[index];
                // A value held at another position would then be held twice:
                // refused before anything changes.
                int present;
                if (m_Dictionary.TryGetValue(value, out present))
                {
                    if (present == index)
                        return;
                    throw new ArgumentException(UITexts.kIndexedSetDuplicate, "value");
                }
                m_Dictionary.Remove(old);
                m_List[index] = value;
                m_Dictionary.Add(value, index);
            }
        }

        public void Insert(int index, T item)
        {
            throw new NotSupportedException(UITexts.kIndexedSetInsert);
        }

        public IEnumerator<T> GetEnumerator()
        {
            throw new NotImplementedException(UITexts.kIndexedSetEnumeration);
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            throw new NotImplementedException(UITexts.kIndexedSetEnumeration);
        }

        // Tests each element once; a removed element's place takes the former
        // last element, which is tested next.
        public void RemoveAll(Predicate<T> match)
        {
            int i = 0;
            while (i < m_List.Count)
            {
                T item = m_List[i];
                if (match(item))
                    Remove(item);
                else
                    ++i;
            }
        }

        public void Sort(Comparison<T> sortLayoutFunction)
        {
            m_List.Sort(sortLayoutFunction);
            for (int i = 0; i < m_List.Count; ++i)
                m_Dictionary[m_List[i]] = i;
        }
    }
}
