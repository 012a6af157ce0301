namespace TavixEngine.Tests
{
    public class ScriptFieldSwappedReadTests
    {
        [Test]
        public void EveryKindIsReadFromBigEndianBytes()
        {
            GameObject go = TestObjects.NewGameObject("referenced");
            StoredBytes bytes = ScriptFieldReadTests.ZooBytes(go.GetInstanceID(), ScriptFieldProbe.TransformIDOf(go),
                                                              go.GetInstanceID(), true);
            var zoo = new FieldZoo();
            FieldZoo.Calls.Clear();
            Assert.AreEqual(bytes.Length, ScriptFieldTransferProbe.ReadSwapped(zoo, bytes.ToArray()));
            ScriptFieldReadTests.CheckZoo(zoo, go);
            Assert.AreEqual("node 7,node 1,node 2,zoo", string.Join(",", FieldZoo.Calls.ToArray()));
        }

        [Test]
        public void ShortIsReversedAndAlignedBeforeTheInt()
        {
            var value = new ShortThenInt();
            Assert.AreEqual(8, ScriptFieldTransferProbe.ReadSwapped(value, new StoredBytes().Raw(0, 5, 9, 9, 0, 0, 1, 2).ToArray()));
            Assert.AreEqual((short)5, value.s);
            Assert.AreEqual(258, value.i);
        }

        [Test]
        public void CorruptSwappedCountsGiveEmptyArrays()
        {
            foreach (int count in new[] { -1, 1000000, int.MaxValue })
            {
                var b = new StoredBytes(true).Int(count).Int(count).Int(count).Int(5);
                var holder = new CountHolder();
                ScriptFieldTransferProbe.ReadSwapped(holder, b.ToArray());
                Assert.AreEqual(0, holder.ints.Length);
                Assert.AreEqual(0, holder.points.Length);
                Assert.AreEqual(0, holder.nodes.Count);
                Assert.AreEqual(0, holder.after);
            }
        }
    }
}
