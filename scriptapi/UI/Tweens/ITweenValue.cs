namespace TavixEngine.UI
{
    // What the tween runner asks of a tween.
    internal interface ITweenValue
    {
        // Hands the value at the percentage (clamped to [0, 1]) to the
        // listeners.
        void TweenValue(float floatPercentage);
        bool ignoreTimeScale { get; }
        float duration { get; }
        // There are listeners to hand values to.
        bool ValidTarget();
    }
}
