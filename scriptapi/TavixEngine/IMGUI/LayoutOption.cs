using System;

namespace TavixEngine
{
    // One layout request attached to a control: a kind and its boxed value.
    // Kinds 0-5 (fixed, minimum and maximum width and height) hold a float,
    // 6 and 7 (stretch width and height) an int weight, 13 (spacing) an int;
    // kinds 8-12 are accepted and change nothing.
    public sealed class LayoutOption
    {
        internal const int kFixedWidth = 0;
        internal const int kFixedHeight = 1;
        internal const int kMinWidth = 2;
        internal const int kMaxWidth = 3;
        internal const int kMinHeight = 4;
        internal const int kMaxHeight = 5;
        internal const int kStretchWidth = 6;
        internal const int kStretchHeight = 7;
        internal const int kSpacing = 13;

        internal int kind;
        internal object value;

        internal LayoutOption(int kind, object value)
        {
            this.kind = kind;
            this.value = value;
        }

        internal static LayoutOption Width(float width)
        {
            return new LayoutOption(kFixedWidth, width);
        }

        internal static LayoutOption Height(float height)
        {
            return new LayoutOption(kFixedHeight, height);
        }
    }
}
