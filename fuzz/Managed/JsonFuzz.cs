using System;
using System.Collections.Generic;
using System.Text;
using TavixEngine.Json;

namespace TavixFuzz
{
    // Any text through the JSON reader; every tree it gives must write, and
    // the written text must read back as an equal tree (numbers compared by
    // value: an integral float comes back as an integer). A lone escaped low
    // surrogate raises by design and is let through.
    public static class JsonFuzz
    {
        public static void Run(byte[] bytes)
        {
            string text = new UTF8Encoding(false, false).GetString(bytes);
            object value;
            bool ok;
            try
            {
                ok = JsonText.TryParse(text, out value);
            }
            catch (ArgumentOutOfRangeException)
            {
                return;
            }
            if (!ok)
                return;
            string written = JsonText.Write(value);
            if (written == null)
                throw new InvalidOperationException("a read tree did not write");
            object again;
            if (!JsonText.TryParse(written, out again))
                throw new InvalidOperationException("written text did not read: " + written);
            if (!Same(value, again))
                throw new InvalidOperationException("written text read as another tree: " + written);
        }

        static bool IsNumber(object value)
        {
            return value is long || value is double;
        }

        static bool Same(object a, object b)
        {
            if (a == null || b == null)
                return a == null && b == null;
            if (IsNumber(a) && IsNumber(b))
                return a is long && b is long ? (long)a == (long)b : Convert.ToDouble(a) == Convert.ToDouble(b);
            if (a is bool || a is string)
                return a.Equals(b);
            var listA = a as JsonValueList;
            var listB = b as JsonValueList;
            if (listA != null && listB != null)
            {
                if (listA.Count != listB.Count)
                    return false;
                for (int i = 0; i < listA.Count; ++i)
                    if (!Same(listA[i], listB[i]))
                        return false;
                return true;
            }
            var mapA = a as JsonValueMap;
            var mapB = b as JsonValueMap;
            if (mapA == null || mapB == null || mapA.Count != mapB.Count)
                return false;
            foreach (KeyValuePair<string, object> member in mapA)
            {
                object other;
                if (!mapB.TryGetValue(member.Key, out other) || !Same(member.Value, other))
                    return false;
            }
            return true;
        }
    }
}
