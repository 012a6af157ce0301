/*
 * Plays out a rewarded advertisement without showing one: the calls queue reports, and one service
 * thread hands them to the event sink in order. The state sits in one AdServiceState guarded by
 * its mutex, and the thread drops the lock while it delivers. Initialize starts the thread and
 * reports the fetch, Show queues a whole sequence at once, and Shutdown lets the queue drain,
 * joins the thread and makes another Initialize possible. The outcome set beforehand decides which
 * reports are made.
 */
#include "Classes/Tavix/AdService.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "Runtime/Advertisements/AdvertisementEntries.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

namespace
{
enum AdReportKind : int32_t
{
    kAdReportFetchCompleted = 0,
    kAdReportFetchFailed,
    kAdReportShow,
    kAdReportHide,
    kAdReportVideoStarted,
    kAdReportVideoCompleted,
};

// The key is copied, so the string passed to Show need not outlive the call.
struct AdReport
{
    AdReportKind kind;
    std::string rewardItemKey;
    bool skipped;
};

const HostAdEventSink kEngineAdSink = {
    &TavixAdsOnFetchCompleted, &TavixAdsOnFetchFailed, &TavixAdsOnShow,
    &TavixAdsOnHide,           &TavixAdsOnVideoStarted, &TavixAdsOnVideoCompleted,
};

// The service's state: the wrapper, the reports waiting for its thread.
struct AdServiceState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<AdReport> reports;
    int32_t reporting = 0;  // taken off the queue, not yet delivered
    bool quit = false;
    Thread thread;
    bool initialized = false;
    bool available = false;
    // Atomic because the service thread clears it after a hide without holding the mutex.
    std::atomic<bool> showing{false};
    HostAdOutcome outcome = kHostAdCompleted;
    bool debugMode = false;
    std::string campaignDataURL;
    const HostAdEventSink* sink = &kEngineAdSink;
};

// Allocated once and never deleted, so the thread and late callers still find it while static
// objects are being destroyed.
AdServiceState& State()
{
    static AdServiceState* s_State = TAVIX_NEW(AdServiceState, kMemDefault)();
    return *s_State;
}

void Deliver(const HostAdEventSink& sink, const AdReport& report)
{
    switch (report.kind)
    {
        case kAdReportFetchCompleted: sink.fetchCompleted(); break;
        case kAdReportFetchFailed: sink.fetchFailed(); break;
        case kAdReportShow: sink.show(); break;
        case kAdReportHide: sink.hide(); break;
        case kAdReportVideoStarted: sink.videoStarted(); break;
        case kAdReportVideoCompleted: sink.videoCompleted(report.rewardItemKey.c_str(), report.skipped); break;
    }
}

void* RunAdService(void*)
{
    AdServiceState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    for (;;)
    {
        // The predicate guards against spurious wakeups. A quit with reports still queued does not
        // end the loop: they are delivered first, and only an empty queue breaks out.
        state.wake.wait(lock, [&state] { return state.quit || !state.reports.empty(); });
        if (state.reports.empty())
            break;
        const AdReport report = state.reports.front();
        state.reports.pop_front();
        ++state.reporting;
        const HostAdEventSink* sink = state.sink;
        // Unlocked for the callback, as the mutex is not recursive and a sink that calls
        // CanShowZone would deadlock. A sink must still not call WaitUntilIdle, which would wait
        // for the sink's own report, nor Shutdown, which would join the thread it runs on.
        lock.unlock();
        Deliver(*sink, report);
        // Cleared only after the sink has seen the hide, so a Show made from inside the hide
        // callback still returns false.
        if (report.kind == kAdReportHide)
            state.showing.store(false);
        lock.lock();
        --state.reporting;
        state.idle.notify_all();
    }
    return nullptr;
}

const char* ReportName(AdReportKind kind)
{
    switch (kind)
    {
        case kAdReportFetchCompleted: return "campaigns available";
        case kAdReportFetchFailed: return "campaigns fetch failed";
        case kAdReportShow: return "show";
        case kAdReportHide: return "hide";
        case kAdReportVideoStarted: return "video started";
        case kAdReportVideoCompleted: return "video completed";
    }
    return "";
}

// Under the state's lock.
void Report(AdServiceState& state, AdReportKind kind, const char* key = "", bool skipped = false)
{
    if (state.debugMode)
    {
        if (kind == kAdReportVideoCompleted)
            PrintConsoleMessage("Advertisements: report %s (reward item \"%s\", %s)\n", ReportName(kind), key,
                                skipped ? "skipped" : "watched");
        else
            PrintConsoleMessage("Advertisements: report %s\n", ReportName(kind));
    }
    state.reports.push_back(AdReport{kind, key, skipped});
    state.wake.notify_one();
}
}

HostAdService& HostAdService::Get()
{
    static HostAdService s_Service;
    return s_Service;
}

void HostAdService::Initialize(const char*, bool testMode, bool debugMode, const char*)
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.initialized)
        return;
    state.initialized = true;
    // Combined with the earlier value: SetDebugMode(true) followed by an Initialize with debugMode
    // false leaves debugging on.
    state.debugMode = state.debugMode || debugMode;
    state.quit = false;
    state.thread.SetName("AdService");
    // The new thread blocks on the mutex held here until this call returns. If it cannot start,
    // available stays false, so Show and CanShowZone refuse, and initialized stays true, so later
    // calls return without another try.
    if (!state.thread.Run(&RunAdService, nullptr))
    {
        ErrorString("Advertisements: the service's thread could not start; no advertisement will show.");
        return;
    }
    // Availability is fixed here: a later SetOutcome(kHostAdUnavailable) changes nothing until the
    // next Initialize, while Show reads a failed or skipped outcome at each call.
    state.available = state.outcome != kHostAdUnavailable;
    // The game identifier is configuration, and is not written out.
    PrintConsoleMessage("Advertisements: the local service starts%s; campaigns %s.\n", testMode ? " in test mode" : "",
                        state.available ? "available" : "unavailable");
    if (state.debugMode)
        PrintConsoleMessage("Advertisements: campaign data from %s\n",
                            state.campaignDataURL.empty() ? "the service's default" : state.campaignDataURL.c_str());
    Report(state, state.available ? kAdReportFetchCompleted : kAdReportFetchFailed);
}

bool HostAdService::Show(const char*, const char* rewardItemKey, const char*)
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.initialized || !state.available || state.showing.load())
        return false;
    // The flag goes up and the whole sequence is queued under one lock, so no other report can
    // come between. A completed outcome queues four reports, a failed one two.
    state.showing.store(true);
    Report(state, kAdReportShow);
    if (state.outcome != kHostAdFailed)
    {
        Report(state, kAdReportVideoStarted);
        Report(state, kAdReportVideoCompleted, rewardItemKey != nullptr ? rewardItemKey : "",
               state.outcome == kHostAdSkipped);
    }
    Report(state, kAdReportHide);
    return true;
}

bool HostAdService::CanShowZone(const char*)
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.initialized && state.available && !state.showing.load();
}

void HostAdService::SetDebugMode(bool debugMode)
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.debugMode = debugMode;
}

void HostAdService::SetCampaignDataURL(const char* url)
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.campaignDataURL = url != nullptr ? url : "";
}

bool HostAdService::IsDebugMode()
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.debugMode;
}

std::string HostAdService::GetCampaignDataURL()
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.campaignDataURL;
}

void HostAdService::SetOutcome(HostAdOutcome outcome)
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.outcome = outcome;
}

void HostAdService::SetEventSink(const HostAdEventSink* sink)
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.sink = sink != nullptr ? sink : &kEngineAdSink;
}

void HostAdService::WaitUntilIdle()
{
    AdServiceState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    // A thread that is not running will never empty the queue, so it counts as idle instead of
    // blocking the caller for ever.
    state.idle.wait(lock, [&state] { return !state.thread.IsRunning() || (state.reports.empty() && state.reporting == 0); });
}

bool HostAdService::IsInitialized()
{
    AdServiceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.initialized;
}

void HostAdService::Shutdown()
{
    AdServiceState& state = State();
    {
        // This lock is released before the join, because the thread needs it to finish its queue.
        std::lock_guard<std::mutex> lock(state.mutex);
        state.quit = true;
        state.wake.notify_one();
    }
    // Joined even when it has ended already: it may not run again unjoined.
    state.thread.WaitForExit();
    // The outcome and the sink survive for a next Initialize; the debug flag, the campaign URL and
    // the availability do not.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.reports.clear();
    state.initialized = false;
    state.available = false;
    state.showing.store(false);
    state.debugMode = false;
    state.campaignDataURL.clear();
}

// Replaces whatever the five seams held. The outcome is set first, so the first initialize through
// the bridge already uses it.
void InstallHostAdService(HostAdOutcome outcome)
{
    HostAdService::Get().SetOutcome(outcome);
    AdServiceSeams& bridge = Seam<AdServiceSeams>();
    bridge.initialize = [](const char* gameId, bool testMode, bool debugMode, const char* name) {
        HostAdService::Get().Initialize(gameId, testMode, debugMode, name);
    };
    bridge.show = [](const char* zone, const char* key, const char* options) {
        return HostAdService::Get().Show(zone, key, options);
    };
    bridge.canShowZone = [](const char* zone) { return HostAdService::Get().CanShowZone(zone); };
    bridge.setDebugMode = [](bool debug) { HostAdService::Get().SetDebugMode(debug); };
    bridge.setCampaignDataURL = [](const char* url) { HostAdService::Get().SetCampaignDataURL(url); };
}
