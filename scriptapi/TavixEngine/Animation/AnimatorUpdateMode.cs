namespace TavixEngine
{
    // When an animator steps: with the frame, with the physics step, or with
    // the frame on unscaled time.
    public enum AnimatorUpdateMode
    {
        Normal = 0,
        FixedStep = 1,
        RealTime = 2,
    }
}
