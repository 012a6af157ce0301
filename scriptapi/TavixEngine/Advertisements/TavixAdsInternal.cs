using System;

namespace TavixEngine.Advertisements
{
    public delegate void TavixAdsDelegate();
    public delegate void TavixAdsDelegate<T1, T2>(T1 p1, T2 p2);

    // The bridge between the advertising service's script package and the
    // service's native wrapper: the natives (RegisterNative, Init, Show,
    // CanShowAds, SetLogLevel, SetCampaignDataURL) go to the service, and
    // native code raises the six events through the Call methods by name,
    // on the main thread, one message-loop job per notification.
    public sealed partial class TavixAdsInternal
    {
        public static event TavixAdsDelegate onCampaignsAvailable;
        public static event TavixAdsDelegate onCampaignsFetchFailed;
        public static event TavixAdsDelegate onShow;
        public static event TavixAdsDelegate onHide;
        public static event TavixAdsDelegate<string, bool> onVideoCompleted;
        public static event TavixAdsDelegate onVideoStarted;

        public TavixAdsInternal()
        {
        }

        public static void ClearAllEvents()
        {
            onCampaignsAvailable = null;
            onCampaignsFetchFailed = null;
            onShow = null;
            onHide = null;
            onVideoCompleted = null;
            onVideoStarted = null;
        }

        static void CallTavixAdsCampaignsAvailable()
        {
            TavixAdsDelegate handler = onCampaignsAvailable;
            if (handler != null)
                handler();
        }

        static void CallTavixAdsCampaignsFetchFailed()
        {
            TavixAdsDelegate handler = onCampaignsFetchFailed;
            if (handler != null)
                handler();
        }

        static void CallTavixAdsShow()
        {
            TavixAdsDelegate handler = onShow;
            if (handler != null)
                handler();
        }

        static void CallTavixAdsHide()
        {
            TavixAdsDelegate handler = onHide;
            if (handler != null)
                handler();
        }

        static void CallTavixAdsVideoCompleted(string rewardItemKey, bool skipped)
        {
            TavixAdsDelegate<string, bool> handler = onVideoCompleted;
            if (handler != null)
                handler(rewardItemKey, skipped);
        }

        static void CallTavixAdsVideoStarted()
        {
            TavixAdsDelegate handler = onVideoStarted;
            if (handler != null)
                handler();
        }
    }
}
