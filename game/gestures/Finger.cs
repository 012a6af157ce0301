// One finger of the touch screen, known by the touch table's finger id. The
// kit keeps one object per id, so the same finger is always the same object
// and its text form never changes.
public sealed class Finger
{
    // The touch table's fingers (ids 0-127).
    const int kMaxFingers = 128;
    const string kTextPrefix = "Finger ";
    static readonly Finger[] s_Fingers = new Finger[kMaxFingers];

    readonly int index;
    readonly string text;

    Finger(int index)
    {
        this.index = index;
        text = kTextPrefix + index;
    }

    public int Index
    {
        get { return index; }
    }

    // "Finger " and the index: two fingers never give the same text.
    public override string ToString()
    {
        return text;
    }

    // The finger of a touch id; ids outside the table's range get a finger
    // of their own each time (never seen from the engine's table).
    public static Finger Of(int index)
    {
        if (index < 0 || index >= kMaxFingers)
            return new Finger(index);
        Finger finger = s_Fingers[index];
        if (finger == null)
        {
            finger = new Finger(index);
            s_Fingers[index] = finger;
        }
        return finger;
    }
}
