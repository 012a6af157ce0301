using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class ScriptFieldLayoutTests
    {
        static void ReadZooByItsOwnTree(bool swapBytes, bool loadingThread)
        {
            GameObject go = TestObjects.NewGameObject("referenced");
            StoredBytes bytes = ScriptFieldReadTests.ZooBytes(go.GetInstanceID(), ScriptFieldProbe.TransformIDOf(go),
                                                             go.GetInstanceID());
            var zoo = new FieldZoo();
            FieldZoo.Calls.Clear();
            Assert.AreEqual(1, ScriptFieldLayoutProbe.ReadWithLayoutOf(zoo, new FieldZoo(), bytes.ToArray(), swapBytes,
                                                                       loadingThread));
            ScriptFieldReadTests.CheckZoo(zoo, go);
            // Generating the tree ran no callback; the read ran them nested first.
            Assert.AreEqual("node 7,node 1,node 2,zoo", string.Join(",", FieldZoo.Calls.ToArray()));
        }

        [Test]
        public void ZooTreeDescribesTheBytesTheBinaryReadTakes()
        {
            ReadZooByItsOwnTree(false, false);
        }

        [Test]
        public void ZooBytesSwappedByItsTreeReadBackSwapped()
        {
            ReadZooByItsOwnTree(true, false);
        }

        [Test]
        public void ZooIsReadByTreeOnTheLoadingThread()
        {
            ReadZooByItsOwnTree(false, true);
        }

        [Test]
        public void ZooTreeDescribesTheWrittenBytes()
        {
            GameObject go = TestObjects.NewGameObject("referenced");
            var zoo = new FieldZoo();
            ScriptFieldProbe.Read(zoo, ScriptFieldReadTests.ZooBytes(go.GetInstanceID(), 0, 0).ToArray(), false);
            byte[] written = ScriptFieldTransferProbe.Written(zoo);
            // Read by the generated tree: the same values as the binary read.
            var byTree = new FieldZoo();
            Assert.AreEqual(1, ScriptFieldLayoutProbe.ReadWithLayoutOf(byTree, zoo, written, false, false));
            ScriptFieldReadTests.CheckZoo(byTree, go);
            // Swapped by the tree, the swapped binary read takes every byte.
            byte[] swapped = (byte[])written.Clone();
            Assert.AreEqual(1, ScriptFieldLayoutProbe.SwapByTreeOf(zoo, swapped));
            var fromSwapped = new FieldZoo();
            Assert.AreEqual(swapped.Length, ScriptFieldTransferProbe.ReadSwapped(fromSwapped, swapped));
            // The one difference: the swapped read keeps a Color32's bytes in
            // stored order, while the tree describes the colour as one
            // "unsigned int", which the tree-guided swap reverses.
            Assert.AreEqual(zoo.c32.a, fromSwapped.c32.r);
            Assert.AreEqual(zoo.c32.g, fromSwapped.c32.b);
            fromSwapped.c32 = zoo.c32;
            ScriptFieldReadTests.CheckZoo(fromSwapped, go);
        }

        // OldShape's fields as its build stored them.
        static NewShape ReadOldShape()
        {
            var b = new StoredBytes();
            b.Int(5).Float(2.5f).Int(256).Long(1L << 40);     // count, ratio, flag, wide
            b.Float(1, 2);                                    // position: x, y only
            b.Int(11).Int(12).Int(13);                        // oldName, renamed, text
            b.Int(3).Int(1).Int(2).Int(3);                    // values
            b.Int(21).Int(22);                                // inner
            b.Int(2).Int(31).Int(32).Int(41).Int(42);         // inners
            b.Int(99);                                        // other
            var shape = new NewShape();
            Assert.AreEqual(1, ScriptFieldLayoutProbe.ReadWithLayoutOf(shape, new OldShape(), b.ToArray(), false, false));
            return shape;
        }

        [Test]
        public void NumbersConvertOrKeepTheirValues()
        {
            NewShape shape = ReadOldShape();
            Assert.AreEqual(5f, shape.count);      // int to float
            Assert.AreEqual(42, shape.ratio);      // float to int: no conversion
            Assert.IsFalse(shape.flag);            // int 256 to a boolean: its low byte
            Assert.AreEqual(9, shape.wide);        // no conversion from a 64-bit integer
            Assert.IsTrue(shape.position == new Vector3(1, 2, 7)); // missing z kept
        }

        [Test]
        public void StringsArraysAndNestedClassesOfAnotherForm()
        {
            NewShape shape = ReadOldShape();
            Assert.AreEqual("", shape.text);       // stored as an int
            Assert.AreEqual(3, shape.values.Count);
            Assert.AreEqual(3f, shape.values[2]);  // int[] into List<float>, element by element
            Assert.AreEqual(0, shape.other.Length); // stored without "Array": empty
            Assert.AreEqual(2, shape.untouched.Length); // absent: kept
            Assert.AreEqual(22, shape.inner.kept); // another class name is still read
            Assert.AreEqual(8, shape.inner.added);
            Assert.AreEqual(2, shape.inners.Count);
            Assert.AreEqual(42, shape.inners[1].kept);
            Assert.IsTrue(shape.missing != null);  // null and absent: a new object
            Assert.AreEqual(8, shape.missing.added);
        }

        [Test]
        public void RenamedFieldsLoadOnlyUnderTheirFormerNames()
        {
            NewShape shape = ReadOldShape();
            Assert.AreEqual(11, shape.newName);
            Assert.AreEqual(3, shape.renamedWithoutFormerName);
            // Former names inside a nested class and an array of nested classes.
            Assert.AreEqual(21, shape.inner.after);
            Assert.AreEqual(31, shape.inners[0].after);
            Assert.AreEqual(41, shape.inners[1].after);
        }

        [Test]
        public void CorruptCountsGiveEmptyArrays()
        {
            foreach (int count in new[] { -1, 1000000, int.MaxValue })
            {
                var b = new StoredBytes().Int(count).Int(count).Int(count).Int(5);
                var holder = new CountHolder();
                holder.ints = new[] { 7 };
                Assert.AreEqual(1, ScriptFieldLayoutProbe.ReadWithLayoutOf(holder, new CountHolder(), b.ToArray(), false,
                                                                           false));
                Assert.AreEqual(0, holder.ints.Length);
                Assert.AreEqual(0, holder.points.Length);
                Assert.AreEqual(0, holder.nodes.Count);
            }
        }
    }
}
