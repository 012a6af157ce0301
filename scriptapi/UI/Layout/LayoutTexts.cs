namespace TavixEngine.UI
{
    // The texts the layout and scaling components log.
    internal static class LayoutTexts
    {
        public const string kNullPadding =
            "A layout group's padding cannot be null; the group keeps its padding. Set a RectOffset with zero margins instead.";
        public const string kUnusableAspectRatio =
            "An aspect ratio of {0} gives no finite size; the aspect ratio fitter leaves its rectangle as it is until the ratio is finite and not 0.";
        public const string kUnusableFittedSize =
            "The aspect ratio fitter computed {0} for its rectangle's {1}, which is not a finite number; the rectangle is left as it is until its size and its parent's are finite.";
        public const string kUnusableScale =
            "The canvas scaler computed {0} for the canvas's {1}, which is not a finite number; the canvas keeps its value. Check the scaler's resolution and DPI settings.";
    }
}
