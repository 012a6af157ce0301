using System;
using System.Collections;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class IndexedSetTests
    {
        sealed class Item
        {
            public readonly string name;

            public Item(string name)
            {
                this.name = name;
            }
        }

        readonly Item a = new Item("a"), b = new Item("b"), c = new Item("c"), d = new Item("d");

        IndexedSet<Item> Set(params Item[] items)
        {
            var set = new IndexedSet<Item>();
            foreach (Item item in items)
                set.Add(item);
            return set;
        }

        // The elements in order, each checked against its recorded position.
        static string Show(IndexedSet<Item> set)
        {
            var names = new List<string>();
            for (int i = 0; i < set.Count; ++i)
            {
                Assert.AreEqual(i, set.IndexOf(set[i]), "position of " + set[i].name);
                names.Add(set[i].name);
            }
            return string.Join("", names);
        }

        [Test]
        public void RemovalMovesTheLastElementIntoTheGap()
        {
            var cases = new[]
            {
                new { remove = b, left = "ac" },
                new { remove = a, left = "cb" },
                new { remove = c, left = "ab" },
            };
            foreach (var entry in cases)
            {
                IndexedSet<Item> set = Set(a, b, c);
                Assert.IsTrue(set.Remove(entry.remove), entry.remove.name);
                Assert.AreEqual(entry.left, Show(set), "removing " + entry.remove.name);
                Assert.IsFalse(set.Contains(entry.remove));
                Assert.AreEqual(-1, set.IndexOf(entry.remove));
            }
        }

        [Test]
        public void AbsentItemsAreNotFoundAndNotRemoved()
        {
            IndexedSet<Item> set = Set(a, b);
            Assert.AreEqual(-1, set.IndexOf(c));
            Assert.IsFalse(set.Remove(c));
            Assert.AreEqual("ab", Show(set));
            Assert.IsFalse(set.AddUnique(a), "present");
            Assert.IsTrue(set.AddUnique(c));
            Assert.AreEqual("abc", Show(set));
        }

        [Test]
        public void AddOfAPresentItemThrowsAndChangesNothing()
        {
            IndexedSet<Item> set = Set(a, b);
            Assert.Throws<ArgumentException>(() => set.Add(a));
            Assert.AreEqual("ab", Show(set));
            set.Remove(a);
            Assert.AreEqual("b", Show(set), "no stale copy of a is left in the list");
            Assert.Throws<ArgumentNullException>(() => set.Add(null));
            Assert.AreEqual("b", Show(set));
        }

        [Test]
        public void RemoveAllTestsEveryElementOnce()
        {
            IndexedSet<Item> set = Set(a, b, c, d);
            var tested = new List<string>();
            set.RemoveAll(item => { tested.Add(item.name); return item == c || item == d; });
            Assert.AreEqual("ab", Show(set));
            Assert.AreEqual("abcd", string.Join("", tested));

            set = Set(a, b, c, d);
            set.RemoveAll(item => true);
            Assert.AreEqual(0, set.Count);
            Assert.IsFalse(set.Contains(a));
        }

        [Test]
        public void SortRenumbersThePositions()
        {
            IndexedSet<Item> set = Set(c, a, d, b);
            set.Sort((x, y) => string.CompareOrdinal(x.name, y.name));
            Assert.AreEqual("abcd", Show(set));
        }

        [Test]
        public void WritingAnElementReplacesItsMapping()
        {
            IndexedSet<Item> set = Set(a, b, c);
            set[1] = d;
            Assert.IsFalse(set.Contains(b));
            Assert.AreEqual(1, set.IndexOf(d));
            Assert.AreEqual("adc", Show(set));
            // A value held elsewhere would be held twice: refused, nothing changes.
            Assert.Throws<ArgumentException>(() => set[0] = c);
            Assert.AreEqual("adc", Show(set));
            set[2] = c;
            Assert.AreEqual("adc", Show(set), "the same value at its own place");
            Assert.Throws<ArgumentOutOfRangeException>(() => set[3] = b);
            Assert.Throws<ArgumentOutOfRangeException>(() => { Item item = set[-1]; });
            Assert.Throws<ArgumentOutOfRangeException>(() => set.RemoveAt(3));
        }

        [Test]
        public void InsertAndEnumerationAreRefused()
        {
            IndexedSet<Item> set = Set(a, b);
            Assert.Throws<NotSupportedException>(() => set.Insert(0, c));
            Assert.Throws<NotImplementedException>(() => set.GetEnumerator());
            Assert.Throws<NotImplementedException>(() => ((IEnumerable)set).GetEnumerator());
            Assert.Throws<NotImplementedException>(() => { foreach (Item item in set) { } });
            Assert.AreEqual("ab", Show(set));
        }

        [Test]
        public void CopyToAndClear()
        {
            IndexedSet<Item> set = Set(a, b);
            var array = new Item[3];
            set.CopyTo(array, 1);
            Assert.IsNull(array[0]);
            Assert.AreSame(a, array[1]);
            Assert.AreSame(b, array[2]);
            Assert.Throws<ArgumentException>(() => set.CopyTo(array, 2));
            set.Clear();
            Assert.AreEqual(0, set.Count);
            Assert.IsTrue(set.AddUnique(a), "the dictionary was cleared too");
            Assert.IsFalse(set.IsReadOnly);
        }
    }
}
