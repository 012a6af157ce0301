using System;

namespace TavixTests
{
    public class StartupMethodsBase
    {
        public static string log = "";
        public static string Log() { return log; }
        public static void FromBase() { log += "base "; }
    }

    // Methods the start-up method lists may name.
    public class StartupMethods : StartupMethodsBase
    {
        public static void Fine() { log += "fine "; }
        public static void Throws() { log += "throws "; throw new InvalidOperationException("start-up failure"); }
        public void Instance() { log += "instance "; }
        public static void WithParameter(int value) { log += "parameter "; }
        public static void Overloaded(int value) { log += "overload-with-parameter "; }
        public static void Overloaded() { log += "overload "; }
    }
}
