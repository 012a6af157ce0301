// The MediaPlayer kind of full-screen movie on the fake clock: the engine
// paused from creation to the end, the movie started on the next run-loop
// turn, every way it ends (its end, an unknown source, no media types,
// leaving full screen) resuming the engine only when it is still paused,
// the route change that keeps it playing, and the aspect-fill switch.
#include <chrono>
#include <fstream>
#include <thread>

#include "Classes/FullScreenMoviePlayback.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostMedia.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/HostTouches.h"
#include "Classes/Tavix/NotificationCenter.h"
#include "tests/Video/MovieColours.h"
#include "tests/Video/VideoTestSupport.h"

namespace
{
bool s_MoviePaused = false;
int s_MoviePauseCalls = 0;
void RecordMoviePause(bool paused)
{
    s_MoviePaused = paused;
    ++s_MoviePauseCalls;
}
bool ReadMoviePause() { return s_MoviePaused; }

std::string FullScreenMoviePath(const char* name) { return std::string(TAVIX_TEST_MOVIES) + "/" + name; }

class FullScreenMovieTest : public VideoDeviceTest
{
protected:
    void SetUp() override
    {
        VideoDeviceTest::SetUp();
        ResetHostRunLoop();
        HostUseFakeClock(true);
        InstallHostMedia();
        s_MoviePaused = false;
        s_MoviePauseCalls = 0;
        GetHostEngineEntries().setPaused = &RecordMoviePause;
        GetHostEngineEntries().isPaused = &ReadMoviePause;
        SetHostMainViewSize(1920.0f, 1080.0f);
    }
    void TearDown() override
    {
        StopCurrentMPVideoPlayback();
        RunUntil([] { return AVURLAsset::GetLoadsInFlight() == 0; });
        for (int i = 0; i < 3; ++i)
            HostRunLoopRunTurn(false);
        GetDefaultNotificationCenter().RemoveAllObservers();
        ResetHostEngineEntries();
        HostUseFakeClock(false);
        ResetHostRunLoop();
        VideoDeviceTest::TearDown();
    }

    template<class Condition>
    bool RunUntil(Condition condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            HostRunLoopRunTurn(false);
            std::this_thread::yield();
        }
        return true;
    }

    MPMoviePlayerController* Player() const
    {
        MPVideoPlayback* playback = GetCurrentMPVideoPlayback();
        return playback != nullptr ? playback->moviePlayer() : nullptr;
    }

    // Started, and playing once its keys loaded.
    bool StartAndWaitForPlaying(const std::string& url, int64_t scaling = 1)
    {
        TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, url, 0x000000FFu, 0, scaling, false);
        return RunUntil([this] { return Player() != nullptr && Player()->IsPlaying(); });
    }
};
}

TEST_F(FullScreenMovieTest, TheMoviePausesTheEngineStartsNextTurnAndItsEndResumesTheEngine)
{
    ASSERT_TRUE(TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, FullScreenMoviePath("colours.mkv"), 0x102030FFu,
                                         2, 1, false));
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
    EXPECT_EQ(Player()->ScalingMode(), 1) << "a 2:1 movie on a 16:9 view keeps aspect fit";

    // An audio route change keeps it playing.
    Player()->Pause();
    GetDefaultNotificationCenter().Post(AVAudioSessionRouteChangeNotification, nullptr, HostNotificationInfo());
    EXPECT_TRUE(Player()->IsPlaying());

    HostAdvanceFakeClock(150);
    ASSERT_TRUE(RunUntil([] { return GetCurrentMPVideoPlayback() == nullptr; }));
    EXPECT_FALSE(s_MoviePaused) << "the end resumed the engine";
}

TEST_F(FullScreenMovieTest, AnUnknownSourceNoMediaTypesOrLeavingFullScreenEndTheMovie)
{
    const std::string text = ::testing::TempDir() + "full_screen_text.txt";
    std::ofstream(text) << "no movie here\n";
    for (const std::string& url : {FullScreenMoviePath("missing.mkv"), text})
    {
        TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, url, 0x000000FFu, 0, 1, false);
        EXPECT_TRUE(s_MoviePaused) << url;
        ASSERT_TRUE(RunUntil([] { return GetCurrentMPVideoPlayback() == nullptr; })) << url;
        EXPECT_FALSE(s_MoviePaused) << url;
    }

    ASSERT_TRUE(StartAndWaitForPlaying(FullScreenMoviePath("colours.mkv")));
    GetDefaultNotificationCenter().Post(MPMoviePlayerDidExitFullscreenNotification, Player(), HostNotificationInfo());
    EXPECT_EQ(GetCurrentMPVideoPlayback(), nullptr);
    EXPECT_FALSE(s_MoviePaused);
}

TEST_F(FullScreenMovieTest, FinishingAfterSomeoneElseResumedTheEngineChangesNothing)
{
    ASSERT_TRUE(StartAndWaitForPlaying(FullScreenMoviePath("colours.mkv")));
    s_MoviePaused = false;  // resumed elsewhere
    const int calls = s_MoviePauseCalls;
    StopCurrentMPVideoPlayback();
    EXPECT_EQ(s_MoviePauseCalls, calls);
    EXPECT_FALSE(s_MoviePaused);
    StopCurrentMPVideoPlayback();  // nothing current
    EXPECT_EQ(s_MoviePauseCalls, calls);
}

TEST_F(FullScreenMovieTest, AMovieOfTheScreensShapeSwitchesAspectFitToAspectFillOnly)
{
    SetHostMainViewSize(float(kTestMovieWidth) * 20.0f, float(kTestMovieHeight) * 20.0f);
    for (int64_t scaling : {1, 3, 0})
    {
        ASSERT_TRUE(StartAndWaitForPlaying(FullScreenMoviePath("colours.mkv"), scaling)) << scaling;
        EXPECT_EQ(Player()->ScalingMode(), scaling == 1 ? 2 : scaling) << scaling;
        StopCurrentMPVideoPlayback();
        RunUntil([] { return AVURLAsset::GetLoadsInFlight() == 0; });
    }
}

TEST_F(FullScreenMovieTest, WithCancelOnTouchAnEndedTouchEndsTheMovieAndACancelledOneDoesNot)
{
    TavixPlayFullScreenMovie(kFullScreenMovieMediaPlayer, FullScreenMoviePath("colours.mkv"), 0x000000FFu, 0, 1, true);
    ASSERT_TRUE(RunUntil([this] { return Player() != nullptr && Player()->IsPlaying(); }));
    ASSERT_NE(GetCurrentMPVideoPlayback()->cancelOnTouchView(), nullptr);
    EXPECT_EQ(GetCurrentMPVideoPlayback()->cancelOnTouchView()->frame().width, 1920.0f);

    HostFingerDown(0, 300.0f, 200.0f, 0.0);
    HostFingerMove(0, 310.0f, 200.0f, 0.01);
    HostFingerCancel(0, 0.02);
    EXPECT_NE(GetCurrentMPVideoPlayback(), nullptr) << "a cancelled touch leaves the movie";

    HostFingerDown(1, 1800.0f, 1000.0f, 0.1);
    EXPECT_NE(GetCurrentMPVideoPlayback(), nullptr);
    HostFingerUp(1, 1800.0f, 1000.0f, 0.2);
    EXPECT_EQ(GetCurrentMPVideoPlayback(), nullptr) << "a touch ending anywhere ends it";
    EXPECT_FALSE(s_MoviePaused);
    EXPECT_EQ(HostGetFingerCount(), 0);
    ResetHostTouches();
}
