using System;

namespace TavixEngine.Advertisements
{
    // Read access to the project's advertisement settings (natives:
    // enabled, IsPlatformEnabled, initializeOnStartup, testMode, GetGameId).
    public static partial class TavixAdsManager
    {
    }
}
