#pragma once
// The rewarded-video advertising service, standing in for the platform's:
// a local service with the service's calls and callbacks, whose outcome the
// host option -adOutcome or a test sets (HostAdOutcome, HostOptions.h). It
// is the bridge the engine's advertisement entries forward to
// (AdServiceSeams, filled by InstallHostAdService).
//
//   Initialize   one wrapper: later calls are ignored. Campaigns are fetched
//                at once: available, or fetch failed when unavailable.
//   CanShowZone  true while campaigns are available and nothing shows.
//   Show         false when nothing can show; else true, and the service
//                reports show, video started, video completed (the reward
//                item key, whether skipped) and hide, in that order; for a
//                failed outcome show and hide alone.
//   SetDebugMode, SetCampaignDataURL  kept (Initialize's debug flag too);
//                in debug mode the service logs each report it makes
//                ("Advertisements: report show") and, at Initialize, where
//                campaigns come from.
//
// Threads: the calls on the main thread; the reports come from the
// service's own thread ("AdService"), in order, to its event sink (the
// engine's TavixAdsOn... entries unless a test sets another).

#include <cstdint>
#include <string>

#include "Classes/Tavix/HostOptions.h"

// Where the service's reports go.
struct HostAdEventSink
{
    void (*fetchCompleted)();
    void (*fetchFailed)();
    void (*show)();
    void (*hide)();
    void (*videoStarted)();
    void (*videoCompleted)(const char* rewardItemKey, bool skipped);
};

class HostAdService
{
public:
    static HostAdService& Get();

    void Initialize(const char* gameId, bool testMode, bool debugMode, const char* gameObjectName);
    bool Show(const char* zoneId, const char* rewardItemKey, const char* options);
    bool CanShowZone(const char* zoneId);
    void SetDebugMode(bool debugMode);
    void SetCampaignDataURL(const char* url);
    bool IsDebugMode();
    std::string GetCampaignDataURL();

    // For a later Initialize or Show (a test's or the host option's).
    void SetOutcome(HostAdOutcome outcome);
    // Null: the engine's entries.
    void SetEventSink(const HostAdEventSink* sink);
    // Waits until every report made so far has reached the sink.
    void WaitUntilIdle();
    bool IsInitialized();
    // Stops the service's thread and forgets the wrapper (tests; the end of
    // the process).
    void Shutdown();
};

// Fills the engine's advertisement bridge with the service.
void InstallHostAdService(HostAdOutcome outcome);
