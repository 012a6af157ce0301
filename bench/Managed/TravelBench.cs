using System;
using TavixEngine;

namespace TavixBench
{
    // A travel tween's frame against a behaviour doing the same step by hand:
    // Vector3.Lerp of the same two points and a write of transform.position.
    public class LerpMover : MonoBehaviour
    {
        Vector3 from = new Vector3(-3f, 1f, 2f);
        Vector3 to = new Vector3(5f, -2f, 7f);
        float elapsed;
        float duration = 1000000f;

        void Update()
        {
            elapsed += Time.deltaTime;
            transform.position = Vector3.Lerp(from, to, elapsed / duration);
        }
    }

    public static class TravelPopulations
    {
        static GameObject[] s_Tweened;
        static GameObject[] s_Plain;

        // count travel tweens (linear, never ending within the run) and count
        // hand-written movers, each on an object of its own.
        public static void Make(int count)
        {
            s_Tweened = new GameObject[count];
            s_Plain = new GameObject[count];
            TweenComponent.buildTargetsForTests = t => {
                t.vectors = new Vector3[] { new Vector3(-3f, 1f, 2f), new Vector3(5f, -2f, 7f), Vector3.zero,
                                            Vector3.zero, Vector3.zero };
                t.applyFunction = t.ApplyTravelTargets;
            };
            for (int i = 0; i < count; ++i)
            {
                s_Tweened[i] = new GameObject("tweened");
                TweenComponent.Launch(s_Tweened[i], TweenComponent.CleanArgs(TweenComponent.MakeArgs(
                    "kind", "travel", "variant", "goal", "duration", 1000000f, "curve", EaseKind.Linear)));
                s_Plain[i] = new GameObject("plain");
                s_Plain[i].AddComponent<LerpMover>();
            }
        }

        // Only one population takes part in the frame's update.
        public static void Activate(bool tweens)
        {
            for (int i = 0; i < s_Tweened.Length; ++i)
            {
                s_Tweened[i].SetActive(tweens);
                s_Plain[i].SetActive(!tweens);
            }
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
