using TavixEngine;

// Sends "OnFingerDown" (or its configured message) when a finger touches.
public class FingerDownDetector : FingerDetector
{
    public const string defaultMessage = "OnFingerDown";

    public FingerDownDetector()
    {
        messageName = defaultMessage;
    }

    protected override bool Watches(TouchPhase phase)
    {
        return phase == TouchPhase.Began;
    }
}
