using TavixEngine;

// What a finger detector sends: the finger and its screen position in
// pixels at the event (x to the right, y upwards).
public sealed class FingerEvent
{
    readonly Finger finger;
    readonly Vector2 position;

    public FingerEvent(Finger finger, Vector2 position)
    {
        this.finger = finger;
        this.position = position;
    }

    public Finger Finger
    {
        get { return finger; }
    }

    public Vector2 Position
    {
        get { return position; }
    }
}
