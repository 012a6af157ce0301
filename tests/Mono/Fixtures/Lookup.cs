using System;
using System.Collections.Generic;

namespace TavixTests
{
    public class LookupBase
    {
        public static int Pick() { return 1; }
        public int Mixed(int value) { return value; }
        public static int OnlyInBase(int value) { return value; }
        public static int Gen() { return 3; }
    }

    public class LookupDerived : LookupBase
    {
        public static int Pick(int value) { return value; }
        public static int Mixed(int value, int other) { return value + other; }
        public static new int Mixed(int value) { return -value; }
        public static T Gen<T>() { return default(T); }
    }

    public class Marker : Attribute {}
    public class DerivedMarker : Marker {}
    public interface IMark {}

    [DerivedMarker]
    public class Marked {}

    public class Unmarked {}

    public class Outer
    {
        public class Inner {}
    }

    public class Generic<T> { public T value; }
    public class ClosesGeneric : Generic<int> {}

    public enum Flags : ushort { None = 0 }
    public struct Pair { public int a; public long b; }

    public class Fields
    {
        public int publicField;
        private string privateField = "";
        public Flags shortEnum;
        public List<string> list = new List<string>();
        public string Private() { return privateField; }
    }

    // Exists in TavixTestsB.dll too: the earlier assembly of the list wins.
    public class Duplicate
    {
        public static string Where() { return "first"; }
    }
}
