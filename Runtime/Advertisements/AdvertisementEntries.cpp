/*
 * Carries advertisement traffic both ways between scripts and the ad service. Requests go straight
 * through the AdServiceSeams function pointers on the calling thread, with each pointer tested
 * first. Events take two steps: a TavixAdsOn... entry posts a function to the main thread, and
 * that function later looks up the managed method by name and invokes it. No event state is kept
 * here, so the reward key and skipped flag travel with the posted job.
 */
#include "Runtime/Advertisements/AdvertisementEntries.h"

#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Threads/MessageLoop.h"

namespace
{
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

ScriptingInvocation AdsCallback(const char* method)
{
    return ScriptingInvocation("TavixEngine.dll", "TavixEngine.Advertisements", "TavixAdsInternal", method);
}

// Main thread, from the message loop.
void CallAdsCallback(const char* method)
{
    // Tested when the job runs, not when it was posted: the script runtime may have stopped in
    // between, and the event is then dropped.
    if (!IsScriptRuntimeRunning())
        return;
    ScriptingInvocation invocation = AdsCallback(method);
    if (invocation.method != nullptr)
        invocation.Invoke();
}

void CallCampaignsAvailable() { CallAdsCallback("CallTavixAdsCampaignsAvailable"); }
void CallCampaignsFetchFailed() { CallAdsCallback("CallTavixAdsCampaignsFetchFailed"); }
void CallShow() { CallAdsCallback("CallTavixAdsShow"); }
void CallHide() { CallAdsCallback("CallTavixAdsHide"); }
void CallVideoStarted() { CallAdsCallback("CallTavixAdsVideoStarted"); }

void CallVideoCompleted(const std::string& rewardItemKey, bool skipped)
{
    if (!IsScriptRuntimeRunning())
        return;
    ScriptingInvocation invocation = AdsCallback("CallTavixAdsVideoCompleted");
    if (invocation.method == nullptr)
        return;
    // Arguments are positional, so this order must match the managed method's parameters: key
    // first, then the skipped flag.
    invocation.Arguments().AddString(rewardItemKey.c_str());
    invocation.Arguments().AddBoolean(skipped);
    invocation.Invoke();
}
}

// ---- Requests ----

void TavixAdsRegisterNative()
{
}

void TavixAdsInit(const char* gameId, bool testMode, bool debugMode, const char* gameObjectName)
{
    if (Seam<AdServiceSeams>().initialize != nullptr)
        Seam<AdServiceSeams>().initialize(OrEmpty(gameId), testMode, debugMode, OrEmpty(gameObjectName));
}

bool TavixAdsShow(const char* zoneId, const char* rewardItemKey, const char* options)
{
    // False means either that the bridge has no show function or that the service refused; the
    // caller cannot tell which.
    return Seam<AdServiceSeams>().show != nullptr &&
           Seam<AdServiceSeams>().show(OrEmpty(zoneId), OrEmpty(rewardItemKey), OrEmpty(options));
}

bool TavixAdsCanShowAds(const char* zoneId)
{
    return Seam<AdServiceSeams>().canShowZone != nullptr && Seam<AdServiceSeams>().canShowZone(OrEmpty(zoneId));
}

void TavixAdsSetDebugMode(int32_t flag)
{
    // Values such as 2 or -1 arrive as true; only 0 arrives as false.
    if (Seam<AdServiceSeams>().setDebugMode != nullptr)
        Seam<AdServiceSeams>().setDebugMode(flag != 0);
}

void TavixAdsSetCampaignDataURL(const char* url)
{
    if (Seam<AdServiceSeams>().setCampaignDataURL != nullptr)
        Seam<AdServiceSeams>().setCampaignDataURL(OrEmpty(url));
}

// ---- Events ----

void TavixAdsOnFetchCompleted() { PostAdsCampaignsAvailable(); }
void TavixAdsOnFetchFailed() { PostAdsCampaignsFetchFailed(); }
void TavixAdsOnShow() { PostAdsShow(); }
void TavixAdsOnHide() { PostAdsHide(); }
void TavixAdsOnVideoStarted() { PostAdsVideoStarted(); }

void TavixAdsOnVideoCompleted(const char* rewardItemKey, bool skipped)
{
    // The key gets its own std::string because the job runs after this call has returned, when the
    // service's pointer may no longer be valid.
    PostAdsVideoCompleted(std::string(OrEmpty(rewardItemKey)), skipped);
}

bool PostAdsCampaignsAvailable() { return PostToMainThread(&CallCampaignsAvailable); }
bool PostAdsCampaignsFetchFailed() { return PostToMainThread(&CallCampaignsFetchFailed); }
bool PostAdsShow() { return PostToMainThread(&CallShow); }
bool PostAdsHide() { return PostToMainThread(&CallHide); }
bool PostAdsVideoStarted() { return PostToMainThread(&CallVideoStarted); }

bool PostAdsVideoCompleted(const std::string& rewardItemKey, bool skipped)
{
    return PostToMainThread(&CallVideoCompleted, rewardItemKey, skipped);
}
