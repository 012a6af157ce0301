using System;

namespace TavixEngine.Advertisements
{
    // Shell: its members come with its own code.
    public static partial class TavixAdsInternal
    {
    }
}
