namespace TavixBench
{
    public static class Calls
    {
        static int s_Count;

        // The cheapest call native code can make: no arguments, no result.
        public static void Trivial()
        {
            ++s_Count;
        }
    }
}
