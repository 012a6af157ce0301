/*
 * Passes each release on to the host's AdBannerSeams callback, doing nothing when the object is
 * null or the callback is unset.
 */
#include "Runtime/Platform/DeviceServices/AdBanners.h"

void TavixReleaseADBanner(void* banner)
{
    if (banner != nullptr && Seam<AdBannerSeams>().releaseBanner != nullptr)
        Seam<AdBannerSeams>().releaseBanner(banner);
}

void TavixReleaseADInterstitial(void* interstitial)
{
    if (interstitial != nullptr && Seam<AdBannerSeams>().releaseInterstitial != nullptr)
        Seam<AdBannerSeams>().releaseInterstitial(interstitial);
}
