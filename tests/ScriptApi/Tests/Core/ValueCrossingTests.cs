namespace TavixEngine.Tests
{
    public class ValueCrossingTests
    {
        // The native side gets the local's own address: whatever it does not
        // write stays zero, even right after a call that wrote every field.
        [Test]
        public void FieldsTheNativeSideDoesNotWriteAreZero()
        {
            Vector3 full = ValueGetterProbe.full;
            Assert.AreEqual(9f, full.z);
            Vector3 partial = ValueGetterProbe.partial;
            Assert.AreEqual(7f, partial.x);
            Assert.AreEqual(0f, partial.y);
            Assert.AreEqual(0f, partial.z);
        }

        [Test]
        public void ValuesCrossByAddressBothWays()
        {
            var value = new Vector3 { x = 1.5f, y = -2f, z = float.MaxValue };
            ValueGetterProbe.stored = value;
            value.x = 0;
            Vector3 back = ValueGetterProbe.stored;
            Assert.AreEqual(1.5f, back.x);
            Assert.AreEqual(-2f, back.y);
            Assert.AreEqual(float.MaxValue, back.z);
        }
    }
}
