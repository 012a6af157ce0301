using System;
using System.Text;

namespace TavixEngine.Tests
{
    public class WWWNativeTests
    {
        // A download object without a download yet (the tests start their own).
        static WWW Blank()
        {
            return (WWW)System.Runtime.CompilerServices.RuntimeHelpers.GetUninitializedObject(typeof(WWW));
        }

        static WWW Start(string path, byte[] postData, params string[] headers)
        {
            WWW download = Blank();
            download.InitWWW(PeripheryFixtures.ServerUrl(path), postData, headers);
            return download;
        }

        static WWW Finish(string path, byte[] postData, params string[] headers)
        {
            WWW download = Start(path, postData, headers);
            Assert.IsTrue(PeripheryFixtures.WaitForDownload(download, 20.0), path);
            return download;
        }

        [Test]
        public void HeadersGoInPairsAndTheEngineSetsItsVersion()
        {
            var cases = new[]
            {
                new { headers = new[] { "X-A", "1", "X-B" }, name = "X-A", value = "1" },
                new { headers = new[] { "X-A", "1", "X-B" }, name = "X-B", value = (string)null },
                new { headers = new[] { "X-A", "1", "X-B" }, name = "X-Tavix-Version", value = "5.3.2p4" },
                new { headers = new[] { "X-Tavix-Version", "9" }, name = "X-Tavix-Version", value = "5.3.2p4" },
                new { headers = new[] { "X-C", "old", "X-C", "new" }, name = "X-C", value = "new" },
            };
            foreach (var c in cases)
            {
                WWW download = Finish("/hello", null, c.headers);
                Assert.AreEqual(c.value, PeripheryFixtures.LastRequestHeader(c.name), string.Join(",", c.headers));
                download.DestroyWWW(false);
            }
        }

        [Test]
        public void PostDataIsSentAsTheBody()
        {
            WWW get = Finish("/hello", null);
            Assert.AreEqual("GET ", PeripheryFixtures.LastRequestMethodAndBody());
            get.DestroyWWW(false);
            WWW data = Finish("/hello", Encoding.ASCII.GetBytes("a=1"));
            Assert.AreEqual("POST a=1", PeripheryFixtures.LastRequestMethodAndBody());
            data.DestroyWWW(false);
        }

        [Test]
        public void BytesAreEmptyWhileRunningAndTheBodyWhenDone()
        {
            WWW running = Start("/stall", null);
            try
            {
                byte[] early = running.bytes;
                Assert.IsNotNull(early);
                Assert.AreEqual(0, early.Length);
                Assert.IsNull(running.error);
            }
            finally
            {
                running.DestroyWWW(true);
                PeripheryFixtures.ReleaseServer();
            }

            WWW done = Finish("/hello", null);
            Assert.AreEqual("hello world", Encoding.ASCII.GetString(done.bytes));
            Assert.IsNull(done.error);
            done.DestroyWWW(false);

            WWW missing = Finish("/missing", null);
            Assert.AreEqual("Not Found", missing.error);
            Assert.AreEqual("nothing here", Encoding.ASCII.GetString(missing.bytes));
            missing.DestroyWWW(false);
        }

        [Test]
        public void ACachedDownloadGivesNoBytes()
        {
            WWW cached = Blank();
            PeripheryFixtures.AttachCachedDownload(cached);
            var entries = TestLog.During(() => Assert.IsNull(cached.bytes));
            Assert.AreEqual(1, entries.Count);
            Assert.AreEqual("WWWCached data can only be accessed using the assetBundle property!", entries[0].message);
            cached.DestroyWWW(true);
        }

        [Test]
        public void ADestroyedDownloadRaisesAndASecondDestroyIsHarmless()
        {
            WWW download = Finish("/hello", null);
            download.DestroyWWW(false);
            Assert.AreEqual(IntPtr.Zero, download.m_Ptr);
            Assert.AreEqual("WWW class has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => { var b = download.bytes; }).Message);
            Assert.AreEqual("WWW class has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => { var e = download.error; }).Message);
            download.DestroyWWW(false);
            download.DestroyWWW(true);
            Assert.Throws<NullReferenceException>(() => { var b = Blank().bytes; });
        }
    }
}
