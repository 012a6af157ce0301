using System;
using System.Runtime.CompilerServices;

namespace TavixStartupTests
{
    // Start-up methods that report when they run (the probe records how many
    // game objects were awake at that moment).
    public class Probe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Record(string label);

        public static void BeforeFirst() { Record("before-first"); }
        public static void BeforeThrows() { Record("before-throws"); throw new InvalidOperationException("a start-up method failed"); }
        public static void BeforeNext() { Record("before-next"); }
        public static void AfterFirst() { Record("after-first"); }
        public static void AfterNext() { Record("after-next"); }
        public void NotStatic() { Record("not-static"); }
    }
}
