using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace TavixEngine.Json
{
    // Reads JSON text into a tree of values (null, bool, long, double,
    // string, JsonValueList, JsonValueMap) and writes trees, or plain script
    // objects through a strategy, as JSON text. Plain script code, no locks
    // but the strategy's caches.
    public static class JsonText
    {
        enum Token
        {
            None = 0,
            CurlyOpen = 1,
            CurlyClose = 2,
            SquaredOpen = 3,
            SquaredClose = 4,
            Colon = 5,
            Comma = 6,
            String = 7,
            Number = 8,
            True = 9,
            False = 10,
            Null = 11,
        }

        // Arrays and objects nested deeper than this fail the read (the
        // reader recurses once per level).
        const int kMaxNesting = 512;
        const int kBuilderCapacity = 2000;

        static ReflectionJsonStrategy s_DefaultStrategy;

        public static ReflectionJsonStrategy DefaultStrategy
        {
            get { return s_DefaultStrategy ?? (s_DefaultStrategy = new ReflectionJsonStrategy()); }
        }

        public static object Parse(string json)
        {
            object value;
            if (TryParse(json, out value))
                return value;
            throw new FormatException(ScriptApiTexts.JsonInvalidText);
        }

        public static bool TryParse(string json, out object value)
        {
            value = null;
            if (json == null)
                return true;
            var reader = new Reader(json);
            value = reader.ParseValue(0);
            return reader.success;
        }

        public static string Write(object json)
        {
            return Write(json, DefaultStrategy);
        }

        public static string Write(object json, ReflectionJsonStrategy strategy)
        {
            var builder = new StringBuilder(kBuilderCapacity);
            return WriteValue(strategy, json, builder) ? builder.ToString() : null;
        }

        // ---- Reader ----

        sealed class Reader
        {
            readonly string m_Json;
            int m_Index;
            public bool success = true;
            // One builder for every string of the text, cleared for each.
            StringBuilder m_Text;

            public Reader(string json)
            {
                m_Json = json;
            }

            static bool IsWhiteSpace(char c)
            {
                return c == ' ' || c == '\t' || c == '\n' || c == '\r';
            }

            static bool IsNumberCharacter(char c)
            {
                return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
            }

            void SkipWhiteSpace()
            {
                while (m_Index < m_Json.Length && IsWhiteSpace(m_Json[m_Index]))
                    ++m_Index;
            }

            Token NextToken()
            {
                SkipWhiteSpace();
                if (m_Index == m_Json.Length)
                    return Token.None;
                char c = m_Json[m_Index++];
                switch (c)
                {
                    case '{': return Token.CurlyOpen;
                    case '}': return Token.CurlyClose;
                    case '[': return Token.SquaredOpen;
                    case ']': return Token.SquaredClose;
                    case ':': return Token.Colon;
                    case ',': return Token.Comma;
                    case '"': return Token.String;
                    case '-': return Token.Number;
                }
                if (c >= '0' && c <= '9')
                    return Token.Number;
                --m_Index;
                int remaining = m_Json.Length - m_Index;
                if (remaining >= 5 && string.CompareOrdinal(m_Json, m_Index, "false", 0, 5) == 0)
                {
                    m_Index += 5;
                    return Token.False;
                }
                if (remaining < 4)
                    return Token.None;
                if (string.CompareOrdinal(m_Json, m_Index, "true", 0, 4) == 0)
                {
                    m_Index += 4;
                    return Token.True;
                }
                if (string.CompareOrdinal(m_Json, m_Index, "null", 0, 4) == 0)
                {
                    m_Index += 4;
                    return Token.Null;
                }
                return Token.None;
            }

            Token LookAhead()
            {
                int saved = m_Index;
                Token token = NextToken();
                m_Index = saved;
                return token;
            }

            public object ParseValue(int depth)
            {
                switch (LookAhead())
                {
                    case Token.String: return ParseString();
                    case Token.Number: return ParseNumber();
                    case Token.CurlyOpen: return ParseObject(depth + 1);
                    case Token.SquaredOpen: return ParseArray(depth + 1);
                    case Token.True: NextToken(); return true;
                    case Token.False: NextToken(); return false;
                    case Token.Null: NextToken(); return null;
                }
                success = false;
                return null;
            }

            object ParseObject(int depth)
            {
                if (depth > kMaxNesting)
                {
                    success = false;
                    return null;
                }
                NextToken();
                var map = new JsonValueMap();
                for (;;)
                {
                    switch (LookAhead())
                    {
                        case Token.None:
                            success = false;
                            return null;
                        case Token.Comma:
                            NextToken();
                            continue;
                        case Token.CurlyClose:
                            NextToken();
                            return map;
                    }
                    string name = ParseString();
                    if (!success)
                        return null;
                    if (NextToken() != Token.Colon)
                    {
                        success = false;
                        return null;
                    }
                    object value = ParseValue(depth);
                    if (!success)
                        return null;
                    map[name] = value;
                }
            }

            object ParseArray(int depth)
            {
                if (depth > kMaxNesting)
                {
                    success = false;
                    return null;
                }
                NextToken();
                var list = new JsonValueList();
                for (;;)
                {
                    switch (LookAhead())
                    {
                        case Token.None:
                            success = false;
                            return null;
                        case Token.Comma:
                            NextToken();
                            continue;
                        case Token.SquaredClose:
                            NextToken();
                            return list;
                    }
                    object value = ParseValue(depth);
                    if (!success)
                        return null;
                    list.Add(value);
                }
            }

            string ParseString()
            {
                StringBuilder text = m_Text ?? (m_Text = new StringBuilder(kBuilderCapacity));
                text.Length = 0;
                SkipWhiteSpace();
                ++m_Index;  // the opening quote, whatever the character
                while (m_Index < m_Json.Length)
                {
                    char c = m_Json[m_Index++];
                    if (c == '"')
                        return text.ToString();
                    if (c != '\\')
                    {
                        text.Append(c);
                        continue;
                    }
                    if (m_Index == m_Json.Length)
                        break;
                    c = m_Json[m_Index++];
                    switch (c)
                    {
                        case '"': text.Append('"'); break;
                        case '\\': text.Append('\\'); break;
                        case '/': text.Append('/'); break;
                        case 'b': text.Append('\b'); break;
                        case 'f': text.Append('\f'); break;
                        case 'n': text.Append('\n'); break;
                        case 'r': text.Append('\r'); break;
                        case 't': text.Append('\t'); break;
                        case 'u':
                            if (!AppendCodeUnits(text))
                                return "";
                            break;
                        default: break;  // an unknown escape stands for nothing
                    }
                }
                success = false;
                return null;
            }

            // Four hexadecimal digits; false (the string fails) for fewer
            // characters, digits that are not hexadecimal, or a high surrogate
            // without its low one. A lone low surrogate raises.
            bool AppendCodeUnits(StringBuilder text)
            {
                uint code;
                if (!ReadHexCode(out code))
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF)
                {
                    uint low;
                    if (m_Json.Length - m_Index < 6 || m_Json[m_Index] != '\\' || m_Json[m_Index + 1] != 'u')
                    {
                        success = false;
                        return false;
                    }
                    m_Index += 2;
                    if (!ReadHexCode(out low) || low < 0xDC00 || low > 0xDFFF)
                    {
                        success = false;
                        return false;
                    }
                    text.Append((char)code);
                    text.Append((char)low);
                    return true;
                }
                text.Append(char.ConvertFromUtf32((int)code));
                return true;
            }

            bool ReadHexCode(out uint code)
            {
                code = 0;
                if (m_Json.Length - m_Index < 4)
                {
                    success = false;
                    return false;
                }
                if (!uint.TryParse(m_Json.Substring(m_Index, 4), NumberStyles.HexNumber, CultureInfo.InvariantCulture,
                                   out code))
                {
                    success = false;
                    return false;
                }
                m_Index += 4;
                return true;
            }

            // A run of an optional minus sign and at most 18 digits: the value
            // the invariant parse would give, without it.
            bool TryReadPlainInteger(int start, int end, out long value)
            {
                value = 0;
                bool negative = start < end && m_Json[start] == '-';
                int first = negative ? start + 1 : start;
                if (end - first < 1 || end - first > 18)
                    return false;
                for (int i = first; i < end; ++i)
                {
                    char c = m_Json[i];
                    if (c < '0' || c > '9')
                        return false;
                    value = value * 10 + (c - '0');
                }
                if (negative)
                    value = -value;
                return true;
            }

            object ParseNumber()
            {
                SkipWhiteSpace();
                int start = m_Index;
                while (m_Index < m_Json.Length && IsNumberCharacter(m_Json[m_Index]))
                    ++m_Index;
                long plain;
                if (TryReadPlainInteger(start, m_Index, out plain))
                    return plain;
                string run = m_Json.Substring(start, m_Index - start);
                if (run.IndexOf('.') >= 0 || run.IndexOf('e') >= 0 || run.IndexOf('E') >= 0)
                {
                    double real;
                    success &= double.TryParse(run, NumberStyles.Any, CultureInfo.InvariantCulture, out real);
                    return real;
                }
                long integer;
                success &= long.TryParse(run, NumberStyles.Any, CultureInfo.InvariantCulture, out integer);
                return integer;
            }
        }

        // ---- Writer ----

        static bool WriteValue(ReflectionJsonStrategy strategy, object value, StringBuilder builder)
        {
            string text = value as string;
            if (text != null)
            {
                WriteString(text, builder);
                return true;
            }
            IDictionary<string, object> members = value as IDictionary<string, object>;
            if (members != null)
                return WriteObject(strategy, members.Keys, members.Values, builder);
            IDictionary dictionary = value as IDictionary;
            if (dictionary != null)
                return WriteObject(strategy, dictionary.Keys, dictionary.Values, builder);
            IEnumerable enumerable = value as IEnumerable;
            if (enumerable != null)
                return WriteArray(strategy, enumerable, builder);
            if (IsNumeric(value))
            {
                WriteNumber(value, builder);
                return true;
            }
            if (value is bool)
            {
                builder.Append((bool)value ? "true" : "false");
                return true;
            }
            if (value == null)
            {
                builder.Append("null");
                return true;
            }
            object converted;
            return strategy.TryConvertObject(value, out converted) && WriteValue(strategy, converted, builder);
        }

        static bool WriteObject(ReflectionJsonStrategy strategy, IEnumerable keys, IEnumerable values, StringBuilder builder)
        {
            builder.Append('{');
            IEnumerator key = keys.GetEnumerator();
            IEnumerator value = values.GetEnumerator();
            bool first = true;
            while (key.MoveNext() && value.MoveNext())
            {
                if (!first)
                    builder.Append(',');
                first = false;
                string name = key.Current as string;
                if (name != null)
                    WriteString(name, builder);
                else if (!WriteValue(strategy, key.Current, builder))
                    return false;
                builder.Append(':');
                if (!WriteValue(strategy, value.Current, builder))
                    return false;
            }
            builder.Append('}');
            return true;
        }

        static bool WriteArray(ReflectionJsonStrategy strategy, IEnumerable elements, StringBuilder builder)
        {
            builder.Append('[');
            bool first = true;
            foreach (object element in elements)
            {
                if (!first)
                    builder.Append(',');
                first = false;
                if (!WriteValue(strategy, element, builder))
                    return false;
            }
            builder.Append(']');
            return true;
        }

        static void WriteString(string text, StringBuilder builder)
        {
            builder.Append('"');
            foreach (char c in text)
            {
                switch (c)
                {
                    case '"': builder.Append("\\\""); break;
                    case '\\': builder.Append("\\\\"); break;
                    case '\b': builder.Append("\\b"); break;
                    case '\f': builder.Append("\\f"); break;
                    case '\n': builder.Append("\\n"); break;
                    case '\r': builder.Append("\\r"); break;
                    case '\t': builder.Append("\\t"); break;
                    default: builder.Append(c); break;
                }
            }
            builder.Append('"');
        }

        static bool IsNumeric(object value)
        {
            return value is sbyte || value is byte || value is short || value is ushort || value is int || value is uint ||
                   value is long || value is ulong || value is float || value is double || value is decimal;
        }

        static void WriteNumber(object value, StringBuilder builder)
        {
            CultureInfo invariant = CultureInfo.InvariantCulture;
            if (value is long)
                builder.Append(((long)value).ToString(invariant));
            else if (value is ulong)
                builder.Append(((ulong)value).ToString(invariant));
            else if (value is int)
                builder.Append(((int)value).ToString(invariant));
            else if (value is uint)
                builder.Append(((uint)value).ToString(invariant));
            else if (value is decimal)
                builder.Append(((decimal)value).ToString(invariant));
            else if (value is float)
                builder.Append(((float)value).ToString(invariant));
            else
                builder.Append(Convert.ToDouble(value, invariant).ToString("R", invariant));
        }
    }
}
