using System;

namespace TavixEngine.Tests
{
    // Input's natives on a real input manager and the real touch table. The
    // calls that recording fakes answer for other tests are reached through
    // InputFixtures under their own names.
    public class InputNativeTests
    {
        const int W = 119;

        [Test]
        public void KeysReadHeldOrPressedAndButtonsReadOnlyTheFramesPress()
        {
            InputFixtures.Begin();
            try
            {
                InputFixtures.AddAxis("Up", 0, W, 0f);
                InputFixtures.AddAxis("Up", 1, W, 0f);  // a mouse axis never answers as a button
                Assert.IsFalse(InputFixtures.GetKeyInt(0));
                Assert.IsFalse(InputFixtures.GetKeyInt(569));
                InputFixtures.SetKey(W, true);
                Assert.IsTrue(InputFixtures.GetKeyInt(W));
                Assert.IsTrue(Input.GetButtonDown("Up"));

                InputFixtures.EndFrame();
                Assert.IsTrue(InputFixtures.GetKeyInt(W), "still held");
                Assert.IsFalse(Input.GetButtonDown("Up"), "pressed in an earlier frame");

                // A tap inside one frame reads held for that frame.
                InputFixtures.SetKey(32, true);
                InputFixtures.SetKey(32, false);
                Assert.IsTrue(InputFixtures.GetKeyInt(32));
                Assert.IsFalse(Input.GetButtonDown("Nothing"));

                foreach (int key in new int[] { -1, 570, int.MinValue })
                {
                    ArgumentException raised = Assert.Throws<ArgumentException>(() => InputFixtures.GetKeyInt(key));
                    Assert.AreEqual("Invalid KeyCode enum.", raised.Message, key.ToString());
                }
            }
            finally
            {
                InputFixtures.End();
            }
        }

        [Test]
        public void MouseButtonsAreKeyCodes323To329()
        {
            InputFixtures.Begin();
            try
            {
                for (int button = 0; button <= 6; ++button)
                {
                    InputFixtures.SetKey(323 + button, true);
                    Assert.IsTrue(InputFixtures.GetMouseButton(button), button.ToString());
                    Assert.IsTrue(InputFixtures.GetMouseButtonDown(button), button.ToString());
                    Assert.IsFalse(Input.GetMouseButtonUp(button), button.ToString());
                    InputFixtures.SetKey(323 + button, false);
                    Assert.IsTrue(Input.GetMouseButtonUp(button), button.ToString());
                }
                InputFixtures.EndFrame();
                Assert.IsFalse(InputFixtures.GetMouseButton(6));

                foreach (int button in new int[] { -1, 7, int.MinValue })
                {
                    Assert.AreEqual("Invalid mouse button index.",
                                    Assert.Throws<ArgumentException>(() => InputFixtures.GetMouseButton(button)).Message);
                    Assert.AreEqual("Invalid mouse button index.",
                                    Assert.Throws<ArgumentException>(() => InputFixtures.GetMouseButtonDown(button)).Message);
                    Assert.AreEqual("Invalid mouse button index.",
                                    Assert.Throws<ArgumentException>(() => Input.GetMouseButtonUp(button)).Message);
                }
            }
            finally
            {
                InputFixtures.End();
            }
        }

        [Test]
        public void AxesGiveTheValueOfLargestMagnitudeFirstOnTies()
        {
            InputFixtures.Begin();
            try
            {
                InputFixtures.AddAxis("Horizontal", 2, 0, 0.3f);
                InputFixtures.AddAxis("Horizontal", 2, 0, -0.7f);
                InputFixtures.AddAxis("Horizontal", 2, 0, 0.7f);
                InputFixtures.AddAxis("Horizontal-long-name-past-sixteen", 2, 0, 0.25f);
                Assert.AreEqual(-0.7f, Input.GetAxis("Horizontal"));
                Assert.AreEqual(-0.7f, Input.GetAxisRaw("Horizontal"));
                Assert.AreEqual(0.25f, Input.GetAxis("Horizontal-long-name-past-sixteen"));
                Assert.AreEqual(0, TestLog.During(() =>
                {
                    Assert.AreEqual(0f, Input.GetAxis("Vertical"));
                    Assert.AreEqual(0f, Input.GetAxisRaw(null));
                }).Count);
            }
            finally
            {
                InputFixtures.End();
            }
        }

        [Test]
        public void PointerScrollAndCompositionReachTheInputManager()
        {
            InputFixtures.Begin();
            try
            {
                InputFixtures.SetPointer(12.5f, 40f, 0f, -3f);
                Vector3 position;
                InputFixtures.INTERNAL_get_mousePosition(out position);
                Assert.AreEqual(new Vector3(12.5f, 40f, 0f), position);
                Assert.AreEqual(new Vector2(0f, -3f), Input.mouseScrollDelta);
                Assert.IsFalse(Input.mousePresent);

                InputFixtures.SetComposition("h\u00e9llo");
                Assert.AreEqual("h\u00e9llo", Input.compositionString);
                Assert.AreEqual(5, Input.compositionString.Length);
                Input.imeCompositionMode = (IMECompositionMode)2;
                Input.compositionCursorPos = new Vector2(3f, 4f);
                Assert.AreEqual(2, InputFixtures.GetCompositionMode());
                Vector2 cursor;
                InputFixtures.GetCompositionCursor(out cursor);
                Assert.AreEqual(new Vector2(3f, 4f), cursor);
            }
            finally
            {
                InputFixtures.End();
            }
        }

        [Test]
        public void WithoutAnInputManagerReadsAreEmptyAndChecksStillRaise()
        {
            InputFixtures.Begin();
            try
            {
                InputFixtures.Remove();
                Assert.IsFalse(InputFixtures.GetKeyInt(W));
                Assert.IsFalse(InputFixtures.GetMouseButtonDown(0));
                Assert.AreEqual(0f, Input.GetAxis("Horizontal"));
                Assert.IsFalse(Input.GetButtonDown("Fire1"));
                Vector3 position;
                InputFixtures.INTERNAL_get_mousePosition(out position);
                Assert.AreEqual(Vector3.zero, position);
                Assert.AreEqual("", Input.compositionString);
                Input.imeCompositionMode = (IMECompositionMode)1;
                Input.compositionCursorPos = new Vector2(1f, 1f);
                Assert.Throws<ArgumentException>(() => InputFixtures.GetKeyInt(570));
                Assert.Throws<ArgumentException>(() => InputFixtures.GetMouseButton(7));
            }
            finally
            {
                InputFixtures.End();
            }
        }

        [Test]
        public void TouchesAreTheTablesRecordsAndIndexesAreChecked()
        {
            InputFixtures.Begin();
            try
            {
                Assert.AreEqual(0, InputFixtures.get_touchCount());
                foreach (int index in new int[] { 0, -1 })
                    Assert.AreEqual("Index out of bounds.",
                                    Assert.Throws<ArgumentException>(() => Input.GetTouch(index)).Message);

                InputFixtures.PublishTouches(2);
                Assert.AreEqual(2, InputFixtures.get_touchCount());
                Touch second = Input.GetTouch(1);
                Touch published;
                InputFixtures.ReadPublishedTouch(1, out published);
                Assert.AreEqual(1, second.fingerId);
                Assert.AreEqual(TouchPhase.Began, second.phase);
                Assert.AreEqual((TouchType)1, second.type);
                Assert.IsTrue(published.Equals(second), "every field as the table published it");
                Assert.IsFalse(Input.GetTouch(0).Equals(second));
                foreach (int index in new int[] { 2, -1, int.MinValue })
                    Assert.AreEqual("Index out of bounds.",
                                    Assert.Throws<ArgumentException>(() => Input.GetTouch(index)).Message);
            }
            finally
            {
                InputFixtures.End();
            }
        }
    }
}
