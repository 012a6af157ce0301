using TavixEngine;

// The values a tween takes where its argument table says nothing.
public static class TweenDefaults
{
    public static readonly float duration = 1f;
    public static readonly float wait = 0f;
    public static readonly ColorSlot colorSlot = ColorSlot._Color;
    public static readonly EaseKind curve = EaseKind.ExponentialOut;
    public static readonly bool useLocal = false;
    public static readonly Space coordSpace = Space.Self;
    // The line colour of path drawing.
    public static readonly Color color = Color.white;
    // The smoothing operations move this fraction of the given time per frame,
    // and take smoothingTime when given none.
    public static readonly float smoothingFraction = 0.05f;
    public static readonly float smoothingTime = 0.05f;
    // The screen fade draws above everything else.
    public static readonly int fadeDepth = 999999;
    public static readonly float leadFraction = 0.05f;
    public static readonly bool useRealTime = false;
    public static readonly Vector3 up = new Vector3(0f, 1f, 0f);
}
