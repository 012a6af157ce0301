namespace TavixEngine.Tests
{
    public class ScriptFieldBlockCopyTests
    {
        // BlockMix in little- or big-endian order (FieldTransferFixtures.cs).
        static StoredBytes MixBytes(int goID, bool bigEndian)
        {
            var b = new StoredBytes(bigEndian);
            b.Int(-3).Float(0.5f).Float(1, 2, 3);           // baseInt, baseFloat, position: one run across the base
            b.Long(-5000000000L).Raw(10, 20, 30, 40);        // big (after padding), tint in stored order
            b.String("mix").Double(2.25).Long(-2L);          // label, ratio, mask64
            b.Reference(goID);                               // target
            b.Float(0, 0, 0, 1).Float(1, 2, 3, 4, 5, 6);     // turn, box
            b.Int(7).Float(7.5f);                            // point: a run of its own
            b.Byte(9).Int(-5);                               // small (aligned), layers
            b.Float(1.25f).Float(2.5f).String("in").Int(11).Int(12); // inner
            b.Int(3).Int(10).Int(20).Int(30);                // values
            b.Int(99);                                       // last
            return b;
        }

        static void CheckMix(BlockMix mix, GameObject go)
        {
            Assert.AreEqual(-3, mix.baseInt);
            Assert.AreEqual(0.5f, mix.baseFloat);
            Assert.IsTrue(mix.position == new Vector3(1, 2, 3));
            Assert.AreEqual(-5000000000L, mix.big);
            Assert.AreEqual((byte)10, mix.tint.r);
            Assert.AreEqual((byte)40, mix.tint.a);
            Assert.AreEqual("mix", mix.label);
            Assert.AreEqual(2.25, mix.ratio);
            Assert.AreEqual(ulong.MaxValue - 1, mix.mask64);
            Assert.IsTrue(ReferenceEquals(go, mix.target));
            Assert.AreEqual(1f, mix.turn.w);
            Assert.IsTrue(mix.box.extents == new Vector3(4, 5, 6));
            Assert.AreEqual(7, mix.point.a);
            Assert.AreEqual(7.5f, mix.point.b);
            Assert.AreEqual((byte)9, mix.small);
            Assert.AreEqual(-5, (int)mix.layers);
            Assert.AreEqual(2.5f, mix.inner.b);
            Assert.AreEqual("in", mix.inner.name);
            Assert.AreEqual(12, mix.inner.d);
            Assert.AreEqual(30, mix.values[2]);
            Assert.AreEqual(99, mix.last);
        }

        static BlockMix Read(byte[] bytes, bool bigEndian, bool blockCopies)
        {
            var mix = new BlockMix();
            ScriptFieldTransferProbe.SetBlockCopies(blockCopies);
            try
            {
                int consumed = bigEndian ? ScriptFieldTransferProbe.ReadSwapped(mix, bytes)
                                         : ScriptFieldProbe.Read(mix, bytes, false);
                Assert.AreEqual(bytes.Length, consumed);
            }
            finally
            {
                ScriptFieldTransferProbe.SetBlockCopies(true);
            }
            return mix;
        }

        static byte[] Written(BlockMix mix, bool blockCopies)
        {
            ScriptFieldTransferProbe.SetBlockCopies(blockCopies);
            try
            {
                return ScriptFieldTransferProbe.Written(mix);
            }
            finally
            {
                ScriptFieldTransferProbe.SetBlockCopies(true);
            }
        }

        [Test]
        public void BlockCopiesReadAndWriteWhatOneCommandPerFieldDoes()
        {
            GameObject go = TestObjects.NewGameObject("referenced");
            string stored = ScriptFieldTransferProbe.Hex(MixBytes(go.GetInstanceID(), false).ToArray());
            Assert.IsTrue(ScriptFieldTransferProbe.BlockCopyCount(new BlockMix()) >= 4);
            foreach (bool bigEndian in new[] { false, true })
            {
                byte[] bytes = MixBytes(go.GetInstanceID(), bigEndian).ToArray();
                BlockMix blocks = Read(bytes, bigEndian, true);
                BlockMix single = Read(bytes, bigEndian, false);
                CheckMix(blocks, go);
                CheckMix(single, go);
                // Both forms write the little-endian stream the values came from.
                Assert.AreEqual(stored, ScriptFieldTransferProbe.Hex(Written(blocks, true)), "blocks, big-endian " + bigEndian);
                Assert.AreEqual(stored, ScriptFieldTransferProbe.Hex(Written(single, false)), "single, big-endian " + bigEndian);
            }
        }

        // Classes whose list is a single block copy (read and written
        // without the list) read and write what one command per field does.
        [Test]
        public void WholeBlockClassesReadAndWriteWhatOneCommandPerFieldDoes()
        {
            var only = new BlockOnly { baseInt = -3, baseFloat = 0.5f, position = new Vector3(1, 2, 3),
                                       colour = new Color(0.25f, 0.5f, 0.75f, 1), count = 42 };
            var onlyBytes = new StoredBytes(false).Int(-3).Float(0.5f).Float(1, 2, 3).Float(0.25f, 0.5f, 0.75f, 1).Int(42);
            var baseOnly = new BlockMixBase { baseInt = 7, baseFloat = -1.5f };
            var baseBytes = new StoredBytes(false).Int(7).Float(-1.5f);
            var cases = new[] { new { target = (object)only, bytes = onlyBytes },
                                new { target = (object)baseOnly, bytes = baseBytes } };
            foreach (var c in cases)
            {
                string name = c.target.GetType().Name;
                Assert.AreEqual(1, ScriptFieldTransferProbe.BlockCopyCount(c.target), name);
                string expected = ScriptFieldTransferProbe.Hex(c.bytes.ToArray());
                ScriptFieldTransferProbe.SetBlockCopies(false);
                try
                {
                    Assert.AreEqual(expected, ScriptFieldTransferProbe.Hex(ScriptFieldTransferProbe.Written(c.target)), name + ", single");
                }
                finally
                {
                    ScriptFieldTransferProbe.SetBlockCopies(true);
                }
                Assert.AreEqual(expected, ScriptFieldTransferProbe.Hex(ScriptFieldTransferProbe.Written(c.target)), name + ", block");
                foreach (bool blockCopies in new[] { true, false })
                {
                    object read = System.Activator.CreateInstance(c.target.GetType());
                    ScriptFieldTransferProbe.SetBlockCopies(blockCopies);
                    try
                    {
                        byte[] bytes = c.bytes.ToArray();
                        Assert.AreEqual(bytes.Length, ScriptFieldTransferProbe.Read(read, bytes), name + ", read consumed");
                    }
                    finally
                    {
                        ScriptFieldTransferProbe.SetBlockCopies(true);
                    }
                    Assert.AreEqual(expected, ScriptFieldTransferProbe.Hex(ScriptFieldTransferProbe.Written(read)),
                                    name + ", read with block copies " + blockCopies);
                }
            }
        }
    }
}
