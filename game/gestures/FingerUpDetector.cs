using TavixEngine;

// Sends "OnFingerUp" (or its configured message) when a finger leaves the
// screen or its touch is cancelled.
public class FingerUpDetector : FingerDetector
{
    public const string defaultMessage = "OnFingerUp";

    public FingerUpDetector()
    {
        messageName = defaultMessage;
    }

    protected override bool Watches(TouchPhase phase)
    {
        return phase == TouchPhase.Ended || phase == TouchPhase.Canceled;
    }
}
