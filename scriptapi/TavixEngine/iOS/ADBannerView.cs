using System;
using System.Runtime.InteropServices;

namespace TavixEngine.iOS
{
    // A banner of the shell's advertisement framework. The shell's delegate
    // calls only raise flags; once per frame native code calls the Fire
    // methods by name for the flags raised, so the events run on the main
    // thread, at most once per frame each.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class ADBannerView
    {
        public delegate void BannerWasClickedDelegate();
        public delegate void BannerWasLoadedDelegate();
        public delegate void BannerFailedToLoadDelegate();

        // The shell's banner wrapper.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        public static event BannerWasClickedDelegate onBannerWasClicked;
        public static event BannerWasLoadedDelegate onBannerWasLoaded;
        public static event BannerFailedToLoadDelegate onBannerFailedToLoad;

        // The shell's wrapper goes with the script object (the native
        // release queues it for the main thread); the base finaliser runs
        // afterwards whatever the release raised.
        ~ADBannerView()
        {
            Native_DestroyBanner(m_Ptr);
        }

        static void FireBannerWasClicked()
        {
            BannerWasClickedDelegate handler = onBannerWasClicked;
            if (handler != null)
                handler();
        }

        static void FireBannerWasLoaded()
        {
            BannerWasLoadedDelegate handler = onBannerWasLoaded;
            if (handler != null)
                handler();
        }

        static void FireBannerFailedToLoad()
        {
            BannerFailedToLoadDelegate handler = onBannerFailedToLoad;
            if (handler != null)
                handler();
        }
    }
}
