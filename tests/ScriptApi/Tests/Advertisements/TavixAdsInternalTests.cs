using System;
using System.Reflection;
using TavixEngine.Advertisements;

namespace TavixEngine.Tests
{
    public class TavixAdsInternalTests
    {
        static int s_Calls;
        static string s_Completed;

        static void Count() { ++s_Calls; }
        static void Completed(string key, bool skipped) { s_Completed += key + ":" + skipped + ";"; }

        // What native code does by name on the main thread.
        static void Raise(string method, params object[] arguments)
        {
            typeof(TavixAdsInternal).GetMethod(method, BindingFlags.Static | BindingFlags.NonPublic)
                .Invoke(null, arguments.Length == 0 ? null : arguments);
        }

        [Test]
        public void ACallbackSubscribedTwiceRunsTwiceAndRemovedOnceOnce()
        {
            TavixAdsInternal.ClearAllEvents();
            s_Calls = 0;
            TavixAdsInternal.onShow += Count;
            TavixAdsInternal.onShow += Count;
            Raise("CallTavixAdsShow");
            Assert.AreEqual(2, s_Calls);
            TavixAdsInternal.onShow -= Count;
            Raise("CallTavixAdsShow");
            Assert.AreEqual(3, s_Calls);
            TavixAdsInternal.ClearAllEvents();
        }

        [Test]
        public void AfterClearAllEventsNoNotificationRunsAnything()
        {
            s_Calls = 0;
            s_Completed = "";
            TavixAdsInternal.onCampaignsAvailable += Count;
            TavixAdsInternal.onCampaignsFetchFailed += Count;
            TavixAdsInternal.onShow += Count;
            TavixAdsInternal.onHide += Count;
            TavixAdsInternal.onVideoStarted += Count;
            TavixAdsInternal.onVideoCompleted += Completed;
            Raise("CallTavixAdsVideoCompleted", "gems", true);
            Assert.AreEqual("gems:True;", s_Completed);
            TavixAdsInternal.ClearAllEvents();
            foreach (string method in new[] { "CallTavixAdsCampaignsAvailable", "CallTavixAdsCampaignsFetchFailed",
                                              "CallTavixAdsShow", "CallTavixAdsHide", "CallTavixAdsVideoStarted" })
                Raise(method);
            Raise("CallTavixAdsVideoCompleted", "gems", false);
            Assert.AreEqual(0, s_Calls);
            Assert.AreEqual("gems:True;", s_Completed);
        }
    }
}
