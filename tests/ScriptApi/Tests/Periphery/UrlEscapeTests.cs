using System;
using System.Text;

namespace TavixEngine.Tests
{
    public class UrlEscapeTests
    {
        [Test]
        public void EscapesFollowTheTable()
        {
            var cases = new[]
            {
                new { text = "a b", escaped = "a+b" },
                new { text = "\t", escaped = "%09" },
                new { text = "\u00e9", escaped = "%c3%a9" },
                new { text = "~", escaped = "~" },
                new { text = "\u007f", escaped = "%7f" },
                new { text = "", escaped = "" },
                new { text = "@&;:<>=?\"'/\\!#%+", escaped = "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b" },
                new { text = "A-z_0.9*()$,", escaped = "A-z_0.9*()$," },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.escaped, WWW.EscapeURL(c.text), c.text);
            Assert.IsNull(WWW.EscapeURL(null));
            Assert.IsNull(WWW.EscapeURL("x", null));
            Assert.AreEqual("", WWW.EscapeURL("", null));
            Assert.AreEqual("%e9", WWW.EscapeURL("\u00e9", Encoding.GetEncoding(28591)));
            Assert.AreEqual(20127, WWW.DefaultEncoding.CodePage);
        }
    }
}
