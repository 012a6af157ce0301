using System.Collections.Generic;
using TavixEngine.Events;

namespace TavixEngine.UI
{
    // Reusable objects of one type; the most recently released is handed out
    // first. Optional actions run on every element handed out and given back.
    internal class ObjectPool<T> where T : new()
    {
        readonly Stack<T> m_Stack = new Stack<T>();
        readonly TavixAction<T> m_ActionOnGet;
        readonly TavixAction<T> m_ActionOnRelease;

        public ObjectPool(TavixAction<T> actionOnGet, TavixAction<T> actionOnRelease)
        {
            m_ActionOnGet = actionOnGet;
            m_ActionOnRelease = actionOnRelease;
        }

        // Elements this pool has made.
        public int CountAll { get; private set; }

        public int CountActive
        {
            get { return CountAll - CountInactive; }
        }

        public int CountInactive
        {
            get { return m_Stack.Count; }
        }

        public T Get()
        {
            T element;
            if (m_Stack.Count == 0)
            {
                element = new T();
                CountAll++;
            }
            else
            {
                element = m_Stack.Pop();
            }
            if (m_ActionOnGet != null)
                m_ActionOnGet(element);
            return element;
        }

        // Only the top of the stack is compared, so a double release is seen
        // when nothing was released in between. Pushed again, the element
        // would later go to two users at once: it is logged and left alone.
        public void Release(T element)
        {
            if (m_Stack.Count > 0 && ReferenceEquals(m_Stack.Peek(), element))
            {
                Debug.LogError(UITexts.kAlreadyReleasedToPool);
                return;
            }
            if (m_ActionOnRelease != null)
                m_ActionOnRelease(element);
            m_Stack.Push(element);
        }
    }
}
