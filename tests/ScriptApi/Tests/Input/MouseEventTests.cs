using System;

namespace TavixEngine.Tests
{
    // The pointer sits at (1, 2, 3) (the input fakes' mouse position; its
    // reads are recorded in the service fakes' log, which every frame here
    // empties again for the tests that read that log).
    public class MouseEventTests
    {
        static Camera s_Camera;

        // The pointer over nothing, no button: what earlier tests left under
        // the pointer or pressed is exited and released; then one camera
        // covering the pointer, 3D and 2D casts along +z, clearing with a
        // solid colour.
        static void BeginMouseTest()
        {
            DrawingFakes.Reset();
            Frame(false, false);
            s_Camera = DrawingFakes.NewCamera("camera");
            SetCamera(s_Camera, null, null, 2);
            MouseMessageRecorder.Received.Clear();
            DrawingFakes.TakeCalls();
        }

        static CameraFakeSettings Settings(GameObject hit3D, GameObject hit2D, int clearFlags)
        {
            CameraFakeSettings settings = new CameraFakeSettings();
            settings.pixelRect = new Rect(0f, 0f, 100f, 100f);
            settings.nearClipPlane = 0.3f;
            settings.farClipPlane = 1000f;
            settings.rayOrigin = new Vector3(0f, 0f, -10f);
            settings.rayDirection = new Vector3(0f, 0f, 1f);
            settings.cullingMask = 0x0f;
            settings.eventMask = 0x3c;
            settings.clearFlags = clearFlags;
            settings.hit3D = hit3D != null ? hit3D.GetInstanceID() : 0;
            settings.hit2D = hit2D != null ? hit2D.GetInstanceID() : 0;
            return settings;
        }

        static void SetCamera(Camera camera, GameObject hit3D, GameObject hit2D, int clearFlags)
        {
            CameraFakeSettings settings = Settings(hit3D, hit2D, clearFlags);
            DrawingFakes.SetCamera(camera, ref settings);
        }

        static GameObject Target(string name)
        {
            GameObject go = TestObjects.NewGameObject(name);
            TestObjects.AddComponent(go, typeof(MouseMessageRecorder));
            return go;
        }

        static void Frame(bool down, bool held)
        {
            DrawingFakes.SetMouseButton(down, held);
            SendMouseEvents.DoSendMouseEvents(0);
            ServiceFakes.TakeCalls();
        }

        static string TakeReceived()
        {
            string received = string.Join("\n", MouseMessageRecorder.Received);
            MouseMessageRecorder.Received.Clear();
            return received;
        }

        [Test]
        public void PressAndReleaseOverOneColliderIsAButton()
        {
            BeginMouseTest();
            GameObject a = Target("A");
            GameObject b = Target("B");
            SetCamera(s_Camera, a, null, 2);
            Frame(true, true);
            Assert.AreEqual("OnMousePressed A\nOnMouseEntered A\nOnMouseHovered A", TakeReceived());
            Frame(false, false);
            Assert.AreEqual("OnMouseReleasedAsButton A\nOnMouseReleased A\nOnMouseHovered A", TakeReceived());

            Frame(true, true);
            SetCamera(s_Camera, b, null, 2);
            Frame(false, false);
            Assert.AreEqual("OnMousePressed A\nOnMouseHovered A\n" +
                            "OnMouseReleased A\nOnMouseExited A\nOnMouseEntered B\nOnMouseHovered B",
                            TakeReceived(), "released over another object: no button");

            Frame(true, true);
            Object.DestroyImmediate(b);
            SetCamera(s_Camera, null, null, 2);
            Frame(false, false);
            Assert.AreEqual("OnMousePressed B\nOnMouseHovered B", TakeReceived(), "a destroyed object hears nothing");
        }

        [Test]
        public void MovingFromAToBExitsAndEnters()
        {
            BeginMouseTest();
            GameObject a = Target("A");
            GameObject b = Target("B");
            SetCamera(s_Camera, a, null, 2);
            Frame(false, false);
            SetCamera(s_Camera, null, b, 2);
            Frame(false, false);
            Assert.AreEqual("OnMouseEntered A\nOnMouseHovered A\n" +
                            "OnMouseExited A\nOnMouseEntered B\nOnMouseHovered B",
                            TakeReceived());
            Frame(false, false);
            Assert.AreEqual("OnMouseHovered B", TakeReceived());
        }

        [Test]
        public void APointerTakenByTheGUIFindsNothing()
        {
            BeginMouseTest();
            GameObject a = Target("A");
            SetCamera(s_Camera, a, null, 2);
            Frame(true, true);
            TakeReceived();
            DrawingFakes.TakeCalls();

            SendMouseEvents.SetMouseMoved();
            Frame(false, true);
            Assert.AreEqual("OnMouseDragged A\nOnMouseExited A", TakeReceived());
            Assert.IsFalse(DrawingFakes.TakeCalls().Contains("Raycast"), "no hit detection");
            Frame(false, true);
            Assert.AreEqual("OnMouseDragged A\nOnMouseEntered A\nOnMouseHovered A", TakeReceived(),
                            "the flag lasts one frame");
        }

        [Test]
        public void RayLengthMaskAndClearFlagsShapeTheCasts()
        {
            BeginMouseTest();
            GameObject a = Target("A");
            SetCamera(s_Camera, a, null, 2);
            Frame(false, false);
            Assert.AreEqual("ScreenPointToRay(camera, (1, 2, 3), result (0, 0, 0, 0, 0, 0))\n" +
                            "RaycastTry(camera, (0, 0, -10, 0, 0, 1), 999.7, 12, 0)\n" +
                            "RaycastTry2D(camera, (0, 0, -10, 0, 0, 1), 999.7, 12)\n",
                            DrawingFakes.TakeCalls().Replace("INTERNAL_get_pixelRect(0, 0, 0, 0)\n", ""));

            CameraFakeSettings sideways = Settings(a, null, 2);
            sideways.rayDirection = new Vector3(1f, 0f, 0f);
            DrawingFakes.SetCamera(s_Camera, ref sideways);
            Frame(false, false);
            Assert.IsTrue(DrawingFakes.TakeCalls().Contains("RaycastTry(camera, (0, 0, -10, 1, 0, 0), inf, 12, 0)"));
            Assert.AreEqual("OnMouseEntered A\nOnMouseHovered A\nOnMouseHovered A", TakeReceived());

            // A later camera that clears nothing keeps the earlier camera's hit;
            // one painting its whole view clears it. Event mask 0 casts nothing.
            Camera second = DrawingFakes.NewCamera("second");
            SetCamera(second, null, null, 3);
            Frame(false, false);
            Assert.AreEqual("OnMouseHovered A", TakeReceived());
            SetCamera(second, null, null, 1);
            Frame(false, false);
            Assert.AreEqual("OnMouseExited A", TakeReceived());
            CameraFakeSettings deaf = Settings(null, null, 1);
            deaf.eventMask = 0;
            DrawingFakes.SetCamera(second, ref deaf);
            DrawingFakes.TakeCalls();
            Frame(false, false);
            Assert.AreEqual("OnMouseEntered A\nOnMouseHovered A", TakeReceived());
            string calls = DrawingFakes.TakeCalls();
            Assert.IsFalse(calls.Contains("RaycastTry(second"), calls);
            Assert.IsFalse(calls.Contains("ScreenPointToRay(second"), calls);

            CameraFakeSettings elsewhere = Settings(a, null, 2);
            elsewhere.pixelRect = new Rect(50f, 50f, 10f, 10f);
            DrawingFakes.SetCamera(s_Camera, ref elsewhere);
            Frame(false, false);
            Assert.AreEqual("OnMouseExited A", TakeReceived(), "a camera not under the pointer is skipped");
        }

        [Test]
        public void FramesAfterTheFirstAllocateNothing()
        {
            BeginMouseTest();
            SetCamera(DrawingFakes.NewCamera("second"), null, null, 2);
            SendMouseEvents.DoSendMouseEvents(1);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 100; ++i)
                SendMouseEvents.DoSendMouseEvents(1);
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            ServiceFakes.TakeCalls();
            Assert.AreEqual(0L, bytes);
            Assert.AreEqual("", TakeReceived());
        }
    }
}
