using System;
using System.Collections;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    // Unique elements with O(1) add, membership test and removal: an array
    // for the order and a dictionary from each element to its position.
    // Removal moves the last element into the gap, so the order is kept only
    // until the first removal; callers that need an order sort. The array is
    // the set's own (not a List) because the registries touch it for every
    // element every frame: no version counter, one bounds check.
    internal class IndexedSet<T> : IList<T>
    {
        const int kInitialCapacity = 4;

        T[] m_List = new T[kInitialCapacity];
        int m_Count;
        readonly Dictionary<T, int> m_Dictionary = new Dictionary<T, int>();
        Comparison<T> m_SortComparison;
        IComparer<T> m_SortComparer;

        // For an item known to be absent. A present one throws before
        // anything changes, so the array and the dictionary stay in step.
        public void Add(T item)
        {
            if (!m_Dictionary.TryAdd(item, m_Count))
                throw new ArgumentException(UITexts.kIndexedSetDuplicate, "item");
            Append(item);
        }

        // One dictionary operation per add, test and removal, plus one to
        // renumber the element moved into a removed one's place.
        public bool AddUnique(T item)
        {
            if (!m_Dictionary.TryAdd(item, m_Count))
                return false;
            Append(item);
            return true;
        }

        public bool Remove(T item)
        {
            int index;
            if (!m_Dictionary.Remove(item, out index))
                return false;
            FillGap(index);
            return true;
        }

        public void RemoveAt(int index)
        {
            CheckIndex(index);
            m_Dictionary.Remove(m_List[index]);
            FillGap(index);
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
            Array.Clear(m_List, 0, m_Count);
            m_Count = 0;
            m_Dictionary.Clear();
        }

        public int Count
        {
            get { return m_Count; }
        }

        public bool IsReadOnly
        {
            get { return false; }
        }

        public void CopyTo(T[] array, int arrayIndex)
        {
            Array.Copy(m_List, 0, array, arrayIndex, m_Count);
        }

        public T this[int index]
        {
            get
            {
                CheckIndex(index);
                return m_List[index];
            }
            set
            {
                CheckIndex(index);
                // A value held at another position would then be held twice:
                // refused before anything changes.
                int present;
                if (m_Dictionary.TryGetValue(value, out present))
                {
                    if (present == index)
                        return;
                    throw new ArgumentException(UITexts.kIndexedSetDuplicate, "value");
                }
                m_Dictionary.Remove(m_List[index]);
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
            while (i < m_Count)
            {
                T item = m_List[i];
                if (match(item))
                    Remove(item);
                else
                    ++i;
            }
        }

        // An unstable in-place sort, then every position renumbered. The
        // comparer wrapping the comparison is kept for the next call with
        // the same one: the registry sorts every frame and allocates nothing.
        public void Sort(Comparison<T> sortLayoutFunction)
        {
            if (m_SortComparison != sortLayoutFunction)
            {
                m_SortComparer = Comparer<T>.Create(sortLayoutFunction);
                m_SortComparison = sortLayoutFunction;
            }
            Array.Sort(m_List, 0, m_Count, m_SortComparer);
            for (int i = 0; i < m_Count; ++i)
                m_Dictionary[m_List[i]] = i;
        }

        void CheckIndex(int index)
        {
            if ((uint)index >= (uint)m_Count)
                throw new ArgumentOutOfRangeException("index", index, UITexts.kIndexedSetIndex);
        }

        void Append(T item)
        {
            if (m_Count == m_List.Length)
                Array.Resize(ref m_List, m_List.Length * 2);
            m_List[m_Count++] = item;
        }

        // The last element takes the place of the one removed at index.
        void FillGap(int index)
        {
            int last = m_Count - 1;
            if (index != last)
            {
                T moved = m_List[last];
                m_List[index] = moved;
                m_Dictionary[moved] = index;
            }
            m_List[last] = default(T);
            m_Count = last;
        }
    }
}
