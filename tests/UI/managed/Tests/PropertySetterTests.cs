using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class PropertySetterTests
    {
        static bool IsNegativeZero(float value)
        {
            return value == 0f && float.IsNegativeInfinity(1f / value);
        }

        [Test]
        public void SetColorComparesEachChannelPlainly()
        {
            var stored = new Color(0f, 0.5f, 1f, 1f);
            Assert.IsFalse(PropertySetter.SetColor(ref stored, new Color(-0f, 0.5f, 1f, 1f)), "equal");
            Assert.IsFalse(IsNegativeZero(stored.r), "untouched");

            Assert.IsTrue(PropertySetter.SetColor(ref stored, new Color(0f, 0.5f, 1f, 0.25f)), "alpha alone");
            Assert.AreEqual(new Color(0f, 0.5f, 1f, 0.25f), stored);

            var nan = new Color(float.NaN, 0f, 0f, 1f);
            stored = nan;
            Assert.IsTrue(PropertySetter.SetColor(ref stored, nan), "NaN never compares equal");
        }

        enum Mode
        {
            First,
            Second
        }

        [Test]
        public void SetStructUsesTheValueEqualityOfTheType()
        {
            float f = float.NaN;
            Assert.IsFalse(PropertySetter.SetStruct(ref f, float.NaN), "NaN to NaN");
            f = 0f;
            Assert.IsFalse(PropertySetter.SetStruct(ref f, -0f), "0 to -0");
            Assert.IsFalse(IsNegativeZero(f), "untouched");
            Assert.IsTrue(PropertySetter.SetStruct(ref f, 1.5f));
            Assert.AreEqual(1.5f, f);

            bool flag = false;
            Assert.IsFalse(PropertySetter.SetStruct(ref flag, false));
            Assert.IsTrue(PropertySetter.SetStruct(ref flag, true));
            Assert.IsTrue(flag);

            char character = 'a';
            Assert.IsFalse(PropertySetter.SetStruct(ref character, 'a'));
            Assert.IsTrue(PropertySetter.SetStruct(ref character, 'b'));
            Assert.AreEqual('b', character);

            int number = 7;
            Assert.IsFalse(PropertySetter.SetStruct(ref number, 7));
            Assert.IsTrue(PropertySetter.SetStruct(ref number, -7));
            Assert.AreEqual(-7, number);

            Mode mode = Mode.First;
            Assert.IsFalse(PropertySetter.SetStruct(ref mode, Mode.First));
            Assert.IsTrue(PropertySetter.SetStruct(ref mode, Mode.Second));
            Assert.AreEqual(Mode.Second, mode);
        }

        [Test]
        public void SetClassTreatsNullToNullAsNoChange()
        {
            string stored = null;
            Assert.IsFalse(PropertySetter.SetClass(ref stored, null), "null to null");
            Assert.IsTrue(PropertySetter.SetClass(ref stored, "text"), "null to an object");
            Assert.IsFalse(PropertySetter.SetClass(ref stored, new string('t', 1) + "ext"), "equal by the object's equality");
            Assert.IsTrue(PropertySetter.SetClass(ref stored, null), "an object to null");
            Assert.IsNull(stored);

            var go = new GameObject("one");
            GameObject storedObject = go;
            Assert.IsFalse(PropertySetter.SetClass(ref storedObject, go));
            Assert.IsTrue(PropertySetter.SetClass(ref storedObject, new GameObject("two")));
        }
    }
}
