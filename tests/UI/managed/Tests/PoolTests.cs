using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class PoolTests
    {
        public sealed class Pooled
        {
            public int gets;
            public int releases;
        }

        // Element types of these tests' own, so the process-wide list pools of
        // other tests are not shared.
        public sealed class ListElementA
        {
        }

        public sealed class ListElementB
        {
        }

        [Test]
        public void CountsFollowGetAndReleaseAndTheLastReleasedComesFirst()
        {
            var pool = new ObjectPool<Pooled>(p => p.gets++, p => p.releases++);
            Pooled first = pool.Get();
            Pooled second = pool.Get();
            Assert.AreNotEqual(null, first);
            Assert.IsFalse(ReferenceEquals(first, second));
            Assert.AreEqual(2, pool.CountAll);
            Assert.AreEqual(2, pool.CountActive);
            Assert.AreEqual(0, pool.CountInactive);

            pool.Release(first);
            pool.Release(second);
            Assert.AreEqual(0, pool.CountActive);
            Assert.AreEqual(2, pool.CountInactive);
            Assert.AreEqual(1, second.releases);

            Assert.AreSame(second, pool.Get());
            Assert.AreEqual(2, pool.CountAll);
            Assert.AreEqual(2, second.gets);
        }

        [Test]
        public void ASecondReleaseInARowIsLoggedAndIgnored()
        {
            var pool = new ObjectPool<Pooled>(null, p => p.releases++);
            Pooled element = pool.Get();
            pool.Release(element);
            LoggedEntry error = TestLog.Single(() => pool.Release(element));
            Assert.AreEqual(0, error.type, "an error");
            Assert.AreEqual(1, pool.CountInactive);
            Assert.AreEqual(1, element.releases);
            // Handed out once, not to two users.
            Pooled next = pool.Get();
            Assert.AreSame(element, next);
            Assert.IsFalse(ReferenceEquals(next, pool.Get()));
        }

        [Test]
        public void AListFromTheListPoolIsEmptyAndKeepsItsCapacity()
        {
            List<ListElementA> list = ListPool<ListElementA>.Get();
            for (int i = 0; i < 100; ++i)
                list.Add(new ListElementA());
            int capacity = list.Capacity;
            ListPool<ListElementA>.Release(list);
            List<ListElementA> again = ListPool<ListElementA>.Get();
            Assert.AreSame(list, again);
            Assert.AreEqual(0, again.Count);
            Assert.AreEqual(capacity, again.Capacity);
            ListPool<ListElementA>.Release(again);
        }

        [Test]
        public void ListPoolsArePerElementType()
        {
            List<ListElementA> a = ListPool<ListElementA>.Get();
            List<ListElementB> b = ListPool<ListElementB>.Get();
            List<int> ints = ListPool<int>.Get();
            Assert.AreEqual(0, ints.Count);
            ListPool<int>.Release(ints);
            ListPool<ListElementB>.Release(b);
            ListPool<ListElementA>.Release(a);
            List<ListElementA> again = ListPool<ListElementA>.Get();
            Assert.AreSame(a, again);
            ListPool<ListElementA>.Release(again);
        }
    }
}
