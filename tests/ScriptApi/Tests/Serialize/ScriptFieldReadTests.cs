using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class ScriptFieldReadTests
    {
        // The zoo's stored bytes (big-endian for the swapped read); the second
        // of the names is invalid UTF-8 unless given.
        internal static StoredBytes ZooBytes(int goID, int transformID, int wrongID, bool bigEndian = false,
                                             string secondName = null)
        {
            var b = new StoredBytes(bigEndian);
            b.Byte(1).Long(-5000000000L);                    // flag, big: a bool takes 4 bytes, no 8-byte alignment
            b.Byte(200).Byte(0x80).Short(-300).Short(unchecked((short)60000)).Short((short)'Z'); // u8, s8 (-128), s16, u16, ch
            b.Int(-7).Int(-1).Long(-2).Float(1.5f).Double(2.25);    // i32, u32, u64, f, d
            b.String("héllo").String("");
            b.Float(1, 2, 3).Float(4, 5).Float(6, 7, 8, 9).Float(10, 11, 12, 13).Float(0, 0, 0, 1);
            for (int i = 0; i < 16; ++i)
                b.Float(i);                                   // m stored row by row
            b.Float(1, 2, 3, 4, 5, 6).Float(0.25f, 0.5f, 0.75f, 1).Raw(10, 20, 30, 40);
            b.Int(-5);                                        // mask: fb ff ff ff
            b.Byte(2).Int(70000);                             // small, wide; notRead has no bytes
            b.Int(3).Float(4.5f);                             // point
            b.Int(7).String("seven");                         // node
            b.Reference(goID).Reference(wrongID);             // go, transformRef (a game object: refused)
            b.Int(3).Int(10).Int(20).Int(30);                 // ints
            b.Int(2).Int(5).Int(6);                           // intList
            b.Int(5).Raw(1, 0, 1, 1, 0).Align();              // bools
            b.Int(3).Shorts(1, 2, 3).Align();                 // shorts
            b.Int(2).String("a");                             // names
            if (secondName != null)
                b.String(secondName);
            else
                b.Int(2).Raw(0xff, (byte)'b').Align();        // invalid UTF-8
            b.Int(2).Int(1).Float(1.5f).Int(2).Float(2.5f);   // points
            b.Int(2).Int(1).String("one").Int(2).String("two"); // nodes
            b.Int(2).Reference(goID).Reference(transformID);  // gos: the Transform is refused
            b.Int(2).Float(0, 1, 0, 0).Float(1, 2, 0, 0).Int(2).Int(2).Int(4); // curve: two keys, modes
            for (int i = 0; i < 8; ++i)
                b.Int(-1);                                    // gradient: colour keys
            for (int i = 0; i < 16; ++i)
                b.Raw(0, 0);                                  // key times
            b.Raw(3, 2).Align();                              // gradient key counts
            b.Int(1).Int(2).Int(3).Int(4);                    // offset
            b.Int(2).Int(5).Int(6).Int(7).Int(8).Int(9).Int(10).Int(11).Int(12); // offsets
            b.Int(99);                                        // kept
            return b;
        }

        internal static void CheckZoo(FieldZoo zoo, GameObject go)
        {
            Assert.IsTrue(zoo.flag);
            Assert.AreEqual(-5000000000L, zoo.big);
            Assert.AreEqual((byte)200, zoo.u8);
            Assert.AreEqual((sbyte)-128, zoo.s8);
            Assert.AreEqual((short)-300, zoo.s16);
            Assert.AreEqual((ushort)60000, zoo.u16);
            Assert.AreEqual('Z', zoo.ch);
            Assert.AreEqual(-7, zoo.i32);
            Assert.AreEqual(uint.MaxValue, zoo.u32);
            Assert.AreEqual(ulong.MaxValue - 1, zoo.u64);
            Assert.AreEqual(1.5f, zoo.f);
            Assert.AreEqual(2.25, zoo.d);
            Assert.AreEqual("héllo", zoo.text);
            Assert.IsTrue(zoo.empty != null && zoo.empty.Length == 0);
            Assert.IsTrue(zoo.v3 == new Vector3(1, 2, 3));
            Assert.IsTrue(zoo.v2 == new Vector2(4, 5));
            Assert.AreEqual(9f, zoo.v4.w);
            Assert.AreEqual(13f, zoo.rect.height);
            Assert.AreEqual(1f, zoo.q.w);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    Assert.AreEqual((float)(4 * r + c), zoo.m[r, c]);
            Assert.IsTrue(zoo.bounds.center == new Vector3(1, 2, 3));
            Assert.IsTrue(zoo.bounds.extents == new Vector3(4, 5, 6));
            Assert.AreEqual(0.75f, zoo.color.b);
            Assert.AreEqual((byte)30, zoo.c32.b);
            Assert.AreEqual(-5, (int)zoo.mask);
            Assert.AreEqual(SmallEnum.C, zoo.small);
            Assert.AreEqual(WideEnum.Y, zoo.wide);
            Assert.AreEqual(LongEnum.P, zoo.notRead);
            Assert.AreEqual(3, zoo.point.a);
            Assert.AreEqual(4.5f, zoo.point.b);
            Assert.AreEqual(7, zoo.node.value);
            Assert.AreEqual("seven", zoo.node.label);
            Assert.IsTrue(ReferenceEquals(go, zoo.go));
            Assert.IsTrue(ReferenceEquals(null, zoo.transformRef));
            Assert.AreEqual(3, zoo.ints.Length);
            Assert.AreEqual(30, zoo.ints[2]);
            Assert.AreEqual(2, zoo.intList.Count);
            Assert.AreEqual(6, zoo.intList[1]);
            Assert.AreEqual(5, zoo.bools.Length);
            Assert.IsTrue(zoo.bools[0] && !zoo.bools[1] && zoo.bools[3] && !zoo.bools[4]);
            Assert.AreEqual((short)3, zoo.shorts[2]);
            Assert.AreEqual("a", zoo.names[0]);
            Assert.AreEqual("\uFFFDb", zoo.names[1]);
            Assert.AreEqual(2.5f, zoo.points[1].b);
            Assert.AreEqual(2, zoo.nodes.Count);
            Assert.AreEqual("two", zoo.nodes[1].label);
            Assert.AreEqual(2, zoo.gos.Length);
            Assert.IsTrue(ReferenceEquals(go, zoo.gos[0]));
            Assert.IsTrue(ReferenceEquals(null, zoo.gos[1]));
            Assert.AreEqual(2, ScriptFieldProbe.CurveKeyCount(zoo.curve));
            Assert.AreEqual(3, ScriptFieldProbe.GradientColorKeyCount(zoo.gradient));
            Assert.AreEqual(1, zoo.offset.left);
            Assert.AreEqual(4, zoo.offset.bottom);
            Assert.AreEqual(2, zoo.offsets.Length);
            Assert.AreEqual(12, zoo.offsets[1].bottom);
            Assert.AreEqual(99, zoo.Kept);
            Assert.AreEqual(0, zoo.Hidden);
            Assert.IsTrue(zoo.callback == null);
        }

        static void ReadZoo(bool loadingThread)
        {
            GameObject go = TestObjects.NewGameObject("referenced");
            StoredBytes bytes = ZooBytes(go.GetInstanceID(), ScriptFieldProbe.TransformIDOf(go), go.GetInstanceID());
            var zoo = new FieldZoo();
            FieldZoo.Calls.Clear();
            Assert.AreEqual(bytes.Length, ScriptFieldProbe.Read(zoo, bytes.ToArray(), loadingThread));
            CheckZoo(zoo, go);
            // Nested objects are told before the object holding them.
            Assert.AreEqual("node 7,node 1,node 2,zoo", string.Join(",", FieldZoo.Calls.ToArray()));
        }

        [Test]
        public void EveryKindIsReadFromStoredBytes()
        {
            ReadZoo(false);
        }

        [Test]
        public void EveryKindIsReadOnTheLoadingThread()
        {
            ReadZoo(true);
        }

        [Test]
        public void ExistingObjectsAndArraysOfTheStoredLengthKeepTheirIdentity()
        {
            GameObject go = TestObjects.NewGameObject("referenced");
            StoredBytes bytes = ZooBytes(go.GetInstanceID(), 0, 0);
            var zoo = new FieldZoo();
            var node = new ZooNode();
            var offset = new RectOffset();
            int[] ints = new int[3];
            var intList = new List<int>(16) { 0, 0 };
            zoo.node = node;
            zoo.offset = offset;
            zoo.ints = ints;
            zoo.shorts = new short[7];
            zoo.intList = intList;
            ZooNode.ConstructorRuns = 0;
            ScriptFieldProbe.Read(zoo, bytes.ToArray(), false);
            Assert.IsTrue(ReferenceEquals(node, zoo.node));
            Assert.IsTrue(ReferenceEquals(offset, zoo.offset));
            Assert.AreEqual(3, offset.top);
            Assert.IsTrue(ReferenceEquals(ints, zoo.ints));
            Assert.IsTrue(ReferenceEquals(intList, zoo.intList));
            Assert.AreEqual(3, zoo.shorts.Length);
            // The two list elements were made with their constructor.
            Assert.AreEqual(2, ZooNode.ConstructorRuns);
        }

        [Test]
        public void CorruptCountsGiveEmptyArraysAndNoAllocation()
        {
            foreach (int count in new[] { -1, 1000000, int.MaxValue })
            {
                var b = new StoredBytes().Int(count).Int(count).Int(count).Int(5);
                var holder = new CountHolder();
                ScriptFieldProbe.Read(holder, b.ToArray(), false);
                Assert.AreEqual(0, holder.ints.Length);
                Assert.AreEqual(0, holder.points.Length);
                Assert.AreEqual(0, holder.nodes.Count);
                // After the corruption the read gives zeros.
                Assert.AreEqual(0, holder.after);
            }
        }

        [Test]
        public void ShortDataLeavesZerosAndEmptyStrings()
        {
            var zoo = new FieldZoo();
            ScriptFieldProbe.Read(zoo, new StoredBytes().Byte(1).ToArray(), false);
            Assert.IsTrue(zoo.flag);
            Assert.AreEqual(0L, zoo.big);
            Assert.AreEqual("", zoo.text);
            Assert.AreEqual(0, zoo.ints.Length);
            Assert.IsTrue(zoo.node != null);
        }
    }
}
