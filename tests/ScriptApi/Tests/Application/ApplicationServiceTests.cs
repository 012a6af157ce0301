using System;
using System.Reflection;
using System.Runtime.InteropServices;
using TavixEngine.SceneManagement;

namespace TavixEngine.Tests
{
    public class ApplicationServiceTests
    {
        // The display list is the process's: the list the engine started
        // with, taken before any test of this class runs, is put back before
        // each one (a test that recreates it would leave its own).
        static readonly Display[] s_StartDisplays = Display.displays;
        static readonly Display s_StartMain = Display.main;

        public ApplicationServiceTests()
        {
            Display.displays = s_StartDisplays;
            typeof(Display).GetField("s_MainDisplay", BindingFlags.NonPublic | BindingFlags.Static)
                .SetValue(null, s_StartMain);
        }

        [Test]
        public unsafe void TouchCarriesTheTouchTableWordsAsTheyAre()
        {
            Assert.AreEqual(68, Marshal.SizeOf(typeof(Touch)));
            Assert.AreEqual(68, sizeof(Touch));
            Assert.AreEqual(0, (int)Marshal.OffsetOf(typeof(Touch), "m_FingerId"));
            Assert.AreEqual(4, (int)Marshal.OffsetOf(typeof(Touch), "m_Position"));
            Assert.AreEqual(36, (int)Marshal.OffsetOf(typeof(Touch), "m_Phase"));
            Assert.AreEqual(40, (int)Marshal.OffsetOf(typeof(Touch), "m_Type"));

            // A touch-table entry's words, copied into a Touch as native code does.
            int[] words = new int[17];
            words[0] = 7;
            words[1] = BitConverter.SingleToInt32Bits(1.5f);
            words[2] = BitConverter.SingleToInt32Bits(-2f);
            words[9] = 3;
            words[10] = 2;
            Touch touch;
            fixed (int* source = words)
                touch = *(Touch*)source;
            Assert.AreEqual(7, touch.fingerId);
            Assert.AreEqual(new Vector2(1.5f, -2f), touch.position);
            Assert.AreEqual(TouchPhase.Ended, touch.phase);
            Assert.AreEqual(TouchType.Stylus, touch.type);
        }

        [Test]
        public void BeforeTheEngineReportsDisplaysThereIsOneMainDisplayWithHandleZero()
        {
            Assert.AreEqual(1, Display.displays.Length);
            Assert.AreEqual(IntPtr.Zero, Display.displays[0].m_NativeDisplay);
            Assert.AreSame(Display.displays[0], Display.main);
        }

        [Test]
        public void RecreatingTheDisplayListReplacesItAndTheMainDisplay()
        {
            Display.RecreateDisplayList(new IntPtr[] { new IntPtr(0x20), new IntPtr(0x30) });
            Assert.AreEqual(2, Display.displays.Length);
            Assert.AreEqual(new IntPtr(0x30), Display.displays[1].m_NativeDisplay);
            Assert.AreSame(Display.displays[0], Display.main);
            Assert.AreEqual(new IntPtr(0x20), Display.main.m_NativeDisplay);

            // An empty list is stored, then indexing it fails; the main display stays.
            Display before = Display.main;
            Assert.Throws<IndexOutOfRangeException>(() => Display.RecreateDisplayList(new IntPtr[0]));
            Assert.AreEqual(0, Display.displays.Length);
            Assert.AreSame(before, Display.main);
            Assert.Throws<NullReferenceException>(() => Display.RecreateDisplayList(null));
        }

        [Test]
        public void DisplaysUpdatedCallsEverySubscriberInOrderAndNothingWithoutOne()
        {
            Display.FireDisplaysUpdated();
            string calls = "";
            Display.DisplaysUpdatedDelegate first = () => calls += "first ";
            Display.onDisplaysUpdated += first;
            Display.onDisplaysUpdated += () => calls += "second";
            Display.FireDisplaysUpdated();
            Assert.AreEqual("first second", calls);
            Display.onDisplaysUpdated -= first;
            Display.FireDisplaysUpdated();
            Assert.AreEqual("first secondsecond", calls);
        }

        [Test]
        public void LevelShortcutsGoThroughTheSceneManager()
        {
            TestScenes.Run(new[] { "Assets/Menu.scene", "Assets/Game.scene", "Assets/Shop.scene" }, () =>
            {
                Scene menu;
                TestScenes.CreateScene("Menu", out menu);
                TestScenes.Activate(menu.handle);
                Assert.AreEqual(-1, Application.loadedLevel);
                Assert.AreEqual("Menu", Application.loadedLevelName);

                Application.LoadLevel("Game");
                Application.LoadLevel(2);
                Assert.AreEqual("Load(Assets/Game.scene, level1, 0, 1)\n" +
                                "Load(Assets/Shop.scene, level2, 0, 1)\n", TestScenes.TakeLoads());
            });
        }

        [Test]
        public void ResolutionIsThreeWordsAndFormatsThem()
        {
            Assert.AreEqual(12, Marshal.SizeOf(typeof(Resolution)));
            Resolution resolution = new Resolution();
            resolution.width = 2048;
            resolution.height = 1536;
            resolution.refreshRate = 60;
            Assert.AreEqual("2048 x 1536 @ 60Hz", resolution.ToString());
        }
    }
}
