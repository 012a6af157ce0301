using System;
using TavixEngine;

namespace TavixBench
{
    // Each frame a little towards the target through the smoothing operation.
    public class SmoothTraveller : MonoBehaviour
    {
        Vector3 target = new Vector3(5f, -2f, 7f);

        void Update()
        {
            TweenComponent.TravelUpdate(gameObject, target, 1f);
        }
    }

    // The same step written by hand: a Lerp towards the target.
    public class LerpFollower : MonoBehaviour
    {
        Vector3 target = new Vector3(5f, -2f, 7f);

        void Update()
        {
            transform.position = Vector3.Lerp(transform.position, target, 0.1f);
        }
    }

    public static class SmoothingPopulations
    {
        static GameObject[] s_Smoothed;
        static GameObject[] s_Plain;

        public static void Make(int count)
        {
            s_Smoothed = new GameObject[count];
            s_Plain = new GameObject[count];
            for (int i = 0; i < count; ++i)
            {
                s_Smoothed[i] = new GameObject("smoothed");
                s_Smoothed[i].AddComponent<SmoothTraveller>();
                s_Plain[i] = new GameObject("plain");
                s_Plain[i].AddComponent<LerpFollower>();
            }
        }

        // Only one population takes part in the frame's update.
        public static void Activate(bool smoothed)
        {
            for (int i = 0; i < s_Smoothed.Length; ++i)
            {
                s_Smoothed[i].SetActive(smoothed);
                s_Plain[i].SetActive(!smoothed);
            }
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
