using System;

namespace TavixEngine.Tests
{
    public class KeyboardNativeTests
    {
        [Test]
        public void ANewKeyboardReachesTheHostAndShowsBeforeTheNextFrame()
        {
            PeripheryFixtures.BeginKeyboard(true);
            try
            {
                TouchScreenKeyboard keyboard = PeripheryFixtures.OpenKeyboard(4, 1, 0, 1, 0, "abc", null);
                Assert.AreEqual("params(4, true, false, true, false, \"abc\", \"\") ",
                                PeripheryFixtures.TakeKeyboardCalls(), "not shown during the call");
                PeripheryFixtures.KeyboardFrame();
                Assert.AreEqual("show ", PeripheryFixtures.TakeKeyboardCalls());
                PeripheryFixtures.KeyboardFrame();
                Assert.AreEqual("", PeripheryFixtures.TakeKeyboardCalls(), "shown once");
                Assert.IsTrue(keyboard.active);

                keyboard.active = false;
                Assert.AreEqual("hide ", PeripheryFixtures.TakeKeyboardCalls(), "hidden at once");
                Assert.IsFalse(keyboard.active);
                keyboard.text = "héllo";
                Assert.AreEqual("héllo", keyboard.text);
                Assert.IsTrue(keyboard.done);
                Assert.IsTrue(keyboard.wasCanceled);
                TouchScreenKeyboard.hideInput = true;
                Assert.AreEqual("text(héllo) hidden(true) ", PeripheryFixtures.TakeKeyboardCalls());
                keyboard.Destroy();
            }
            finally
            {
                PeripheryFixtures.EndKeyboard();
            }
        }

        [Test]
        public void AKeyboardWithoutItsRecordAnswersDefaultsAndIgnoresSetters()
        {
            PeripheryFixtures.BeginKeyboard(true);
            try
            {
                TouchScreenKeyboard keyboard = PeripheryFixtures.OpenKeyboard(0, 0, 0, 0, 0, "typed", "hint");
                PeripheryFixtures.KeyboardFrame();
                PeripheryFixtures.TakeKeyboardCalls();
                keyboard.Destroy();
                Assert.AreEqual(IntPtr.Zero, keyboard.m_Ptr);
                keyboard.Destroy();
                Assert.AreEqual("", keyboard.text, "the host still has text");
                Assert.IsFalse(keyboard.active);
                Assert.IsFalse(keyboard.done);
                Assert.IsFalse(keyboard.wasCanceled);
                keyboard.text = "x";
                keyboard.active = true;
                Assert.AreEqual("", PeripheryFixtures.TakeKeyboardCalls());
            }
            finally
            {
                PeripheryFixtures.EndKeyboard();
            }
        }

        [Test]
        public void WithoutAHostKeyboardEverythingAnswersFalseAndEmpty()
        {
            PeripheryFixtures.BeginKeyboard(false);
            try
            {
                TouchScreenKeyboard keyboard = PeripheryFixtures.OpenKeyboard(1, 1, 1, 1, 1, "abc", "hint");
                PeripheryFixtures.KeyboardFrame();
                Assert.IsFalse(keyboard.active);
                Assert.IsFalse(keyboard.done);
                Assert.AreEqual("", keyboard.text);
                keyboard.active = true;
                TouchScreenKeyboard.hideInput = true;
                keyboard.Destroy();
            }
            finally
            {
                PeripheryFixtures.EndKeyboard();
            }
        }
    }
}
