namespace TavixEngine
{
    // Where text or a block of children sits in its rectangle: value =
    // row * 3 + column, rows upper, middle, lower and columns left, centre,
    // right.
    public enum TextAnchor
    {
        UpperLeft = 0,
        UpperCenter = 1,
        UpperRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        LowerLeft = 6,
        LowerCenter = 7,
        LowerRight = 8
    }
}
