using System;
using System.Globalization;

namespace TavixEngine
{
    // The text form of the value types: composite formatting, always with the
    // invariant culture so a script's output does not depend on the locale.
    internal static class StringFormatter
    {
        public static string Format(string format, params object[] args)
        {
            return string.Format(CultureInfo.InvariantCulture, format, args);
        }
    }
}
