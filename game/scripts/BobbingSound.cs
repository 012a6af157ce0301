using System.Collections;
using TavixEngine;

// A decoration that rises with a sound: Replay plays the sound and starts
// the rise again from the bottom, both risers 0.3 up their own axis a frame
// for 200 frames.
public class BobbingSound : MonoBehaviour
{
    const string kRiseCoroutine = "RiseRoutine";
    const int kRiseFrames = 200;
    const float kRisePerFrame = 0.3f;

    public GameObject riserA;
    public GameObject riserB;
    public AudioSource riseSound;

    public void Replay()
    {
        riseSound.Play();
        StopCoroutine(kRiseCoroutine);
        StartCoroutine(kRiseCoroutine);
    }

    IEnumerator RiseRoutine()
    {
        Transform a = riserA.transform;
        Transform b = riserB.transform;
        a.localPosition = Vector3.zero;
        b.localPosition = Vector3.zero;
        for (int i = 0; i < kRiseFrames; ++i)
        {
            yield return null;
            a.Translate(Vector3.up * kRisePerFrame);
            b.Translate(Vector3.up * kRisePerFrame);
        }
    }
}
