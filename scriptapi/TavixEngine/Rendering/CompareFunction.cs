namespace TavixEngine.Rendering
{
    // A depth or stencil comparison, numbered as the graphics layer numbers
    // it (0 switches the test off).
    public enum CompareFunction
    {
        Disabled = 0,
        Never = 1,
        Less = 2,
        Equal = 3,
        LessEqual = 4,
        Greater = 5,
        NotEqual = 6,
        GreaterEqual = 7,
        Always = 8
    }
}
