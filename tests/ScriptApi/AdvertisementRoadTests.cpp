// The rewarded-video road as the game's script package drives it: the
// bridge's natives reach the host's local advertising service, whose
// reports come from its own thread and reach the scripts' events on the
// main thread, one frame later, in the service's order.
#include "tests/ScriptApi/ScriptFramesTest.h"

#include "Classes/Tavix/AdService.h"
#include "Runtime/Advertisements/AdvertisementEntries.h"
#include "tests/Support/LogCapture.h"

namespace
{
// With a null key the method is called without arguments, which serves CanShow; an empty key is
// still passed on as a string, which the empty reward key case needs.
bool AdsProbeAnswer(const char* method, const char* key = nullptr)
{
    ScriptingInvocation call(ManagedTestClass("AdsProbe"), method);
    if (key != nullptr)
        call.Arguments().AddString(key);
    return call.InvokeReturningBool();
}

// The script package's SetLogLevel and SetCampaignDataURL.
void ConfigureAds(int32_t logLevel, const char* url)
{
    ScriptingInvocation call(ManagedTestClass("AdsProbe"), "Configure");
    call.Arguments().AddInt(logLevel);
    call.Arguments().AddString(url);
    call.Invoke();
}

// Reports go from the service's thread to the message loop and from there to the scripts. The
// helpers therefore wait for the service to fall idle and then run one frame; without the wait a
// report could miss that frame, and without the frame the scripts would see none.
class AdvertisementRoadTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        // The service is one object for the whole process, and a start is ignored while it is
        // already running. Shutting it down first lets each test's own start take effect.
        HostAdService::Get().Shutdown();
        InstallHostAdService(kHostAdCompleted);
    }
    void TearDown() override
    {
        HostAdService::Get().Shutdown();
        Seam<AdServiceSeams>() = AdServiceSeams();
        // Reports still queued on the message loop find no subscriber.
        Frame(0.016);
        ScriptingInvocation(ManagedTestClass("AdsProbe"), "Stop").Invoke();
        ScriptFramesTest::TearDown();
    }

    // The script package's start, then the frame that delivers the fetch.
    std::string StartAndFetch()
    {
        ScriptingInvocation(ManagedTestClass("AdsProbe"), "Start").Invoke();
        HostAdService::Get().WaitUntilIdle();
        // The service has finished by now, so an empty call list shows that its reports are held
        // back for the frame and not merely late.
        EXPECT_EQ(TakeCalls(), "") << "reports wait for a frame";
        Frame(0.016);
        // The trailing "Render" in the expected strings is the frame's own entry, not a report of
        // the service.
        return TakeCalls();
    }

    // Show, the service's reports, and the frame that delivers them.
    std::string ShowAndDeliver(const char* key, bool& accepted)
    {
        // The answer of Show comes back through the reference because the return value carries the
        // call list.
        accepted = AdsProbeAnswer("Show", key);
        HostAdService::Get().WaitUntilIdle();
        Frame(0.016);
        return TakeCalls();
    }
};
}

TEST_F(AdvertisementRoadTest, AShownVideoReportsShowStartedCompletedAndHideOnTheMainThread)
{
    EXPECT_FALSE(AdsProbeAnswer("CanShow")) << "nothing before the service starts";
    EXPECT_EQ(StartAndFetch(), "available Render");
    EXPECT_TRUE(AdsProbeAnswer("CanShow"));
    bool accepted = false;
    // The second value of completed tells whether the video was skipped: False here, True in the
    // kHostAdSkipped case of the next test.
    EXPECT_EQ(ShowAndDeliver("coins", accepted), "show started completed(\"coins\",False) hide Render");
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(AdsProbeAnswer("CanShow")) << "ready again after the hide";

    // A second start is ignored: no second fetch.
    ScriptingInvocation(ManagedTestClass("AdsProbe"), "Start").Invoke();
    HostAdService::Get().WaitUntilIdle();
    Frame(0.016);
    // A second fetch would have put "available" in front of the frame's own entry.
    EXPECT_EQ(TakeCalls(), "Render");
}

TEST_F(AdvertisementRoadTest, TheOutcomeDecidesWhatAShowReports)
{
    // The accepted column serves two checks, the answer of CanShow before the show and that of
    // Show itself. A failed video is still accepted but reports only show and hide; an unavailable
    // one fails at the fetch, so Show is refused and nothing but the frame is recorded.
    const struct
    {
        HostAdOutcome outcome;
        const char* key;
        const char* fetch;
        bool accepted;
        const char* shown;
    } kCases[] = {
        {kHostAdSkipped, "coins", "available Render", true, "show started completed(\"coins\",True) hide Render"},
        {kHostAdCompleted, "", "available Render", true, "show started completed(\"\",False) hide Render"},
        {kHostAdFailed, "coins", "available Render", true, "show hide Render"},
        {kHostAdUnavailable, "coins", "fetchFailed Render", false, "Render"},
    };
    for (const auto& c : kCases)
    {
        HostAdService::Get().Shutdown();
        // Set before the start because the fetch already depends on it: kHostAdUnavailable turns
        // "available" into "fetchFailed".
        HostAdService::Get().SetOutcome(c.outcome);
        EXPECT_EQ(StartAndFetch(), c.fetch) << c.outcome;
        EXPECT_EQ(AdsProbeAnswer("CanShow"), c.accepted) << c.outcome;
        bool accepted = false;
        EXPECT_EQ(ShowAndDeliver(c.key, accepted), c.shown) << c.outcome;
        EXPECT_EQ(accepted, c.accepted) << c.outcome;
    }
}

TEST_F(AdvertisementRoadTest, TheLogLevelAndCampaignSourceReachTheServiceWhichLogsItsReportsInDebugMode)
{
    {
        // The capture sits in its own block so that it has ended before the second one begins.
        LogCapture log;
        StartAndFetch();
        bool accepted = false;
        ShowAndDeliver("coins", accepted);
        EXPECT_EQ(log.Count("Advertisements: report"), 0) << "quiet unless in debug mode";
    }
    // Without this the next StartAndFetch would be ignored as a second start, and no campaign line
    // would be logged.
    HostAdService::Get().Shutdown();

    ConfigureAds(5, "https://campaigns.example/v1");
    EXPECT_TRUE(HostAdService::Get().IsDebugMode());
    EXPECT_EQ(HostAdService::Get().GetCampaignDataURL(), "https://campaigns.example/v1");
    LogCapture log;
    EXPECT_EQ(StartAndFetch(), "available Render");
    bool accepted = false;
    EXPECT_EQ(ShowAndDeliver("coins", accepted), "show started completed(\"coins\",False) hide Render");
    const std::string text = log.Text();
    EXPECT_EQ(log.Count("Advertisements: campaign data from https://campaigns.example/v1\n"), 1) << text;
    const char* const kReports[] = {
        "Advertisements: report campaigns available\n", "Advertisements: report show\n",
        "Advertisements: report video started\n",
        "Advertisements: report video completed (reward item \"coins\", watched)\n", "Advertisements: report hide\n"};
    // Each search begins where the last report was found, so a report logged too early counts as
    // missing. After a miss the position stays where it was, which lets the remaining reports
    // still be checked.
    size_t at = 0;
    for (const char* report : kReports)
    {
        const size_t found = text.find(report, at);
        EXPECT_NE(found, std::string::npos) << report << " in order in: " << text;
        at = found == std::string::npos ? at : found;
    }

    // Level 0 turns the reports off again.
    ConfigureAds(0, "");
    EXPECT_FALSE(HostAdService::Get().IsDebugMode());
    // Drops the lines of the debug run, so the count of 0 speaks only for the show that follows.
    // The service is still running and needs no new start.
    log.Clear();
    ShowAndDeliver("coins", accepted);
    EXPECT_EQ(log.Count("Advertisements: report"), 0);
}
