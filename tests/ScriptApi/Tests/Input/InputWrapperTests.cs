using System;

namespace TavixEngine.Tests
{
    public class InputWrapperTests
    {
        [Test]
        public void InputMembersShapeTheNativeAnswers()
        {
            ServiceFakes.TakeCalls();
            Assert.IsTrue(Input.GetKey((KeyCode)32));
            Assert.AreEqual(new Vector3(1f, 2f, 3f), Input.mousePosition);
            Touch[] touches = Input.touches;
            Assert.IsNotNull(touches);
            Assert.AreEqual(0, touches.Length);
            Assert.IsTrue(Input.touchSupported);
            Assert.AreEqual("GetKeyInt(32)\n" +
                            "INTERNAL_get_mousePosition(0.000000, 0.000000, 0.000000)\n" +
                            "get_touchCount()\n",
                            ServiceFakes.TakeCalls());
        }

        [Test]
        public void KeyboardOptionsReachTheConstructorRecord()
        {
            ServiceFakes.TakeCalls();
            TouchScreenKeyboard.Open("name", 3, true, true);
            TouchScreenKeyboard.Open("pin", 4, false, false, true);
            TouchScreenKeyboard.Open("all", 5, true, false, true, true, "hint");
            Assert.AreEqual("TouchScreenKeyboard_InternalConstructorHelper(3, 1, 1, 0, 0, \"name\", \"\")\n" +
                            "TouchScreenKeyboard_InternalConstructorHelper(4, 0, 0, 1, 0, \"pin\", \"\")\n" +
                            "TouchScreenKeyboard_InternalConstructorHelper(5, 1, 0, 1, 1, \"all\", \"hint\")\n",
                            ServiceFakes.TakeCalls());
        }

        [Test]
        public void KeyboardIsSupportedOnTheTouchPlatforms()
        {
            Assert.AreEqual(8, (int)Application.platform);
            Assert.IsTrue(TouchScreenKeyboard.isSupported);
            foreach (int platform in new int[] { 8, 11, 21, 22, 23, 26, 30, 31 })
                Assert.IsTrue(TouchScreenKeyboard.IsSupportedOn(platform), platform.ToString());
            foreach (int platform in new int[] { 0, 7, 18, 32 })
                Assert.IsFalse(TouchScreenKeyboard.IsSupportedOn(platform), platform.ToString());
        }

        [Test]
        public void NativeHandlesCompareTheirPointers()
        {
            NativeHandle a = new NativeHandle(new IntPtr(16));
            NativeHandle same = new NativeHandle(new IntPtr(16));
            NativeHandle zero = new NativeHandle(IntPtr.Zero);
            NativeHandle none = null;
            Assert.IsTrue(a == same);
            Assert.IsTrue(a.Equals(same));
            Assert.AreEqual(a.GetHashCode(), same.GetHashCode());
            Assert.IsTrue(a != new NativeHandle(new IntPtr(32)));
            Assert.IsTrue(zero == none, "null counts as the zero pointer");
            Assert.IsTrue(none == null);
            Assert.IsTrue(zero.Equals(null));
            Assert.IsFalse(a.Equals(null));
            Assert.IsFalse(a.Equals(new IntPtr(16)), "another class is never equal");
        }

        [Test]
        public void ParameterDefaultsCompareTheirTexts()
        {
            ParameterDefaultAttribute yes = new ParameterDefaultAttribute("true");
            Assert.AreEqual("true", yes.Value);
            Assert.IsTrue(yes.Equals(new ParameterDefaultAttribute("true")));
            Assert.IsFalse(yes.Equals(new ParameterDefaultAttribute("false")));
            Assert.IsTrue(new ParameterDefaultAttribute(null).Equals(new ParameterDefaultAttribute(null)));
            Assert.IsFalse(yes.Equals(new ParameterDefaultAttribute(null)));
            Assert.IsFalse(yes.Equals("true"));
            Assert.AreEqual("true".GetHashCode(), yes.GetHashCode());
        }
    }
}
