using System;
using System.Text;
using TavixEngine.Json;

namespace TavixBench
{
    // A 64 KB reply of the advertising service's kind read by JsonText.TryParse,
    // against copying the same text into a StringBuilder character by character.
    public static class JsonBench
    {
        static string s_Reply;
        static object s_Last;

        public static bool HasResult() { return s_Last != null; }

        public static int Setup()
        {
            var reply = new StringBuilder("{\"status\":\"ok\",\"data\":{\"campaigns\":[");
            for (int i = 0; reply.Length < 65536 - 300; ++i)
            {
                if (i > 0)
                    reply.Append(',');
                reply.Append("{\"id\":\"campaign-").Append(i).Append("\",\"rewardable\":true,\"bid\":0.").Append(i % 97)
                     .Append(",\"trailer\":\"https:\\/\\/cdn.example\\/v\\/").Append(i)
                     .Append(".mp4\",\"size\":").Append(1048576 + i).Append(",\"title\":\"Reward \\u00e9 ").Append(i)
                     .Append("\",\"tags\":[\"a\",\"b\",null]}");
            }
            reply.Append("],\"ttl\":3600},\"meta\":null}");
            s_Reply = reply.ToString();
            object value;
            if (!JsonText.TryParse(s_Reply, out value))
                throw new InvalidOperationException("the bench reply does not read");
            return s_Reply.Length;
        }

        public static void Parse()
        {
            object value;
            JsonText.TryParse(s_Reply, out value);
            s_Last = value;
        }

        public static void CopyCharacters()
        {
            var copy = new StringBuilder(2000);
            string reply = s_Reply;
            for (int i = 0; i < reply.Length; ++i)
                copy.Append(reply[i]);
            s_Last = copy;
        }
    }
}
