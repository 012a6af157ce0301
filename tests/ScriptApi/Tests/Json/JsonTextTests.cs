using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using System.Threading;
using TavixEngine.Json;

namespace TavixEngine.Tests
{
    public class JsonTextTests
    {
        static string Describe(object value)
        {
            if (value == null)
                return "null";
            var list = value as JsonValueList;
            if (list != null)
            {
                var parts = new List<string>();
                foreach (object element in list)
                    parts.Add(Describe(element));
                return "[" + string.Join(",", parts.ToArray()) + "]";
            }
            var map = value as JsonValueMap;
            if (map != null)
            {
                var keys = new List<string>(map.Keys);
                keys.Sort(StringComparer.Ordinal);
                var parts = new List<string>();
                foreach (string key in keys)
                    parts.Add(key + ":" + Describe(map[key]));
                return "{" + string.Join(",", parts.ToArray()) + "}";
            }
            if (value is string)
            {
                var units = new StringBuilder("'");
                foreach (char c in (string)value)
                    units.Append(c < 0x80 ? c.ToString() : "\\u" + ((int)c).ToString("x4"));
                return units.Append("'").ToString();
            }
            return value.GetType().Name + " " + Convert.ToString(value, System.Globalization.CultureInfo.InvariantCulture);
        }

        [Test]
        public void TheReaderTakesWhatTheTableSays()
        {
            var cases = new[]
            {
                new { text = "[1, 2.5, true, null]", ok = true, value = "[Int64 1,Double 2.5,Boolean True,null]" },
                new { text = "1e3", ok = true, value = "Double 1000" },
                new { text = "5-", ok = true, value = "Int64 -5" },
                new { text = "9223372036854775807", ok = true, value = "Int64 9223372036854775807" },
                new { text = "9223372036854775808", ok = false, value = "" },
                new { text = "{,\"a\":1,,\"b\":2,}", ok = true, value = "{a:Int64 1,b:Int64 2}" },
                new { text = "{\"a\":1 \"b\":2}", ok = true, value = "{a:Int64 1,b:Int64 2}" },
                new { text = "{\"a\":1,\"a\":2}", ok = true, value = "{a:Int64 2}" },
                new { text = "[1] x", ok = true, value = "[Int64 1]" },
                new { text = "", ok = false, value = "" },
                new { text = (string)null, ok = true, value = "null" },
                new { text = "+1", ok = false, value = "" },
                new { text = "\"a\\xb\"", ok = true, value = "'ab'" },
                new { text = "\"\\ud83d\\ude00\"", ok = true, value = "'\\ud83d\\ude00'" },
                new { text = "\"\\ud83d\"", ok = false, value = "" },
                new { text = "\"\\ud83d\\u0041\"", ok = false, value = "" },
                new { text = "\"\\u00e9\\/\\t\"", ok = true, value = "'\\u00e9/\t'" },
                new { text = "\"\\u12\"", ok = false, value = "" },
                new { text = "[1,", ok = false, value = "" },
                new { text = "{\"a\" 1}", ok = false, value = "" },
                new { text = " \t\r\nfalse", ok = true, value = "Boolean False" },
                new { text = "tru", ok = false, value = "" },
                new { text = "\"open", ok = false, value = "" },
            };
            foreach (var c in cases)
            {
                object value;
                bool ok = JsonText.TryParse(c.text, out value);
                Assert.AreEqual(c.ok, ok, c.text ?? "(null)");
                if (c.ok)
                    Assert.AreEqual(c.value, Describe(value), c.text ?? "(null)");
            }
            Assert.AreEqual("[Int64 1]", Describe(JsonText.Parse("[1]")));
            Assert.AreEqual("Invalid JSON text.", Assert.Throws<FormatException>(() => JsonText.Parse("{")).Message);
        }

        [Test]
        public void DeepNestingFailsWithoutEndingTheProcess()
        {
            object value;
            Assert.IsFalse(JsonText.TryParse(new string('[', 600), out value));
            Assert.IsFalse(JsonText.TryParse(new string('[', 100000), out value));
            Assert.IsTrue(JsonText.TryParse(new string('[', 512) + new string(']', 512), out value));
            Assert.IsFalse(JsonText.TryParse(new string('[', 513) + new string(']', 513), out value));
        }

        [Test]
        public void ALoneLowSurrogateEscapeRaisesFromTheReader()
        {
            object value;
            Assert.Throws<ArgumentOutOfRangeException>(() => JsonText.TryParse("\"\\udc00\"", out value));
        }

        class NoMembers
        {
            int m_Hidden = 3;
            public int Hidden() { return m_Hidden; }
        }

        class Members
        {
            public int count = 2;
            public string name { get { return "n"; } }
            public static int shared = 9;
            int m_Private = 1;
            public int Private() { return m_Private; }
        }

        enum Colour { Red = 1, Blue = 4 }

        [Test]
        public void TheWriterTakesTheFirstFormThatFits()
        {
            Assert.AreEqual("{3:\"x\"}", JsonText.Write(new Dictionary<int, string> { { 3, "x" } }));
            Assert.AreEqual("\"a/b\u0001\\t\\\"\\\\\"", JsonText.Write("a/b\u0001\t\"\\"));
            Assert.AreEqual("{}", JsonText.Write(new NoMembers()));
            Assert.AreEqual("[1,2.5,true,null,\"s\"]", JsonText.Write(new object[] { 1, 2.5, true, null, "s" }));
            Assert.AreEqual("[255,-3,4000000000,1.5,0.1,12.25]",
                            JsonText.Write(new object[] { (byte)255, (short)-3, 4000000000u, 1.5f, 0.1, 12.25m }));
            string members = JsonText.Write(new Members());
            Assert.IsTrue(members == "{\"name\":\"n\",\"count\":2}" || members == "{\"count\":2,\"name\":\"n\"}", members);
            Assert.AreEqual("\"2016-01-02T03:04:05.006Z\"",
                            JsonText.Write(new DateTime(2016, 1, 2, 3, 4, 5, 6, DateTimeKind.Utc)));
            Assert.AreEqual("4", JsonText.Write(Colour.Blue));
            Assert.AreEqual("\"00000000-0000-0000-0000-000000000000\"", JsonText.Write(Guid.Empty));
            var tree = (JsonValueMap)JsonText.Parse("{\"a\":[1,{\"b\":null}],\"c\":\"d\"}");
            Assert.AreEqual(tree.ToString(), JsonText.Write(JsonText.Parse(tree.ToString())));
        }

        class Declining : ReflectionJsonStrategy
        {
            public override bool TryConvertObject(object input, out object output)
            {
                output = null;
                return false;
            }
        }

        [Test]
        public void AValueTheStrategyDeclinesWritesNull()
        {
            Assert.IsNull(JsonText.Write(new object[] { 1, new NoMembers() }, new Declining()));
            Assert.AreEqual("[1]", JsonText.Write(new object[] { 1 }, new Declining()));
        }

        [Test]
        public void MapPairsCompareByReferenceAndRemoveByKey()
        {
            var map = new JsonValueMap();
            object value = new object();
            map.Add("a", value);
            Assert.IsTrue(map.Contains(new KeyValuePair<string, object>("a", value)));
            Assert.IsFalse(map.Contains(new KeyValuePair<string, object>("a", new object())));
            Assert.IsTrue(map.Remove(new KeyValuePair<string, object>("a", null)));
            Assert.AreEqual(0, map.Count);
            Assert.Throws<ArgumentNullException>(() => map.CopyTo(null, 0));
            map.Add("b", 1);
            Assert.Throws<IndexOutOfRangeException>(() => map.CopyTo(new KeyValuePair<string, object>[1], 1));
        }

        class Fresh
        {
            public int value = 1;
        }

        [Test]
        public void TheGetterCacheGivesRacingThreadsAUsableDictionaryAndKeepsTheFirst()
        {
            var strategy = new ReflectionJsonStrategy();
            IDictionary<string, GetDelegate>[] seen = new IDictionary<string, GetDelegate>[2];
            var start = new ManualResetEvent(false);
            var threads = new Thread[2];
            for (int i = 0; i < 2; ++i)
            {
                int slot = i;
                threads[i] = new Thread(() =>
                {
                    start.WaitOne();
                    seen[slot] = strategy.GetCache.Get(typeof(Fresh));
                });
                threads[i].Start();
            }
            start.Set();
            foreach (Thread thread in threads)
                thread.Join();
            foreach (IDictionary<string, GetDelegate> getters in seen)
                Assert.AreEqual(1, getters["value"](new Fresh()));
            IDictionary<string, GetDelegate> published = strategy.GetCache.Get(typeof(Fresh));
            Assert.AreSame(published, strategy.GetCache.Get(typeof(Fresh)));
            Assert.IsTrue(ReferenceEquals(published, seen[0]) || ReferenceEquals(published, seen[1]));
            Assert.Throws<NotImplementedException>(() => strategy.GetCache.Clear());
            Assert.Throws<NotImplementedException>(() => strategy.GetCache.Add(typeof(int), null));
            Assert.AreEqual(1, strategy.GetCache.Count);
        }
    }
}
