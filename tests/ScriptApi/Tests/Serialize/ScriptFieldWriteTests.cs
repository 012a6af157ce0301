using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class ScriptFieldWriteTests
    {
        static string Hex(byte[] bytes) { return ScriptFieldTransferProbe.Hex(bytes); }
        static byte[] Written(object target, bool fileForm = false) { return ScriptFieldTransferProbe.Written(target, fileForm); }

        [Test]
        public void EveryKindWritesTheBytesItWasReadFrom()
        {
            GameObject go = TestObjects.NewGameObject("referenced");
            byte[] stored = ScriptFieldReadTests.ZooBytes(go.GetInstanceID(), 0, 0, false, "b").ToArray();
            var zoo = new FieldZoo();
            ScriptFieldProbe.Read(zoo, stored, false);
            FieldZoo.Calls.Clear();
            Assert.AreEqual(Hex(stored), Hex(Written(zoo)));
            // The zoo's callback first, then each node's before its own fields.
            Assert.AreEqual("before zoo,before node,before node,before node", string.Join(",", FieldZoo.Calls.ToArray()));
        }

        [Test]
        public void WrittenFieldsReadBackEqualAndWriteTwiceTheSame()
        {
            GameObject go = TestObjects.NewGameObject("referenced");
            // Refused references and invalid UTF-8 on the way in.
            byte[] stored = ScriptFieldReadTests.ZooBytes(go.GetInstanceID(), ScriptFieldProbe.TransformIDOf(go),
                                                          go.GetInstanceID()).ToArray();
            var zoo = new FieldZoo();
            ScriptFieldProbe.Read(zoo, stored, false);
            byte[] first = Written(zoo);
            Assert.AreEqual(Hex(first), Hex(Written(zoo)));
            var copy = new FieldZoo();
            Assert.AreEqual(first.Length, ScriptFieldProbe.Read(copy, first, false));
            ScriptFieldReadTests.CheckZoo(copy, go);
            Assert.AreEqual(Hex(first), Hex(Written(copy)));
        }

        [Test]
        public void StringsWriteTheirLengthBytesAndPadding()
        {
            var cases = new[]
            {
                new { text = "abc", bytes = "03-00-00-00-61-62-63-00" },
                new { text = (string)null, bytes = "00-00-00-00" },
                new { text = "", bytes = "00-00-00-00" },
                new { text = "abcd", bytes = "04-00-00-00-61-62-63-64" },
                new { text = "a\0bc", bytes = "01-00-00-00-61-00-00-00" },
                new { text = "\U0001F600", bytes = "04-00-00-00-F0-9F-98-80" },
            };
            foreach (var c in cases)
            {
                var holder = new OneString { s = c.text };
                Assert.AreEqual(c.bytes, Hex(Written(holder)), c.text);
                Assert.AreSame(c.text, holder.s);
            }
        }

        [Test]
        public void ArraysWriteTheirCountElementsAndPadding()
        {
            var list = new List<int>(8) { 7, 8, 9 };
            var shapes = new ArrayShapes
            {
                bools = new[] { true, false, true, true, false },
                shorts = new short[] { 1, 2, 3 },
                list = list,
                names = new[] { "a", null, "abcd" },
                jagged = new[] { new[] { 1 } },
                square = new int[2, 2],
            };
            var expected = new StoredBytes();
            expected.Int(5).Raw(1, 0, 1, 1, 0).Align();        // 4 + 5 + 3
            expected.Int(3).Shorts(1, 2, 3).Align();           // 4 + 6 + 2
            expected.Int(3).Int(7).Int(8).Int(9);              // the count, not the capacity
            expected.Int(0).Int(0);                            // null array, null list
            expected.Int(3).String("a").String("").String("abcd");
            // Arrays of arrays and multi-dimensional arrays write nothing.
            Assert.AreEqual(Hex(expected.ToArray()), Hex(Written(shapes)));
            Assert.IsNull(shapes.none);
            Assert.IsNull(shapes.noneList);
            Assert.AreSame(list, shapes.list);
            Assert.AreEqual(8, list.Capacity);
        }

        // Elements of a class that stores nothing are written as the count
        // alone, in either byte order, and read back as that many elements,
        // however few bytes follow the count.
        [Test]
        public void ArraysOfClassesThatStoreNothingReadBackTheirCount()
        {
            var holder = new HoldsStoresNothing
            {
                before = 42,
                items = new[] { new StoresNothing(), new StoresNothing(), new StoresNothing(), new StoresNothing(), new StoresNothing() },
                list = new List<StoresNothing> { new StoresNothing(), new StoresNothing() },
            };
            byte[] written = Written(holder);
            Assert.AreEqual(Hex(new StoredBytes().Int(42).Int(5).Int(2).ToArray()), Hex(written));
            var copy = new HoldsStoresNothing();
            Assert.AreEqual(written.Length, ScriptFieldProbe.Read(copy, written, false));
            Assert.AreEqual(42, copy.before);
            Assert.AreEqual(5, copy.items.Length);
            Assert.AreEqual(2, copy.list.Count);
            Assert.IsTrue(copy.items[4] != null && copy.list[1] != null);
            Assert.AreEqual(Hex(written), Hex(Written(copy)));

            byte[] swapped = new StoredBytes(true).Int(42).Int(5).Int(2).ToArray();
            var swappedCopy = new HoldsStoresNothing();
            Assert.AreEqual(swapped.Length, ScriptFieldTransferProbe.ReadSwapped(swappedCopy, swapped));
            Assert.AreEqual(5, swappedCopy.items.Length);
            Assert.AreEqual(2, swappedCopy.list.Count);

            // A count no data holds is still corrupt: nothing is made.
            var corrupt = new HoldsStoresNothing();
            ScriptFieldProbe.Read(corrupt, new StoredBytes().Int(42).Int(int.MaxValue).Int(2).ToArray(), false);
            Assert.AreEqual(0, corrupt.items.Length);
            Assert.AreEqual(0, corrupt.list.Count);
        }

        [Test]
        public void NullValuesWriteDefaultsAndOnlyNestedObjectsAreFilledIn()
        {
            var values = new NullValues { nodes = new ZooNode[2], curves = new AnimationCurve[1] };
            ZooNode.ConstructorRuns = 0;
            var expected = new StoredBytes();
            expected.Int(0).Int(2).Int(2).Int(4);              // curve: no keys, modes of a new curve
            expected.Int(0).Int(0).Int(0).Int(0);              // offset
            expected.Reference(0);                             // go
            expected.Int(0).String("");                        // node, made by its constructor
            expected.Int(2).Int(0).String("").Int(0).String(""); // nodes
            expected.Int(1).Int(0).Int(2).Int(2).Int(4);       // curves
            Assert.AreEqual(Hex(expected.ToArray()), Hex(Written(values)));
            Assert.IsNull(values.curve);
            Assert.IsNull(values.offset);
            Assert.IsNull(values.curves[0]);
            Assert.IsNotNull(values.node);
            Assert.IsNotNull(values.nodes[0]);
            Assert.IsNotNull(values.nodes[1]);
            Assert.AreEqual(3, ZooNode.ConstructorRuns);
        }

        [Test]
        public void ReferencesWriteInstanceIDsOrFileIdentifiers()
        {
            GameObject go = TestObjects.NewGameObject("referenced");
            var holder = new RefHolder { go = go };
            Assert.AreEqual(Hex(new StoredBytes().Reference(go.GetInstanceID()).ToArray()), Hex(Written(holder)));
            // An object the persistent manager does not know, and null, are {0, 0} in file form.
            Assert.AreEqual(Hex(new byte[12]), Hex(Written(holder, true)));
            Assert.AreEqual(Hex(new byte[12]), Hex(Written(new RefHolder(), true)));
        }

        [Test]
        public void StructCallbacksRunOnTheStructInPlace()
        {
            var holder = new HoldsTellingPoints { point = new TellingPoint { a = 5 }, points = new[] { new TellingPoint { a = 6 } } };
            TellingPoint.Calls.Clear();
            Written(holder);
            Assert.AreEqual("before 5,before 6", string.Join(",", TellingPoint.Calls.ToArray()));
            TellingPoint.Calls.Clear();
            ScriptFieldProbe.Read(holder, new StoredBytes().Int(7).Int(1).Int(8).ToArray(), false);
            Assert.AreEqual("after 7,after 8", string.Join(",", TellingPoint.Calls.ToArray()));
        }
    }
}
