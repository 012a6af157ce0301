namespace TavixEngine
{
    // How a method's result type follows from its arguments, for tools that
    // type script code.
    public enum ResultTypeRule
    {
        // The type of the first argument.
        TypeOfFirstArgument = 0,
        // The type the first argument (a System.Type) names.
        TypeNamedByFirstArgument = 1,
        // The method's generic type argument.
        GenericTypeArgument = 2,
        // An array of the method's generic type argument.
        ArrayOfGenericTypeArgument = 3,
    }
}
