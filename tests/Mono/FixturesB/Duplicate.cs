namespace TavixTests
{
    public class Duplicate
    {
        public static string Where() { return "second"; }
    }
}
