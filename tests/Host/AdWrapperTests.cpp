// The shell's banner and interstitial wrappers over the local advertisement
// framework: where a banner sits for each layout code, how a banner's and
// an interstitial's reports pause and resume the engine and reach the
// engine's shell events, and when an interstitial is replaced.
#include <gtest/gtest.h>

#include <string>

#include "Classes/Tavix/AdFramework.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/NotificationCenter.h"
#include "Classes/UI/TavixADBanner.h"
#include "Classes/UI/ViewControllerNotifications.h"
#include "Classes/UI/ViewControllers.h"
#include "tests/Support/LogCapture.h"

namespace
{
// One journal for the engine's pause entry and all advertisement events, so a single string
// comparison also checks the order between them.
std::string s_AdWrapperCalls;

void RecordAdWrapperCall(const char* call)
{
    s_AdWrapperCalls += call;
    s_AdWrapperCalls += ';';
}

// The resets come before the recorders are installed, since resetting the engine entries
// afterwards would drop the pause recorder. The parent view is a member, so it is still alive when
// TearDown runs the work that released banners have queued.
class AdWrapperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_AdWrapperCalls.clear();
        ResetHostRunLoop();
        ResetHostEngineEntries();
        GetHostEngineEntries().setPaused = [](bool paused) { RecordAdWrapperCall(paused ? "pause1" : "pause0"); };
        AdWrapperEvents& events = GetAdWrapperEvents();
        events.bannerActionFinished = [](void*, void*) { RecordAdWrapperCall("bannerClicked"); };
        events.bannerLoaded = [](void*, void*) { RecordAdWrapperCall("bannerLoaded"); };
        events.bannerFailedToLoad = [](void*, void*) { RecordAdWrapperCall("bannerFailed"); };
        events.interstitialLoaded = [](void*, void*) { RecordAdWrapperCall("interstitialLoaded"); };
        events.interstitialActionBegins = [](void*, void*) { RecordAdWrapperCall("interstitialViewed"); };
    }
    void TearDown() override
    {
        // Runs whatever the test left queued while the recorders are still in place; only then are
        // they removed.
        HostRunLoopRunTurn(false);
        ResetAdWrapperEvents();
        ResetHostEngineEntries();
        ResetHostRunLoop();
    }

    static void Post(const char* name) { GetDefaultNotificationCenter().Post(name, nullptr, HostNotificationInfo()); }

    // The expected centres in the banner tests follow from this size.
    AdParentView m_Parent{320.0f, 480.0f};
};
}

TEST_F(AdWrapperTest, BannersSitWhereTheirLayoutCodesPlaceThem)
{
    // Banner type 0 is 50 high. Showing at the bottom its centre is 480 - 25 = 455; hidden, it
    // lies a whole banner height below the edge, 480 + 50 = 530. The type 1 rows fit a size of 300
    // by 250: the left centre is 150, the right 320 - 150 = 170, the bottom 480 - 125 = 355. They
    // also fit a code with the vertical place in its low two bits and the horizontal in the next
    // two: 6 is right and centre, 9 is centre and bottom.
    const struct
    {
        int32_t type;
        int32_t layout;
        bool showing;
        float x, y;
    } kCases[] = {
        {0, 1, true, 160.0f, 455.0f},   // bottom, centred across
        {0, 1, false, 160.0f, 530.0f},  // below the bottom edge
        {0, 0, true, 160.0f, 25.0f},    // top
        {0, 6, true, 160.0f, 25.0f},    // a standard banner reads bit 0 only
        {1, 6, true, 170.0f, 240.0f},   // right, vertical centre
        {1, 0, true, 150.0f, 125.0f},   // left, top
        {1, 9, true, 160.0f, 355.0f},   // centre across, bottom
    };
    for (const auto& c : kCases)
    {
        TavixADBanner banner(&m_Parent, c.layout, c.type);
        // The first layout measured the banner at its parent's size; this
        // one uses the size that layout fitted.
        banner.showBanner(c.showing);
        EXPECT_EQ(banner.view()->center().x, c.x) << c.type << " " << c.layout;
        EXPECT_EQ(banner.view()->center().y, c.y) << c.type << " " << c.layout;
        EXPECT_EQ(banner.adVisible(), c.showing);
    }
    // Each banner has gone out of scope by now, but its view stays in the parent until this turn.
    HostRunLoopRunTurn(false);
    EXPECT_TRUE(m_Parent.subviews().empty()) << "released banners leave on the next turn";
}

TEST_F(AdWrapperTest, TheFirstLayoutMeasuresTheBannerAtItsParentsSize)
{
    // The hidden position is the parent's height plus the banner's. At this point the banner still
    // counts as 480 high, which gives 480 + 480 = 960 instead of the later 530.
    TavixADBanner banner(&m_Parent, 1, 0);
    // Not showing: below the edge by the parent's height, the size fitted after.
    EXPECT_EQ(banner.view()->center().y, 960.0f);
    EXPECT_EQ(banner.view()->boundsSize().height, 50.0f);
    EXPECT_EQ(banner.view()->boundsSize().width, 320.0f);
    EXPECT_EQ(banner.view()->superview(), &m_Parent);
    EXPECT_EQ(banner.view()->autoresizingMask(), 18);

    // With layout -1 the centre is exactly the point given, and showing the banner does not move
    // it.
    TavixADBanner manual(&m_Parent, -1, 1);
    manual.positionForUserLayout(AdPoint{40.0f, 60.0f});
    manual.showBanner(true);
    EXPECT_EQ(manual.view()->center().x, 40.0f);
    EXPECT_EQ(manual.view()->center().y, 60.0f);
}

TEST_F(AdWrapperTest, AFailedLoadHidesTheBannerBelowTheEdgeAndRotationsHideTheViewMeanwhile)
{
    TavixADBanner banner(&m_Parent, 1, 0);
    banner.showBanner(true);
    banner.view()->reportLoaded();
    LogCapture log;
    // The failure hides the banner as showBanner(false) would, at 480 + 50 = 530, and it neither
    // pauses nor resumes the engine.
    banner.view()->reportFailed("no fill");
    EXPECT_EQ(log.Text(), "ADBannerView error: no fill\n");
    EXPECT_FALSE(banner.adVisible());
    EXPECT_EQ(banner.view()->center().y, 530.0f);
    EXPECT_EQ(s_AdWrapperCalls, "bannerLoaded;bannerFailed;");

    // The start of a rotation hides the view in any case, but its end reveals the view only if the
    // banner is meant to be showing. The two halves below run the same pair of notifications
    // without and with a visible banner.
    Post(kTavixInterfaceWillChangeOrientation);
    EXPECT_TRUE(banner.view()->hidden());
    Post(kTavixInterfaceDidChangeOrientation);
    EXPECT_TRUE(banner.view()->hidden()) << "not showing: stays hidden";
    banner.showBanner(true);
    Post(kTavixInterfaceWillChangeOrientation);
    EXPECT_TRUE(banner.view()->hidden());
    Post(kTavixInterfaceDidChangeOrientation);
    EXPECT_FALSE(banner.view()->hidden());
    EXPECT_EQ(banner.view()->center().y, 455.0f);
}

TEST_F(AdWrapperTest, ABannerActionPausesUnlessItLeavesTheApplicationAndItsEndResumes)
{
    TavixADBanner banner(&m_Parent, 1, 0);
    // The argument says whether the action leaves the application. Both kinds are allowed to go
    // ahead; only the one that stays inside pauses the engine.
    EXPECT_TRUE(banner.view()->reportActionBegins(true));
    EXPECT_EQ(s_AdWrapperCalls, "") << "leaving the application: no pause";
    EXPECT_TRUE(banner.view()->reportActionBegins(false));
    banner.view()->reportActionFinished();
    // The engine is resumed before it hears of the click.
    EXPECT_EQ(s_AdWrapperCalls, "pause1;pause0;bannerClicked;");
}

TEST_F(AdWrapperTest, AnInterstitialIsReplacedOnlyWhenAutoReloadingAndAlwaysAfterAFailure)
{
    // The live count covers the whole process, so the checks compare with this starting value.
    const int32_t before = ADInterstitialAd::liveCount();
    {
        TavixInterstitialAd once(nullptr, false);
        once.interstitial()->reportLoaded();
        once.interstitial()->reportUnloaded();
        EXPECT_EQ(once.interstitial(), nullptr) << "released, not replaced";
        EXPECT_EQ(ADInterstitialAd::liveCount(), before);

        TavixInterstitialAd reloading(nullptr, true);
        ADInterstitialAd* first = reloading.interstitial();
        // The pointer in first must not be used after this call, because the unload releases that
        // advertisement. The check counts live objects rather than comparing addresses, since a
        // new one may be given the old address. The wrapper above holds none any more, so the one
        // extra is the replacement.
        first->reportUnloaded();
        ASSERT_NE(reloading.interstitial(), nullptr);
        EXPECT_EQ(ADInterstitialAd::liveCount(), before + 1);

        // Created without automatic reloading, yet a failure still replaces the advertisement.
        TavixInterstitialAd failing(nullptr, false);
        LogCapture log;
        failing.interstitial()->reportFailed("no fill");
        EXPECT_NE(failing.interstitial(), nullptr) << "a failure always reloads";
        EXPECT_EQ(log.Text(), "ADInterstitialAd error: no fill\n");
        // Unloading and failing send no shell event; only the first report was a load.
        EXPECT_EQ(s_AdWrapperCalls, "interstitialLoaded;");
    }
    EXPECT_EQ(ADInterstitialAd::liveCount(), before);
}

TEST_F(AdWrapperTest, AShownInterstitialPausesWhileItsViewIsAwayAndReloadsOnTheNextTurn)
{
    TavixViewControllerBase controller;
    TavixInterstitialAd ad(&controller, true);
    // The view notifications count only between show() and the view's return, so this one is
    // ignored.
    Post(kTavixViewDidDisappear);
    EXPECT_EQ(s_AdWrapperCalls, "") << "not shown yet: not observing";
    ad.show();
    EXPECT_EQ(ad.interstitial()->presentingController(), &controller);
    EXPECT_TRUE(ad.interstitial()->reportActionBegins(false));
    Post(kTavixViewDidDisappear);
    Post(kTavixViewWillAppear);
    // The second disappearance adds no pause, as the appearance before it ended the observing.
    Post(kTavixViewDidDisappear);
    EXPECT_EQ(s_AdWrapperCalls, "interstitialViewed;pause1;pause0;") << "observing ends when the view returns";

    ADInterstitialAd* shown = ad.interstitial();
    // The advertisement that is still reporting stays alive until its report has returned; the
    // replacement happens in the turn below.
    shown->reportActionFinished();
    EXPECT_EQ(ad.interstitial(), shown) << "the reload waits for the next turn";
    HostRunLoopRunTurn(false);
    EXPECT_NE(ad.interstitial(), nullptr);
    // The controller tells old from new, as a replacement could have the same address; the new one
    // has not been presented.
    EXPECT_NE(ad.interstitial()->presentingController(), &controller) << "a new advertisement";
}

TEST_F(AdWrapperTest, AReloadQueuedForAReleasedInterstitialDoesNothing)
{
    // Held by plain pointer so that it can be released while its reload is still queued. It must
    // not be used after the release below.
    TavixInterstitialAd* ad = new TavixInterstitialAd(nullptr, true);
    ad->show();
    ad->interstitial()->reportActionFinished();
    ReleaseHostADInterstitial(ad);
    // Null is accepted as well.
    ReleaseHostADInterstitial(nullptr);
    HostRunLoopRunTurn(false);
    // There is nothing left to inspect: the test passes if the queued reload ran without reaching
    // the released object.
    SUCCEED();
}
