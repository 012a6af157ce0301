using TavixEngine;

// The base of the finger detectors: once a frame it walks the engine's
// touches (no array is made) and sends one event per touch in the phases the
// detector watches, as a message to the receiver (its own object when none
// is set) that needs no receiver. The touch table shows a touch that began
// and ended within one frame as began first and ended on the next frame, so
// a finger's down always comes before its up.
public abstract class FingerDetector : MonoBehaviour
{
    public GameObject receiver;
    public string messageName;

    protected abstract bool Watches(TouchPhase phase);

    void Update()
    {
        int count = Input.touchCount;
        for (int i = 0; i < count; ++i)
        {
            Touch touch = Input.GetTouch(i);
            if (!Watches(touch.phase))
                continue;
            GameObject target = receiver != null ? receiver : gameObject;
            target.SendMessage(messageName, new FingerEvent(Finger.Of(touch.fingerId), touch.position),
                               SendMessageOptions.DontRequireReceiver);
        }
    }
}
