using System;

namespace TavixEngine.Tests
{
    [Serializable]
    public class MaskHolder
    {
        public LayerMask mask;
    }

    public class LayerMaskTests
    {
        [Test]
        public void ConversionsKeepEveryBit()
        {
            foreach (int bits in new[] { -5, 0, 1, Int32.MinValue, Int32.MaxValue })
            {
                LayerMask mask = bits;
                Assert.AreEqual(bits, (int)mask);
            }
        }

        [Test]
        public void AStoredMaskReadsAndWritesItsFourBytes()
        {
            var holder = new MaskHolder();
            byte[] stored = { 0xfb, 0xff, 0xff, 0xff };
            Assert.AreEqual(4, ScriptFieldProbe.Read(holder, stored, false));
            Assert.AreEqual(-5, (int)holder.mask);
            Assert.AreEqual("FB-FF-FF-FF", ScriptFieldTransferProbe.Hex(ScriptFieldTransferProbe.Written(holder)));
        }
    }
}
