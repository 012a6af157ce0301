namespace TavixEngine.Json
{
    public delegate object GetDelegate(object source);
    public delegate void SetDelegate(object source, object value);
    public delegate object ConstructorDelegate(params object[] args);
}
