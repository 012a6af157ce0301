// The MediaPlayer kind of full-screen movie on the fake clock: the engine
// paused from creation to the end, the movie started on the next run-loop
// turn, every way it ends (its end, an unknown source, no media types,
// leaving full screen) resuming the engine only when it is still paused,
// the route change that keeps it playing, and the aspect-fill switch. The
// AVKit kind: presented by the top-most controller once ready, its gravity
// switch, every end dismissing it, and the framework lookup. Cancel on touch
// keeps every touch from the engine's touch table.
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "Classes/FullScreenMoviePlayback.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostMedia.h"
#include "Classes/Tavix/HostMovieLayers.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/HostTouches.h"
#include "Classes/Tavix/NotificationCenter.h"
#include "Classes/Tavix/ObjCRuntime.h"
#include "Classes/UI/PresentedViewController.h"
#include "Classes/UI/RotationHooks.h"
#include "Runtime/Input/TouchInput.h"
#include "tests/Video/MovieColours.h"
#include "tests/Video/VideoTestSupport.h"
#include "BuildPaths.h"

namespace
{
// Engine pause flag as the movie code sees it: the setPaused hook writes it and the isPaused hook
// reads it back. A test can also change it directly to act as someone else resuming the engine.
bool s_MoviePaused = false;
// Counts calls to the setPaused hook, so a resume that would leave the flag unchanged still shows
// up.
int s_MoviePauseCalls = 0;
void RecordMoviePause(bool paused)
{
    s_MoviePaused = paused;
    ++s_MoviePauseCalls;
}
bool ReadMoviePause() { return s_MoviePaused; }

// Joins the name to the test movie folder without checking that the file exists; the failure tests
// pass missing.mkv on purpose.
std::string FullScreenMoviePath(const char* name) { return std::string(TAVIX_TEST_MOVIES) + "/" + name; }

// Fixture for both movie kinds. It puts the run loop, clock, pause hooks, view size, presentation,
// touches and movie layers into a known state, and offers helpers that turn the run loop until a
// movie reaches a given stage.
class FullScreenMovieTest : public VideoDeviceTest
{
protected:
    void SetUp() override
    {
        VideoDeviceTest::SetUp();
        ResetHostRunLoop();
        // Movie time then moves when a test advances the clock, not with the speed of the machine,
        // so frame and end checks are repeatable.
        HostUseFakeClock(true);
        InstallHostMedia();
        s_MoviePaused = false;
        s_MoviePauseCalls = 0;
        // Both hooks go in together: creation pauses through one, and an ending asks the other
        // whether there is still something to resume.
        GetHostEngineEntries().setPaused = &RecordMoviePause;
        GetHostEngineEntries().isPaused = &ReadMoviePause;
        // A 16:9 view differs in shape from the 2:1 test movie, so aspect fit stays aspect fit
        // unless a test picks another size.
        SetHostMainViewSize(1920.0f, 1080.0f);
        ResetHostPresentation();
        SetAVKitFrameworkHostSetting(kAVKitFrameworkPresent);
        // Comes after the framework setting, so that the next class lookup is made against that
        // setting and not one left by an earlier test.
        AVKitVideoPlayback::ResetClass();
        ResetHostTouches();
        TavixInputInit();
        ResetHostMovieLayers();
    }
    void TearDown() override
    {
        // A test may finish or fail with a movie still current, so both kinds are stopped before
        // anything they rely on is reset.
        StopCurrentMPVideoPlayback();
        StopCurrentAVKitVideoPlayback();
        // Loads still in flight are drained while the run loop and the media host are usable;
        // resetting first could let a late completion reach the next test.
        RunUntil([] { return AVURLAsset::GetLoadsInFlight() == 0; });
        // A few extra turns run work that the stops or the finished loads left queued, before the
        // observers are removed.
        for (int i = 0; i < 3; ++i)
            HostRunLoopRunTurn(false);
        GetDefaultNotificationCenter().RemoveAllObservers();
        ResetHostPresentation();
        ResetHostMovieLayers();
        // Checked after the stops, the turns and the presentation reset, when nothing should hold
        // a controller any more. A count above zero means an ending path kept one.
        EXPECT_EQ(AVPlayerViewController::liveCount(), 0) << "every player view controller released";
        TavixInputShutdown();
        ResetHostTouches();
        ResetHostEngineEntries();
        HostUseFakeClock(false);
        ResetHostRunLoop();
        VideoDeviceTest::TearDown();
    }

    // Turns the run loop until the condition holds and returns true, or returns false after 30
    // seconds. The condition is tested before the first turn, so one that already holds runs no
    // turn at all.
    template<class Condition>
    bool RunUntil(Condition condition)
    {
        // The limit uses real time, because the fake clock would not move by itself and a stuck
        // movie would hang the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            HostRunLoopRunTurn(false);
            // Gives other threads a chance to finish their work between turns instead of spinning.
            std::this_thread::yield();
        }
        return true;
    }

    // Null in two cases: no movie is current, or one was created but its player has not been
    // started by a run-loop turn yet. Waiting conditions therefore test for null before asking for
    // the state.
    MPMoviePlayerController* Player() const
    {
        MPVideoPlayback* playback = GetCurrentMPVideoPlayback();
        return playback != nullptr ? playback->moviePlayer() : nullptr;
    }

    // The AVKit counterpart of Player(), null in the same two cases. Being static, it can be
    // called from lambdas that capture nothing.
    static AVPlayerViewController* MovieController()
    {
        AVKitVideoPlayback* playback = GetCurrentAVKitVideoPlayback();
        return playback != nullptr ? playback->videoViewController() : nullptr;
    }

    // An AVKit movie started and presented.
    bool StartAVKitAndWaitForPresented(const std::string& url, int64_t scaling = 1, bool cancelOnTouch = false)
    {
        // The result of the call is not looked at here; a movie that was refused or failed shows
        // as false once the wait gives up.
        TavixPlayFullScreenMovie(kFullScreenMovieAVKit, url, 0x000000FFu, 1, scaling, cancelOnTouch);
        return RunUntil([] { return MovieController() != nullptr && MovieController()->isPresented(); });
    }

    // Started, and playing once its keys loaded.
    bool StartAndWaitForPlaying(const std::string& url, int64_t scaling = 1)
    {
        // Touch cancelling is off in this helper, so the tests that need it make the call
        // themselves and wait with the same condition.
        TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, url, 0x000000FFu, 0, scaling, false);
        return RunUntil([this] { return Player() != nullptr && Player()->IsPlaying(); });
    }
};
}

TEST_F(FullScreenMovieTest, TheMoviePausesTheEngineStartsNextTurnAndItsEndResumesTheEngine)
{
    // The colour and control style differ from the helpers' values, so the checks below show that
    // these arguments reach the player.
    ASSERT_TRUE(TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, FullScreenMoviePath("colours.mkv"), 0x102030FFu,
                                         2, 1, false));
    // No turn has run yet, so the pause must come from the call itself and not from the start of
    // the player.
    EXPECT_TRUE(s_MoviePaused) << "creation pauses the engine";
    ASSERT_NE(GetCurrentMPVideoPlayback(), nullptr);
    EXPECT_EQ(Player(), nullptr) << "the movie starts on the next turn";
    HostRunLoopRunTurn(false);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->BackgroundColor(), 0x102030FFu);
    EXPECT_EQ(Player()->ControlStyle(), 2);
    EXPECT_TRUE(Player()->View().shown);
    EXPECT_EQ(Player()->View().width, 1920.0f);
    ASSERT_TRUE(RunUntil([this] { return Player()->IsPlaying(); }));
    EXPECT_EQ(Player()->MovieSourceType(), MPMovieSourceTypeFile);
    EXPECT_EQ(Player()->MovieMediaTypes(), MPMovieMediaTypeMaskVideo | MPMovieMediaTypeMaskAudio);
    // 1920 / 1080 is about 1.78 and the movie is 2.0, so the shapes differ and mode 1 is kept.
    // Fitted, the picture would be 1920 x 960 with 60 rows free above and below.
    EXPECT_EQ(Player()->ScalingMode(), 1) << "a 2:1 movie on a 16:9 view keeps aspect fit";

    // An audio route change keeps it playing.
    Player()->Pause();
    // The movie was paused just before, so the playing state checked next can only come from the
    // handler starting it again.
    GetDefaultNotificationCenter().Post(AVAudioSessionRouteChangeNotification, nullptr, HostNotificationInfo());
    EXPECT_TRUE(Player()->IsPlaying());

    // The clock counts 60 ticks a second, so 150 ticks are 2.5 seconds, enough to pass the end of
    // this movie. The end is then noticed during the turns that follow.
    HostAdvanceFakeClock(150);
    ASSERT_TRUE(RunUntil([] { return GetCurrentMPVideoPlayback() == nullptr; }));
    EXPECT_FALSE(s_MoviePaused) << "the end resumed the engine";
}

TEST_F(FullScreenMovieTest, AnUnknownSourceNoMediaTypesOrLeavingFullScreenEndTheMovie)
{
    const std::string text = ::testing::TempDir() + "full_screen_text.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the movie code opens the file.
    std::ofstream(text) << "no movie here\n";
    // One path does not exist and the other exists but holds no movie. Both must end the playback
    // and resume the engine without the movie ever being stopped from here.
    for (const std::string& url : {FullScreenMoviePath("missing.mkv"), text})
    {
        TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, url, 0x000000FFu, 0, 1, false);
        EXPECT_TRUE(s_MoviePaused) << url;
        ASSERT_TRUE(RunUntil([] { return GetCurrentMPVideoPlayback() == nullptr; })) << url;
        EXPECT_FALSE(s_MoviePaused) << url;
    }

    ASSERT_TRUE(StartAndWaitForPlaying(FullScreenMoviePath("colours.mkv")));
    // The player is the sender of the notification. No turn runs before the next check, so the
    // ending has to happen inside the post.
    GetDefaultNotificationCenter().Post(MPMoviePlayerDidExitFullscreenNotification, Player(), HostNotificationInfo());
    EXPECT_EQ(GetCurrentMPVideoPlayback(), nullptr);
    EXPECT_FALSE(s_MoviePaused);
}

TEST_F(FullScreenMovieTest, FinishingAfterSomeoneElseResumedTheEngineChangesNothing)
{
    ASSERT_TRUE(StartAndWaitForPlaying(FullScreenMoviePath("colours.mkv")));
    // Written directly and not through the hook, so the call count stays as the movie left it.
    s_MoviePaused = false;  // resumed elsewhere
    const int calls = s_MoviePauseCalls;
    StopCurrentMPVideoPlayback();
    // Stopping has to ask isPaused first and skip setPaused when the answer is false; an
    // unconditional resume would raise the count by one.
    EXPECT_EQ(s_MoviePauseCalls, calls);
    EXPECT_FALSE(s_MoviePaused);
    StopCurrentMPVideoPlayback();  // nothing current
    EXPECT_EQ(s_MoviePauseCalls, calls);
}

TEST_F(FullScreenMovieTest, AMovieOfTheScreensShapeSwitchesAspectFitToAspectFillOnly)
{
    // Twenty times the movie's own size gives exactly its shape, the condition for the switch to
    // aspect fill.
    SetHostMainViewSize(float(kTestMovieWidth) * 20.0f, float(kTestMovieHeight) * 20.0f);
    for (int64_t scaling : {1, 3, 0})
    {
        ASSERT_TRUE(StartAndWaitForPlaying(FullScreenMoviePath("colours.mkv"), scaling)) << scaling;
        // Mode 1 becomes 2 because both modes cover the same area here, while 3 and 0 come back as
        // they were given.
        EXPECT_EQ(Player()->ScalingMode(), scaling == 1 ? 2 : scaling) << scaling;
        StopCurrentMPVideoPlayback();
        // The next round starts with no load of the previous movie still running.
        RunUntil([] { return AVURLAsset::GetLoadsInFlight() == 0; });
    }
}

TEST_F(FullScreenMovieTest, WithCancelOnTouchAnEndedTouchEndsTheMovieAndACancelledOneDoesNot)
{
    TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, FullScreenMoviePath("colours.mkv"), 0x000000FFu, 0, 1, true);
    ASSERT_TRUE(RunUntil([this] { return Player() != nullptr && Player()->IsPlaying(); }));
    ASSERT_NE(GetCurrentMPVideoPlayback()->cancelOnTouchView(), nullptr);
    // The touch view spans the full width of the main view, so a touch beside the picture would
    // count as well.
    EXPECT_EQ(GetCurrentMPVideoPlayback()->cancelOnTouchView()->frame().width, 1920.0f);

    HostFingerDown(0, 300.0f, 200.0f, 0.0);
    HostFingerMove(0, 310.0f, 200.0f, 0.01);
    // Down, move and cancel form a whole touch that never ended normally, which must not count as
    // the user's wish to leave.
    HostFingerCancel(0, 0.02);
    EXPECT_NE(GetCurrentMPVideoPlayback(), nullptr) << "a cancelled touch leaves the movie";

    HostFingerDown(1, 1800.0f, 1000.0f, 0.1);
    // Pressing alone does not end the movie; the ending waits for the finger to lift.
    EXPECT_NE(GetCurrentMPVideoPlayback(), nullptr);
    HostFingerUp(1, 1800.0f, 1000.0f, 0.2);
    EXPECT_EQ(GetCurrentMPVideoPlayback(), nullptr) << "a touch ending anywhere ends it";
    EXPECT_FALSE(s_MoviePaused);
    // The view that received the touch went away while handling it, and the finger must still be
    // taken off the host's list.
    EXPECT_EQ(HostGetFingerCount(), 0);
    ResetHostTouches();
}

TEST_F(FullScreenMovieTest, CancelOnTouchKeepsEveryTouchFromTheEnginesTouchTable)
{
    TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, FullScreenMoviePath("colours.mkv"), 0x000000FFu, 0, 1, true);
    ASSERT_TRUE(RunUntil([this] { return Player() != nullptr && Player()->IsPlaying(); }));
    HostFingerDown(0, 300.0f, 200.0f, 0.0);
    HostFingerMove(0, 320.0f, 200.0f, 0.01);
    // The table is filled by this update, so reading the count without it would prove nothing.
    TavixUpdateTouches();
    EXPECT_EQ(TavixGetTouchCount(), 0) << "the cancel view keeps its touches";
    HostFingerUp(0, 320.0f, 200.0f, 0.02);
    // A second update after the lift shows that the end of the touch does not slip into the table
    // either, although the movie is gone by then.
    TavixUpdateTouches();
    EXPECT_EQ(TavixGetTouchCount(), 0);
    ASSERT_EQ(GetCurrentMPVideoPlayback(), nullptr);

    // With the movie gone the game has its touches again.
    HostFingerDown(1, 300.0f, 200.0f, 0.1);
    TavixUpdateTouches();
    EXPECT_EQ(TavixGetTouchCount(), 1);
}

TEST_F(FullScreenMovieTest, AVKitMovieIsPresentedWhenReadyAndItsEndDismissesIt)
{
    ASSERT_TRUE(TavixPlayFullScreenMovie(kFullScreenMovieAVKit, FullScreenMoviePath("colours.mkv"), 0x203040FFu, 1, 1,
                                         false));
    ASSERT_NE(GetCurrentAVKitVideoPlayback(), nullptr);
    EXPECT_EQ(GetCurrentMPVideoPlayback(), nullptr);
    EXPECT_TRUE(s_MoviePaused) << "creation pauses the engine";
    EXPECT_EQ(MovieController(), nullptr) << "the movie starts on the next turn";
    HostRunLoopRunTurn(false);
    ASSERT_NE(MovieController(), nullptr);
    // Kept for the checks while the movie is current; the end releases the controller, so this
    // pointer is not used after that.
    AVPlayerViewController* controller = MovieController();
    EXPECT_TRUE(controller->showsPlaybackControls());
    EXPECT_EQ(controller->backgroundColor(), 0x203040FFu);
    EXPECT_EQ(controller->transitioningDelegate(), GetCurrentAVKitVideoPlayback());
    // Creating the controller and presenting it are separate steps, with the player's readiness
    // between them.
    EXPECT_EQ(GetHostPresentedViewController(), nullptr) << "not shown before the player is ready";

    ASSERT_TRUE(RunUntil([] { return MovieController() != nullptr && MovieController()->isPresented(); }));
    EXPECT_TRUE(IsHostTopMostController(controller));
    EXPECT_TRUE(controller->isBeingPresented());
    EXPECT_EQ(controller->player(), GetCurrentAVKitVideoPlayback()->videoPlayer()->player());
    EXPECT_TRUE(GetCurrentAVKitVideoPlayback()->videoPlayer()->isPlaying());
    EXPECT_EQ(controller->videoGravity(), AVLayerVideoGravityResizeAspect) << "a 2:1 movie on a 16:9 view";
    EXPECT_EQ(controller->view().width, 1920.0f);
    HostRunLoopRunTurn(false);
    // The presentation is under way when the wait returns and is completed by one more turn.
    EXPECT_FALSE(controller->isBeingPresented());
    // A second readiness does not present it twice.
    GetCurrentAVKitVideoPlayback()->onPlayerReady();
    EXPECT_TRUE(IsHostTopMostController(controller));

    HostAdvanceFakeClock(150);
    ASSERT_TRUE(RunUntil([] { return GetCurrentAVKitVideoPlayback() == nullptr; }));
    EXPECT_EQ(GetHostPresentedViewController(), nullptr) << "the end dismissed it";
    EXPECT_FALSE(s_MoviePaused) << "and resumed the engine";
}

TEST_F(FullScreenMovieTest, AVKitMovieOfTheScreensShapeSwitchesOnlyAspectFitToAspectFill)
{
    SetHostMainViewSize(float(kTestMovieWidth) * 20.0f, float(kTestMovieHeight) * 20.0f);
    // With matching shapes 0, 1 and 2 all give aspect fill, and 3 keeps the plain stretch. The
    // numbers are the same scaling values the other movie kind takes.
    struct
    {
        int64_t scaling;
        const char* gravity;
    } const cases[] = {{1, AVLayerVideoGravityResizeAspectFill},
                       {0, AVLayerVideoGravityResizeAspectFill},
                       {2, AVLayerVideoGravityResizeAspectFill},
                       {3, AVLayerVideoGravityResize}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(StartAVKitAndWaitForPresented(FullScreenMoviePath("colours.mkv"), c.scaling)) << c.scaling;
        EXPECT_EQ(MovieController()->videoGravity(), c.gravity) << c.scaling;
        StopCurrentAVKitVideoPlayback();
        EXPECT_EQ(GetHostPresentedViewController(), nullptr) << c.scaling;
        RunUntil([] { return AVURLAsset::GetLoadsInFlight() == 0; });
    }
}

TEST_F(FullScreenMovieTest, AVKitMovieEndsOnAPlayerErrorADismissalOrACancellingTouch)
{
    // Errors: a missing file, a file that holds no movie.
    const std::string text = ::testing::TempDir() + "full_screen_avkit_text.txt";
    std::ofstream(text) << "no movie here\n";
    for (const std::string& url : {FullScreenMoviePath("missing.mkv"), text})
    {
        TavixPlayFullScreenMovie(kFullScreenMovieAVKit, url, 0x000000FFu, 0, 1, false);
        // These movies fail before they are ever ready, so this also covers an ending where no
        // controller was presented.
        ASSERT_TRUE(RunUntil([] { return GetCurrentAVKitVideoPlayback() == nullptr; })) << url;
        EXPECT_EQ(GetHostPresentedViewController(), nullptr) << url;
        EXPECT_FALSE(s_MoviePaused) << url;
    }

    // The system dismisses the controller (its Done button).
    ASSERT_TRUE(StartAVKitAndWaitForPresented(FullScreenMoviePath("colours.mkv")));
    // The dismissal comes from outside the playback, which must notice it and end at once, as no
    // turn runs before the checks.
    HostDismissPresentedViewController(false);
    EXPECT_EQ(GetCurrentAVKitVideoPlayback(), nullptr);
    EXPECT_FALSE(s_MoviePaused);

    // A tap ends it only with cancel-on-touch and only once it ended.
    ASSERT_TRUE(StartAVKitAndWaitForPresented(FullScreenMoviePath("colours.mkv")));
    // 3 is UIKit's gesture state for ended. It would end the movie if touch cancelling were on, so
    // the flag alone makes the difference.
    GetCurrentAVKitVideoPlayback()->handleTap(3);
    EXPECT_NE(GetCurrentAVKitVideoPlayback(), nullptr) << "no cancel-on-touch";
    StopCurrentAVKitVideoPlayback();
    RunUntil([] { return AVURLAsset::GetLoadsInFlight() == 0; });

    ASSERT_TRUE(StartAVKitAndWaitForPresented(FullScreenMoviePath("colours.mkv"), 1, true));
    ASSERT_NE(GetCurrentAVKitVideoPlayback()->cancelOnTouchView(), nullptr);
    // 1 is the gesture state for began, so the movie stays even with touch cancelling on.
    GetCurrentAVKitVideoPlayback()->handleTap(1);
    EXPECT_NE(GetCurrentAVKitVideoPlayback(), nullptr) << "a tap that only began";
    HostFingerDown(0, 100.0f, 100.0f, 0.0);
    HostFingerCancel(0, 0.01);
    EXPECT_NE(GetCurrentAVKitVideoPlayback(), nullptr) << "a cancelled touch";
    HostFingerDown(1, 1900.0f, 1000.0f, 0.1);
    HostFingerUp(1, 1900.0f, 1000.0f, 0.2);
    EXPECT_EQ(GetCurrentAVKitVideoPlayback(), nullptr) << "a touch ending anywhere";
    EXPECT_EQ(GetHostPresentedViewController(), nullptr);
    EXPECT_FALSE(s_MoviePaused);
}

TEST_F(FullScreenMovieTest, AVKitLookupDecidesSupportAndTheKindFallsBackToTheMoviePlayer)
{
    const char* const framework = "/System/Library/Frameworks/AVKit.framework";
    struct
    {
        AVKitFrameworkSetting setting;
        bool supported;
    } const cases[] = {{kAVKitFrameworkPresent, true},
                       {kAVKitFrameworkWithoutPlayerClass, false},
                       {kAVKitFrameworkMissing, false}};
    // In each round the setting comes first, then the reset, then the support question that makes
    // the lookup. The bundle is checked last because its state is a result of that lookup.
    for (const auto& c : cases)
    {
        SetAVKitFrameworkHostSetting(c.setting);
        AVKitVideoPlayback::ResetClass();
        EXPECT_EQ(AVKitVideoPlayback::IsSupported(), c.supported) << c.setting;
        EXPECT_EQ(IsFrameworkBundleLoaded(framework), c.supported) << "a bundle without the class is unloaded";
    }

    // Found, the controller class answers the root controller's orientations
    // (the system's default without a running application).
    SetAVKitFrameworkHostSetting(kAVKitFrameworkPresent);
    AVKitVideoPlayback::ResetClass();
    ASSERT_TRUE(AVKitVideoPlayback::IsSupported());
    ShellClass* klass = AVKitVideoPlayback::PlayerViewControllerClass();
    ASSERT_NE(klass, nullptr);
    // Asks for the method defined on this class itself, not an inherited one. The comparison below
    // then shows that it is an override and not the stock UIViewController function.
    const ShellMethod own = klass->GetOwnMethod(kSupportedOrientationsSelector);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, GetUIViewControllerClass().GetOwnMethod(kSupportedOrientationsSelector));
    // The stored method is an untyped pointer and has to be cast to its real signature before the
    // call. Null is passed for the controller, so the answer cannot depend on an instance.
    EXPECT_EQ(reinterpret_cast<SupportedOrientationsMethod>(own)(nullptr), UIViewControllerSupportedOrientations(nullptr));

    // Without it the AVKit kind plays the movie with the movie player.
    SetAVKitFrameworkHostSetting(kAVKitFrameworkMissing);
    AVKitVideoPlayback::ResetClass();
    ASSERT_TRUE(TavixPlayFullScreenMovie(kFullScreenMovieAVKit, FullScreenMoviePath("colours.mkv"), 0x000000FFu, 0, 1,
                                         false));
    EXPECT_EQ(GetCurrentAVKitVideoPlayback(), nullptr);
    ASSERT_NE(GetCurrentMPVideoPlayback(), nullptr);
    // 7 is not a known kind, and the call reports that by returning false.
    EXPECT_FALSE(TavixPlayFullScreenMovie(7, FullScreenMoviePath("colours.mkv"), 0x000000FFu, 0, 1, false));
}

namespace
{
// Reads one pixel of a tightly packed RGBA frame as 0xRRGGBBAA. For width 64, pixel (32, 18)
// starts at byte (18 * 64 + 32) * 4 = 4736. The coordinates are not checked, so they must lie
// inside the frame.
uint32_t MovieFramePixel(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y)
{
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The expected colour of a movie frame in the same packing as MovieFramePixel, with full alpha, so
// the two can be compared directly.
uint32_t MovieColourRGBA(int32_t frame)
{
    const TestMovieColour c = GetTestMovieColour(frame);
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | 255u;
}
}

TEST(MoviePictureDrawing, EachScalingPlacesThePictureOnTheBackground)
{
    // A 2 x 1 picture (A | B) over an 8 x 8 frame.
    const uint8_t picture[8] = {0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66, 0xFF};  // BGRA
    // The picture is stored blue first, so bytes 11 22 33 FF read as 0x332211FF in RGBA order.
    // Mixing up the channels would fail each picture probe.
    const uint32_t a = 0x332211FFu, b = 0x665544FFu, bg = 0x0A0B0CFFu;
    struct Probe
    {
        int32_t x, y;
        uint32_t rgba;
    };
    // Fit scales 2 x 1 by 4 to 8 x 4, filling rows 2 to 5. Aspect fill scales by 8 to 16 x 8, from
    // x = -4 to 12, so A still ends at column 3. Natural size covers columns 3 and 4 of row 3. The
    // last view itself starts at -4, and what lies outside the frame must be clipped.
    struct
    {
        int32_t scaling;
        float rx, rw;
        std::vector<Probe> probes;
    } const cases[] = {
        {1, 0.0f, 8.0f, {{0, 1, bg}, {0, 2, a}, {3, 5, a}, {4, 2, b}, {7, 5, b}, {7, 6, bg}}},  // aspect fit
        {2, 0.0f, 8.0f, {{0, 0, a}, {3, 7, a}, {4, 0, b}, {7, 7, b}}},                          // aspect fill
        {3, 0.0f, 8.0f, {{0, 0, a}, {3, 7, a}, {4, 0, b}, {7, 7, b}}},                          // fill
        {0, 0.0f, 8.0f, {{2, 3, bg}, {3, 3, a}, {4, 3, b}, {5, 3, bg}, {3, 4, bg}}},            // natural size
        {2, -4.0f, 16.0f, {{0, 0, a}, {3, 7, a}, {4, 7, b}, {7, 0, b}}},  // a view reaching past the frame
    };
    for (const auto& c : cases)
    {
        // Starts from zeros, which differ from the background colour, so a background probe passes
        // only if the background was really drawn.
        std::vector<uint8_t> frame(8 * 8 * 4, 0);
        DrawMoviePicture(frame.data(), 8, 8, c.rx, 0.0f, c.rw, 8.0f, c.scaling, bg, picture, 2, 1, 8, 1.0f);
        for (const Probe& probe : c.probes)
            EXPECT_EQ(MovieFramePixel(frame, 8, probe.x, probe.y), probe.rgba)
                << "scaling " << c.scaling << " at " << probe.x << "," << probe.y;
    }
    std::vector<uint8_t> frame(8 * 8 * 4, 0);
    // With a null picture of size zero the drawing must not read any pixels, yet still has to
    // cover the view.
    DrawMoviePicture(frame.data(), 8, 8, 0.0f, 0.0f, 8.0f, 8.0f, 1, bg, nullptr, 0, 0, 0, 1.0f);
    EXPECT_EQ(MovieFramePixel(frame, 8, 4, 4), bg) << "no picture yet: the background";
}

TEST_F(FullScreenMovieTest, ThePresentDrawsTheMoviesCurrentFrameOverTheGame)
{
    // View and frame have the same size, so view units are pixels. The 2:1 movie fits as 64 x 32,
    // leaving two rows of background above and below.
    SetHostMainViewSize(64.0f, 36.0f);
    const uint32_t game = 0x00FF00FFu;
    std::vector<uint8_t> frame(64 * 36 * 4);
    // Repaints the whole frame in the game's colour before composing, so no pixel of an earlier
    // call can make a check pass.
    auto present = [&frame] {
        for (size_t i = 0; i < frame.size(); i += 4)
            frame[i] = 0, frame[i + 1] = 0xFF, frame[i + 2] = 0, frame[i + 3] = 0xFF;
        ComposeHostMovieLayers(frame.data(), 64, 36);
    };
    TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, FullScreenMoviePath("colours.mkv"), 0x102030FFu, 0, 1, false);
    ASSERT_TRUE(RunUntil([this] { return Player() != nullptr && Player()->IsPlaying(); }));
    present();
    // Row 0 lies in the two-row strip above the picture; row 18 in the next check is the middle of
    // it.
    EXPECT_EQ(MovieFramePixel(frame, 64, 32, 0), 0x102030FFu) << "the background above the fitted movie";
    EXPECT_EQ(MovieFramePixel(frame, 64, 32, 18), MovieColourRGBA(0));
    HostAdvanceFakeClock(9);  // 0.15 s
    present();
    EXPECT_EQ(MovieFramePixel(frame, 64, 32, 18), MovieColourRGBA(1));
    // The clock stays where it is and only the movie time goes back, so the drawing has to follow
    // the player's time and drop the later frame it showed.
    Player()->Player()->SeekToTime(kCMTimeZero);
    present();
    EXPECT_EQ(MovieFramePixel(frame, 64, 32, 18), MovieColourRGBA(0)) << "a jump back";
    StopCurrentMPVideoPlayback();
    present();
    // Stopping must take the movie's layer away too; otherwise its last frame or background would
    // still cover the game.
    EXPECT_EQ(MovieFramePixel(frame, 64, 32, 18), game) << "the game once the movie is gone";

    // The AVKit kind's gravity: aspect fill covers the whole view.
    ASSERT_TRUE(StartAVKitAndWaitForPresented(FullScreenMoviePath("colours.mkv"), 2));
    present();
    // Aspect fill makes the picture 72 x 36 and cuts four columns on each side, so the top row and
    // the bottom left corner now show the movie where fit had background.
    EXPECT_EQ(MovieFramePixel(frame, 64, 32, 0), MovieColourRGBA(0));
    EXPECT_EQ(MovieFramePixel(frame, 64, 0, 35), MovieColourRGBA(0));
}
