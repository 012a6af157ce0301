#pragma once
// The host's advertisement banners and interstitials, as scripts release
// them. No such objects exist without a host that fills the seam; releasing
// zero does nothing.
//
// Main thread.

#include "Runtime/Utilities/Seam.h"

TAVIX_SEAMS(AdBannerSeams,
    void (*releaseBanner)(void* banner);
    void (*releaseInterstitial)(void* interstitial);
)

void TavixReleaseADBanner(void* banner);
void TavixReleaseADInterstitial(void* interstitial);
