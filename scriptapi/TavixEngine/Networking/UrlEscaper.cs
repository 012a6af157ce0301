using System;
using System.IO;
using System.Text;

namespace TavixEngine
{
    // Bytes made fit for a URL query: a space becomes the space character,
    // printable bytes outside the forbidden set stay, every other byte
    // becomes the escape character and two hexadecimal digits.
    internal static class UrlEscaper
    {
        static byte[] ucHexChars = WWW.DefaultEncoding.GetBytes(ScriptApiTexts.UrlHexDigitsUpper);
        static byte[] lcHexChars = WWW.DefaultEncoding.GetBytes(ScriptApiTexts.UrlHexDigitsLower);
        static byte urlEscapeChar = (byte)'%';
        static byte urlSpace = (byte)'+';
        static byte[] urlForbidden = WWW.DefaultEncoding.GetBytes(ScriptApiTexts.UrlForbidden);

        public static string UrlEncode(string toEncode, Encoding e)
        {
            byte[] escaped = EscapeBytes(e.GetBytes(toEncode), urlEscapeChar, urlSpace, urlForbidden, false);
            return WWW.DefaultEncoding.GetString(escaped, 0, escaped.Length);
        }

        public static byte[] EscapeBytes(byte[] input, byte escapeChar, byte space, byte[] forbidden, bool uppercase)
        {
            using (MemoryStream stream = new MemoryStream(input.Length * 2))
            {
                foreach (byte b in input)
                {
                    if (b == 0x20)
                        stream.WriteByte(space);
                    else if (b >= 0x20 && b <= 0x7E && !ContainsByte(forbidden, b))
                        stream.WriteByte(b);
                    else
                    {
                        stream.WriteByte(escapeChar);
                        stream.Write(ByteToHexDigits(b, uppercase ? ucHexChars : lcHexChars), 0, 2);
                    }
                }
                return stream.ToArray();
            }
        }

        static byte[] ByteToHexDigits(byte b, byte[] hexChars)
        {
            return new byte[] { hexChars[b >> 4], hexChars[b & 15] };
        }

        static bool ContainsByte(byte[] array, byte b)
        {
            for (int i = 0; i < array.Length; ++i)
                if (array[i] == b)
                    return true;
            return false;
        }
    }
}
