using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class EventRandomRunTests
    {
        public EventRandomRunTests()
        {
            RecordingReceiver.record.Clear();
            RecordingReceiver.inactiveDeliveries = 0;
            EventSystem.currentSystem = null;
            RaycasterManager.All.Clear();
        }

        static void CheckHoverChain(PointerEventData pointer, int frame)
        {
            if (pointer == null)
                return;
            int expected = 0;
            if (pointer.hoverTarget != null)
            {
                for (Transform t = pointer.hoverTarget.transform; t != null; t = t.parent)
                {
                    ++expected;
                    Assert.IsTrue(pointer.hoverChain.Contains(t.gameObject), "frame " + frame + ": " + t.name);
                }
            }
            Assert.AreEqual(expected, pointer.hoverChain.Count, "frame " + frame + ": chain length");
        }

        // Seeded random touches, mouse moves, clicks, scrolls and axes over
        // nested receivers, some switched off at random.
        [Test]
        public void TwoThousandRandomFramesKeepTheHoverChainAndSkipInactiveObjects()
        {
            var system = new GameObject("system");
            EventSystem events = system.AddComponent<EventSystem>();
            ProbeStandaloneModule module = system.AddComponent<ProbeStandaloneModule>();
            var raycaster = new GameObject("raycaster").AddComponent<RegionRaycaster>();

            var all = new List<RecordingReceiver>();
            Func<string, Transform, float, float, float, RecordingReceiver> make = (name, parent, x, y, size) =>
            {
                var go = new GameObject(name);
                if (parent != null)
                    go.transform.SetParent(parent, false);
                RecordingReceiver r = go.AddComponent<RecordingReceiver>();
                raycaster.Add(go, x, y, size, size);
                all.Add(r);
                return r;
            };
            RecordingReceiver root = make("root", null, 0f, 0f, 200f);
            RecordingReceiver c1 = make("c1", root.transform, 10f, 10f, 80f);
            RecordingReceiver c2 = make("c2", root.transform, 100f, 10f, 80f);
            make("g1", c1.transform, 20f, 20f, 30f);
            make("g2", c2.transform, 120f, 20f, 30f);
            make("g3", c1.transform, 40f, 40f, 30f);

            var random = new System.Random(99);
            var fingerDown = new bool[3];
            int touchFrames = 0;
            int[] keys = { 275, 276, 273, 274, 13, 27 };
            int touchPointerFrames = 0;
            TestLog.Begin();
            for (int frame = 0; frame < 2000; ++frame)
            {
                int what = random.Next(10);
                float x = (float)random.NextDouble() * 240f - 20f;
                float y = (float)random.NextDouble() * 240f - 20f;
                if (what < 4)
                {
                    UITestHost.Mouse(x, y, random.Next(8), random.Next(4) == 0 ? 1f : 0f);
                    if (random.Next(3) == 0)
                        UITestHost.Mouse(x, y, 0, 0f);
                }
                else if (what < 7)
                {
                    int finger = random.Next(3);
                    int phase = !fingerDown[finger] ? 0 : 1 + random.Next(4);
                    UITestHost.Touch(finger, phase, x, y, 0);
                    fingerDown[finger] = phase < 3;
                    ++touchFrames;
                }
                else if (what < 9)
                {
                    UITestHost.Key(keys[random.Next(keys.Length)], random.Next(2) == 0);
                }
                else
                {
                    RecordingReceiver r = all[random.Next(all.Count)];
                    if (random.Next(2) == 0)
                        r.enabled = !r.enabled;
                    else
                        r.gameObject.SetActive(!r.gameObject.activeSelf);
                    if (random.Next(4) == 0)
                        events.SetSelection(all[random.Next(all.Count)].gameObject);
                }
                Assert.IsTrue(UITestHost.Step(1, 0.016f + (float)random.NextDouble() * 0.05f));
                CheckHoverChain(module.Pointer(PointerInputModule.kMouseLeftPointer), frame);
                for (int finger = 0; finger < 3; ++finger)
                {
                    CheckHoverChain(module.Pointer(finger), frame);
                    if (module.Pointer(finger) != null)
                        ++touchPointerFrames;
                }
                RecordingReceiver.record.Clear();
            }
            List<LoggedEntry> log = TestLog.Stop();
            Assert.AreEqual(0, log.Count, log.Count > 0 ? log[0].message : "nothing logged");
            Assert.IsTrue(touchPointerFrames > 100, "touches reached the module: " + touchPointerFrames);
            Assert.AreEqual(0, RecordingReceiver.inactiveDeliveries, "events reached switched-off receivers");
            Assert.IsTrue(touchFrames > 100);
        }
    }
}
