// Script classes that record the shell's events, the messages native code
// sends to named objects and the advertisement bridge's events, for the
// native tests of ShellEventTests.cpp, SendMessageQueueTests.cpp and
// AdvertisementRoadTests.cpp.
using System;
using System.Text;
using System.Threading;
using TavixEngine.Advertisements;
using TavixEngine.iOS;

namespace TavixEngine.Tests
{
    public static class ShellEventProbe
    {
        public static void Subscribe()
        {
            Display.onDisplaysUpdated += OnDisplays;
            ADBannerView.onBannerWasClicked += OnClicked;
            ADBannerView.onBannerWasLoaded += OnLoaded;
            ADBannerView.onBannerFailedToLoad += OnFailed;
            ADInterstitialAd.onInterstitialWasLoaded += OnInterstitialLoaded;
            ADInterstitialAd.onInterstitialWasViewed += OnInterstitialViewed;
        }

        public static void Unsubscribe()
        {
            Display.onDisplaysUpdated -= OnDisplays;
            ADBannerView.onBannerWasClicked -= OnClicked;
            ADBannerView.onBannerWasLoaded -= OnLoaded;
            ADBannerView.onBannerFailedToLoad -= OnFailed;
            ADInterstitialAd.onInterstitialWasLoaded -= OnInterstitialLoaded;
            ADInterstitialAd.onInterstitialWasViewed -= OnInterstitialViewed;
        }

        // The display list: "<count>:<handle>,<handle>,..." (handles in hex).
        public static string DisplayList()
        {
            var text = new StringBuilder();
            text.Append(Display.displays.Length).Append(':');
            for (int i = 0; i < Display.displays.Length; ++i)
                text.Append(i == 0 ? "" : ",").Append(Display.displays[i].m_NativeDisplay.ToInt64().ToString("x"));
            text.Append(Display.main == Display.displays[0] ? " main=first" : " main=other");
            return text.ToString();
        }

        public static void ResetDisplayList()
        {
            Display.RecreateDisplayList(new IntPtr[] { IntPtr.Zero });
        }

        static void OnDisplays() { CallLog.Add("DisplaysUpdated"); }
        static void OnClicked() { CallLog.Add("BannerWasClicked"); }
        static void OnLoaded() { CallLog.Add("BannerWasLoaded"); }
        static void OnFailed() { CallLog.Add("BannerFailedToLoad"); }
        static void OnInterstitialLoaded() { CallLog.Add("InterstitialWasLoaded"); }
        static void OnInterstitialViewed() { CallLog.Add("InterstitialWasViewed"); }
    }

    public class PauseRecorder : MonoBehaviour
    {
        void OnApplicationPause(bool paused) { CallLog.Add("Pause(" + paused + ")"); }
    }

    // Records what SendMessage delivers: "<method>(<argument>)"; a nested
    // array as "[a,b,...]" with null as "null".
    public class SendMessageRecorder : MonoBehaviour
    {
        public static string Describe(object value)
        {
            if (value == null)
                return "null";
            object[] array = value as object[];
            if (array == null)
                return value is string ? "\"" + value + "\"" : value.GetType().Name + " " + value;
            var text = new StringBuilder("[");
            for (int i = 0; i < array.Length; ++i)
                text.Append(i == 0 ? "" : ",").Append(Describe(array[i]));
            return text.Append(']').ToString();
        }

        void Receive(object value) { CallLog.Add("Receive(" + Describe(value) + ")"); }
        void Count(string value) { CallLog.Add(value); }
        void Ping() { CallLog.Add("Ping"); }
        // Sends two more messages while receiving: they arrive in the same pass.
        void SendMore(string value)
        {
            CallLog.Add("SendMore(" + value + ")");
            ShellEventNatives.SendMessage(gameObject.name, "Receive", "later 1");
            ShellEventNatives.SendMessage(gameObject.name, "Receive", "later 2");
        }
    }

    public static class ShellEventNatives
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void SendMessage(string path, string method, string message);
    }

    // The advertisement bridge's events, marked with the thread they run on.
    public static class AdsProbe
    {
        static int s_MainThread;

        static string Where()
        {
            return Thread.CurrentThread.ManagedThreadId == s_MainThread ? "" : "@other";
        }

        static void OnAvailable() { CallLog.Add("available" + Where()); }
        static void OnFetchFailed() { CallLog.Add("fetchFailed" + Where()); }
        static void OnShow() { CallLog.Add("show" + Where()); }
        static void OnHide() { CallLog.Add("hide" + Where()); }
        static void OnStarted() { CallLog.Add("started" + Where()); }
        static void OnCompleted(string key, bool skipped)
        {
            CallLog.Add("completed(" + (key == null ? "null" : "\"" + key + "\"") + "," + skipped + ")" + Where());
        }

        // The script package's start: register, subscribe, initialise.
        public static void Start()
        {
            s_MainThread = Thread.CurrentThread.ManagedThreadId;
            TavixAdsInternal.ClearAllEvents();
            TavixAdsInternal.RegisterNative();
            TavixAdsInternal.onCampaignsAvailable += OnAvailable;
            TavixAdsInternal.onCampaignsFetchFailed += OnFetchFailed;
            TavixAdsInternal.onShow += OnShow;
            TavixAdsInternal.onHide += OnHide;
            TavixAdsInternal.onVideoStarted += OnStarted;
            TavixAdsInternal.onVideoCompleted += OnCompleted;
            TavixAdsInternal.Init("1234", false, false, "5.3.2p4");
        }

        // The package's log level and campaign source, before its start.
        public static void Configure(int logLevel, string campaignDataURL)
        {
            TavixAdsInternal.SetLogLevel(logLevel);
            TavixAdsInternal.SetCampaignDataURL(campaignDataURL);
        }

        public static bool CanShow() { return TavixAdsInternal.CanShowAds("rewardedVideo"); }

        public static bool Show(string key) { return TavixAdsInternal.Show("rewardedVideo", key, ""); }

        public static void Stop() { TavixAdsInternal.ClearAllEvents(); }
    }
}
