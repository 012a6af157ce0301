using System;
using System.Runtime.InteropServices;

namespace TavixEngine.iOS
{
    // An interstitial of the shell's advertisement framework; its events are
    // raised as the banner's are (once per frame, main thread).
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class ADInterstitialAd
    {
        public delegate void InterstitialWasLoadedDelegate();
        public delegate void InterstitialWasViewedDelegate();

        // The shell's interstitial wrapper.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        public static event InterstitialWasLoadedDelegate onInterstitialWasLoaded;
        public static event InterstitialWasViewedDelegate onInterstitialWasViewed;

        // As the banner's: the wrapper is released on the main thread, the
        // base finaliser runs afterwards whatever the release raised.
        ~ADInterstitialAd()
        {
            Native_DestroyInterstitial(m_Ptr);
        }

        static void FireInterstitialWasLoaded()
        {
            InterstitialWasLoadedDelegate handler = onInterstitialWasLoaded;
            if (handler != null)
                handler();
        }

        static void FireInterstitialWasViewed()
        {
            InterstitialWasViewedDelegate handler = onInterstitialWasViewed;
            if (handler != null)
                handler();
        }
    }
}
