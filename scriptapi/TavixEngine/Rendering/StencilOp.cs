namespace TavixEngine.Rendering
{
    // What a stencil test that passes does to the stencil value; the numbers
    // are the graphics layer's, so materials pass them on unchanged.
    public enum StencilOp
    {
        Keep = 0,
        Zero = 1,
        Replace = 2,
        IncrementSaturate = 3,
        DecrementSaturate = 4,
        Invert = 5,
        IncrementWrap = 6,
        DecrementWrap = 7
    }
}
