using System;
using System.Text;

namespace TavixEngine.Tests
{
    public class WWWObjectTests
    {
        static WWW Download(string path)
        {
            WWW download = new WWW(PeripheryFixtures.ServerUrl(path));
            Assert.IsTrue(PeripheryFixtures.WaitForDownload(download, 20.0), path);
            return download;
        }

        static WeakReference DropDownload()
        {
            WeakReference dropped = null;
            UnreachableObjects.MakeOnEndedThread(() => dropped = new WeakReference(Download("/hello")));
            return dropped;
        }

        static void Collect()
        {
            for (int i = 0; i < 2; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }

        [Test]
        public void AGetGivesTheBodyAndAFailureItsErrorText()
        {
            using (WWW hello = Download("/hello"))
            {
                Assert.AreEqual("hello world", Encoding.ASCII.GetString(hello.bytes));
                Assert.IsNull(hello.error);
            }
            using (WWW missing = Download("/missing"))
            {
                Assert.AreEqual("nothing here", Encoding.ASCII.GetString(missing.bytes));
                Assert.AreEqual("Not Found", missing.error);
            }
        }

        [Test]
        public void ADisposedDownloadRaisesAndASecondDisposeDoesNothing()
        {
            WWW download = Download("/hello");
            download.Dispose();
            Assert.AreEqual("WWW class has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => { var b = download.bytes; }).Message);
            Assert.AreEqual("WWW class has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => { var e = download.error; }).Message);
            download.Dispose();
        }

        [Test]
        public void ACollectedDownloadIsReleasedOnce()
        {
            Collect();
            PeripheryFixtures.RunFinalizedReleases();
            int before = PeripheryFixtures.LiveDownloads();
            WeakReference dropped = DropDownload();
            Collect();
            Assert.IsFalse(dropped.IsAlive, "collected");
            PeripheryFixtures.RunFinalizedReleases();
            // The transfer's own thread lets go of its reference as it ends.
            for (int i = 0; i < 20000 && PeripheryFixtures.LiveDownloads() != before; ++i)
                System.Threading.Thread.Sleep(1);
            Assert.AreEqual(before, PeripheryFixtures.LiveDownloads());
            PeripheryFixtures.RunFinalizedReleases();
            Assert.AreEqual(before, PeripheryFixtures.LiveDownloads(), "once");
        }
    }
}
