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

        // Cameras no test set up reach the engine's own natives.
        const string ShortArrayText =
            "Passed in array to fill with cameras is to small to hold the number of cameras. " +
            "Use Camera.allCamerasCount to get the needed size.";

        [Test]
        public void AllCamerasFillsOnScreenThenOffScreenAndNullsTheRest()
        {
            DrawingFakes.Reset();
            int before = Camera.allCamerasCount;
            Camera offscreen = DrawingFakes.NewCamera("offscreen");
            RenderTexture target = DrawingFakes.RenderIntoNewTexture(offscreen, "target");
            Camera onscreen = DrawingFakes.NewCamera("onscreen");
            Assert.AreEqual(target, offscreen.targetTexture);
            Assert.IsNull(onscreen.targetTexture);
            Assert.AreEqual(before + 2, Camera.allCamerasCount, "off-screen cameras count too");

            int count = Camera.allCamerasCount;
            Camera[] cameras = new Camera[count + 2];
            for (int i = 0; i < cameras.Length; ++i)
                cameras[i] = onscreen;
            Assert.AreEqual(count, Camera.GetAllCameras(cameras));
            int onscreenAt = Array.IndexOf(cameras, onscreen), offscreenAt = Array.IndexOf(cameras, offscreen);
            Assert.IsTrue(onscreenAt >= 0 && offscreenAt > onscreenAt, onscreenAt + " " + offscreenAt);
            Assert.IsNull(cameras[count]);
            Assert.IsNull(cameras[count + 1]);

            Camera[] exact = new Camera[count];
            Assert.AreEqual(count, Camera.GetAllCameras(exact));
            Assert.AreEqual(offscreen, exact[offscreenAt]);

            Camera[] shortArray = new Camera[count - 1];
            ArgumentException tooShort = Assert.Throws<ArgumentException>(() => Camera.GetAllCameras(shortArray));
            Assert.AreEqual(ShortArrayText, tooShort.Message);
            Assert.IsTrue(Array.TrueForAll(shortArray, c => c == null), "a short array is left alone");
            NullReferenceException none = Assert.Throws<NullReferenceException>(() => Camera.GetAllCameras(null));
            Assert.AreEqual("(null)", none.Message);
            Object.DestroyImmediate(offscreen.gameObject);
            Object.DestroyImmediate(onscreen.gameObject);
            Object.DestroyImmediate(target);
        }

        [Test]
        public void GettersAndSettersReachTheCamera()
        {
            DrawingFakes.Reset();
            Camera cam = DrawingFakes.NewCamera("cam");
            Assert.AreEqual(60f, cam.fieldOfView);
            cam.fieldOfView = 35f;
            Assert.AreEqual(35f, cam.fieldOfView);
            cam.orthographicSize = 2.5f;
            Assert.AreEqual(2.5f, cam.orthographicSize);
            Assert.IsFalse(cam.orthographic);
            Assert.AreEqual(0.3f, cam.nearClipPlane);
            Assert.AreEqual(1000f, cam.farClipPlane);
            Assert.AreEqual(0f, cam.depth);
            Assert.AreEqual(-1, cam.cullingMask);
            Assert.AreEqual(-1, cam.eventMask);
            Assert.AreEqual(1, (int)cam.clearFlags, "skybox");
            Object.DestroyImmediate(cam.gameObject);
            Assert.Throws<NullReferenceException>(() => { float f = cam.fieldOfView; });
        }

        [Test]
        public void ScreenPointToRayIgnoresThePointsDepth()
        {
            DrawingFakes.Reset();
            Camera cam = DrawingFakes.NewCamera("cam");
            cam.transform.position = new Vector3(1f, 2f, -5f);
            Ray near = cam.ScreenPointToRay(new Vector3(10f, 20f, 0f));
            Ray far = cam.ScreenPointToRay(new Vector3(10f, 20f, 50f));
            Assert.AreEqual(near.origin, far.origin);
            Assert.AreEqual(near.direction, far.direction);
            Assert.IsTrue(near.direction.z > 0f, near.direction.ToString());
            Object.DestroyImmediate(cam.gameObject);
        }

        [Test]
        public void MainIsTheFirstTaggedObjectWithAnEnabledCamera()
        {
            DrawingFakes.Reset();
            Camera first = DrawingFakes.NewCamera("first");
            Camera second = DrawingFakes.NewCamera("second");
            Assert.IsNull(Camera.main, "nothing tagged");
            first.gameObject.tag = "MainCamera";
            second.gameObject.tag = "MainCamera";
            Assert.AreEqual(first, Camera.main);
            first.enabled = false;
            Assert.AreEqual(second, Camera.main);
            second.gameObject.SetActive(false);
            Assert.IsNull(Camera.main);
            Object.DestroyImmediate(first.gameObject);
            Object.DestroyImmediate(second.gameObject);
        }

        [Test]
        public void PointerCastsFindNothingOnLayerTwoAtNoDistanceOrWithoutPhysics()
        {
            DrawingFakes.Reset();
            TestPhysics2D.Start();
            Camera cam = DrawingFakes.NewCamera("cam");
            Collider2D box = TestPhysics2D.Box("box", new Vector2(6000f, 0f));
            Ray ray = new Ray(new Vector3(6000f, 0f, -10f), new Vector3(0f, 0f, 2f));
            Assert.AreEqual(box.gameObject, cam.RaycastTry2D(ray, 100f, 0));
            Assert.IsNull(cam.RaycastTry2D(ray, 0f, -1), "no distance");
            Assert.IsNull(cam.RaycastTry2D(new Ray(ray.origin, new Vector3(0f, 0f, 1e-6f)), 100f, -1),
                          "no direction");
            Assert.IsNull(cam.RaycastTry2D(ray, 5f, -1), "out of reach");
            box.gameObject.layer = 2;
            Assert.IsNull(cam.RaycastTry2D(ray, 100f, -1), "layer 2 never takes part");
            // No 3D physics module runs here: the 3D cast finds nothing.
            box.gameObject.layer = 0;
            Assert.IsNull(cam.RaycastTry(ray, 100f, -1));
            Object.DestroyImmediate(cam.gameObject);
            Object.DestroyImmediate(box.gameObject);
        }
    }
}
