using System;

namespace TavixEngine.Tests
{
    public class CameraTests
    {
        static Camera s_Seen;

        static void Remember(Camera cam)
        {
            s_Seen = cam;
        }

        [Test]
        public void ValueGettersReturnFreshCopiesOfZeroedResults()
        {
            DrawingFakes.Reset();
            Camera cam = DrawingFakes.NewCamera("cam");
            CameraFakeSettings settings = new CameraFakeSettings();
            settings.pixelRect = new Rect(10f, 20f, 300f, 200f);
            settings.rayOrigin = new Vector3(1f, 2f, 3f);
            settings.rayDirection = new Vector3(0f, 0f, 1f);
            DrawingFakes.SetCamera(cam, ref settings);

            Rect rect = cam.pixelRect;
            rect.x = 99f;
            Assert.AreEqual(new Rect(10f, 20f, 300f, 200f), cam.pixelRect, "changing the copy leaves the camera");
            Ray ray = cam.ScreenPointToRay(new Vector3(5f, 6f, 0f));
            Assert.AreEqual(new Vector3(1f, 2f, 3f), ray.origin);
            Assert.AreEqual(new Vector3(0f, 0f, 1f), ray.direction);
            Assert.AreEqual(new Vector3(0.5f, 0.25f, 7f), cam.ScreenToViewportPoint(new Vector3(50f, 25f, 7f)));
            Assert.AreEqual("INTERNAL_get_pixelRect(0, 0, 0, 0)\n" +
                            "INTERNAL_get_pixelRect(0, 0, 0, 0)\n" +
                            "ScreenPointToRay(cam, (5, 6, 0), result (0, 0, 0, 0, 0, 0))\n" +
                            "ScreenToViewportPoint(cam, (50, 25, 7), result (0, 0, 0))\n",
                            DrawingFakes.TakeCalls());
        }

        [Test]
        public void RayCastsAskWithTriggerInteractionZeroAndAnswerTheHit()
        {
            DrawingFakes.Reset();
            Camera cam = DrawingFakes.NewCamera("cam");
            GameObject box = TestObjects.NewGameObject("box");
            CameraFakeSettings settings = new CameraFakeSettings();
            settings.hit2D = box.GetInstanceID();
            DrawingFakes.SetCamera(cam, ref settings);

            Ray ray = new Ray(new Vector3(0f, 0f, -10f), new Vector3(0f, 0f, 1f));
            Assert.IsNull(cam.RaycastTry(ray, 5f, 6));
            Assert.AreEqual(box, cam.RaycastTry2D(ray, 7f, 8));
            Assert.AreEqual("RaycastTry(cam, (0, 0, -10, 0, 0, 1), 5, 6, 0)\n" +
                            "RaycastTry2D(cam, (0, 0, -10, 0, 0, 1), 7, 8)\n",
                            DrawingFakes.TakeCalls());
        }

        [Test]
        public void HooksPassOverEmptySlotsAndHandTheCameraToASetOne()
        {
            Camera cam = DrawingFakes.NewCamera("cam");
            Type type = typeof(Camera);
            System.Reflection.BindingFlags hidden =
                System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic;
            Camera.onPreCull = null;
            Camera.onPreRender = null;
            Camera.onPostRender = null;
            s_Seen = null;
            foreach (string hook in new string[] { "FireOnPreCull", "FireOnPreRender", "FireOnPostRender" })
                type.GetMethod(hook, hidden).Invoke(null, new object[] { cam });
            Assert.IsNull(s_Seen);

            Camera.onPreRender = Remember;
            try
            {
                type.GetMethod("FireOnPreCull", hidden).Invoke(null, new object[] { cam });
                Assert.IsNull(s_Seen, "pre-cull has its own slot");
                type.GetMethod("FireOnPreRender", hidden).Invoke(null, new object[] { cam });
                Assert.AreEqual(cam, s_Seen);
            }
            finally
            {
                Camera.onPreRender = null;
            }
        }
    }
}
