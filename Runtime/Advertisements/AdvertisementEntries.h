#pragma once
// The engine's side of the rewarded-video advertising service.
//
// Requests: the advertisement internal calls forward to the native entries
// below, which forward to the service's bridge (AdServiceSeams, filled by
// the host; with an empty entry the request does nothing and answers false).
//
// Events: the service reports on its own threads through the TavixAdsOn...
// entries; each posts one job to the main-thread message loop, which runs
// it in the next frame: a static call by name on
// TavixEngine.Advertisements.TavixAdsInternal ("CallTavixAdsCampaignsAvailable",
// "CallTavixAdsCampaignsFetchFailed", "CallTavixAdsShow", "CallTavixAdsHide",
// "CallTavixAdsVideoStarted", "CallTavixAdsVideoCompleted" with the copied
// reward item key and the skipped flag), in posting order.
//
// Threads: requests on the main thread; events from any thread.

#include "Runtime/Utilities/Seam.h"

#include <string>

// The service's bridge. Strings are UTF-8 and live for the call only.
TAVIX_SEAMS(AdServiceSeams,
    // Initialise with the game identifier (the bridge keeps one wrapper and
    // ignores later calls); the fourth text is passed on and not used.
    void (*initialize)(const char* gameId, bool testMode, bool debugMode, const char* gameObjectName);
    // Starts the zone's advertisement; true when the service accepted.
    bool (*show)(const char* zoneId, const char* rewardItemKey, const char* options);
    bool (*canShowZone)(const char* zoneId);
    void (*setDebugMode)(bool debugMode);
    void (*setCampaignDataURL)(const char* url);
)

// ---- Requests (main thread) ----
void TavixAdsRegisterNative();
void TavixAdsInit(const char* gameId, bool testMode, bool debugMode, const char* gameObjectName);
bool TavixAdsShow(const char* zoneId, const char* rewardItemKey, const char* options);
bool TavixAdsCanShowAds(const char* zoneId);
// The flag is made a strict boolean.
void TavixAdsSetDebugMode(int32_t flag);
void TavixAdsSetCampaignDataURL(const char* url);

// ---- Events (any thread) ----
void TavixAdsOnFetchCompleted();
void TavixAdsOnFetchFailed();
void TavixAdsOnShow();
void TavixAdsOnHide();
void TavixAdsOnVideoStarted();
// A null key is the empty string.
void TavixAdsOnVideoCompleted(const char* rewardItemKey, bool skipped);

// The posting behind the events: one main-loop job each (false when there
// is no loop, and nothing was posted).
bool PostAdsCampaignsAvailable();
bool PostAdsCampaignsFetchFailed();
bool PostAdsShow();
bool PostAdsHide();
bool PostAdsVideoStarted();
bool PostAdsVideoCompleted(const std::string& rewardItemKey, bool skipped);
