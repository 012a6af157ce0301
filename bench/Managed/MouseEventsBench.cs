using System;
using TavixEngine;

namespace TavixBench
{
    // A frame of mouse messages with two cameras and nothing under the
    // pointer, against a loop making the same camera, input and ray-cast
    // calls by hand (the baseline). The natives are the benchmark's
    // stand-ins (bench/mouse_events.cpp).
    public static class MouseEventsBench
    {
        static readonly Camera[] s_Cameras = new Camera[2];

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void UseCameras(Camera first, Camera second);

        public static void Make()
        {
            for (int i = 0; i < s_Cameras.Length; ++i)
                s_Cameras[i] = new GameObject("camera " + i).AddComponent<Camera>();
            UseCameras(s_Cameras[0], s_Cameras[1]);
        }

        public static int SendEvents(int frames)
        {
            for (int i = 0; i < frames; ++i)
                SendMouseEvents.DoSendMouseEvents(1);
            return frames;
        }

        static readonly Camera[] s_Found = new Camera[2];

        public static int SameCalls(int frames)
        {
            int found = 0;
            for (int f = 0; f < frames; ++f)
            {
                Vector3 position = Input.mousePosition;
                int count = Camera.allCamerasCount;
                Camera.GetAllCameras(s_Found);
                for (int c = 0; c < count; ++c)
                {
                    Camera camera = s_Found[c];
                    if (camera == null || camera.targetTexture != null)
                        continue;
                    if (!camera.pixelRect.Contains(position))
                        continue;
                    if (camera.GetComponent<GUILayer>())
                        ++found;
                    if (camera.eventMask == 0)
                        continue;
                    Ray ray = camera.ScreenPointToRay(position);
                    float distance = Mathf.Abs((camera.farClipPlane - camera.nearClipPlane) / ray.direction.z);
                    int mask = camera.cullingMask & camera.eventMask;
                    found += (int)camera.clearFlags;
                    if (camera.RaycastTry(ray, distance, mask) != null)
                        ++found;
                    if (camera.RaycastTry2D(ray, distance, mask) != null)
                        ++found;
                }
                for (int i = 0; i < 3; ++i)
                {
                    if (Input.GetMouseButtonDown(0) || Input.GetMouseButton(0))
                        ++found;
                }
            }
            return found;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
