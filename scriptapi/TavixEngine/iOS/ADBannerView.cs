using System;
using System.Runtime.InteropServices;

namespace TavixEngine.iOS
{
    // Shell of a native-handle class: the first field holds the native record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class ADBannerView
    {
        // The native record's address, read by every bound member.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        static void FireBannerWasClicked() {}
        static void FireBannerWasLoaded() {}
        static void FireBannerFailedToLoad() {}
    }
}
