// The video player on the host's fake clock over the test movie (10 frames a
// second for 2 s): readiness once both the item and the current item
// arrived, texture playback frame by frame, the end, errors by category,
// the audio route flag, the volume, network movies, and the aspect-fill
// rule.
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "Classes/Tavix/HostMedia.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/NotificationCenter.h"
#include "Classes/VideoPlayer.h"
#include "Runtime/Platform/CoreVideo/TextureCache.h"
#include "tests/Support/LogCapture.h"
#include "tests/Video/MovieColours.h"
#include "tests/Video/VideoTestSupport.h"
#include "tests/WebRequest/TestHttpServer.h"
#include "BuildPaths.h"

namespace
{
std::string PlayerMoviePath(const char* name) { return std::string(TAVIX_TEST_MOVIES) + "/" + name; }

// Counts what the player reports. Tests start over by assigning a fresh RecordingDelegate to the
// fixture's member, which zeroes the counts but keeps the address handed to setDelegate.
struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0;
    int finished = 0;
    int errors = 0;
    bool lastErrorWasNull = false;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const AVError* error) override
    {
        ++errors;
        // A null error is a category of its own here: a file that is no movie and a movie without
        // a video track report null, while a missing file reports the error its key failed with.
        lastErrorWasNull = error == nullptr;
    }
};

class VideoPlayerTest : public VideoDeviceTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it selects the rendering API and makes the GL device that
        // the texture tests read back through.
        VideoDeviceTest::SetUp();
        ResetHostRunLoop();
        HostUseFakeClock(true);
        InstallHostMedia();
        // The route flag belongs to the class, not to a player, so without this a change posted in
        // one test would still be set in the next.
        VideoPlayer::ResetAudioRouteChanged();
        player.setDelegate(&delegate);
    }
    void TearDown() override
    {
        // Unloading comes before the base's TearDown, which expects no live pixel buffer; a frame
        // still held by the player would fail that check. The run loop is reset only after the
        // loads in flight have drained, since their completions arrive through its turns.
        player.unloadPlayer();
        // Completions of loads the player no longer waits for.
        EXPECT_TRUE(RunTurnsUntil([] { return AVURLAsset::GetLoadsInFlight() == 0; }));
        GetDefaultNotificationCenter().RemoveAllObservers();
        HostUseFakeClock(false);
        ResetHostRunLoop();
        VideoDeviceTest::TearDown();
    }

    // Run-loop turns until the condition holds (a probe thread's completion
    // arrives when it arrives); false when it never did.
    template<class Condition>
    bool RunTurnsUntil(Condition condition)
    {
        // This is real time and not the fake clock, which moves only when a test advances it. A
        // load that never completes therefore fails the test after 30 s instead of hanging it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;)
        {
            // A turn runs before the condition is first looked at, so even a condition that
            // already holds costs one turn.
            HostRunLoopRunTurn(false);
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::yield();
        }
    }

    // Used after an expected event, or after none is expected, to give a surplus callback the
    // chance to arrive before the counts are checked.
    void RunTurns(int count)
    {
        for (int turn = 0; turn < count; ++turn)
            HostRunLoopRunTurn(false);
    }

    // True means that the load was answered, not that it succeeded: either callback ends the wait,
    // and the caller checks which one came. The counts must be zero beforehand, or an earlier
    // load's answer ends the wait after a single turn. False means that loadVideo refused the URL
    // or that no answer came in time.
    bool LoadAndWait(const std::string& url)
    {
        if (!player.loadVideo(url))
            return false;
        return RunTurnsUntil([this] { return delegate.ready > 0 || delegate.errors > 0; });
    }

    // Declared before the player so that it is destroyed after it; the player holds a pointer to
    // it.
    RecordingDelegate delegate;
    VideoPlayer player;
};
}

TEST_F(VideoPlayerTest, TexturePlaybackShowsTheFirstFrameAfterThePlayersTimeUntilTheEnd)
{
    // Before a load the duration reads 0 and the volume is refused; the same two calls are made
    // again once the movie is ready.
    EXPECT_EQ(player.durationSeconds(), 0.0);
    EXPECT_FALSE(player.setAudioVolume(0.5f)) << "not ready";
    ASSERT_TRUE(LoadAndWait(PlayerMoviePath("colours.mkv")));
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_EQ(delegate.errors, 0);
    EXPECT_TRUE(player.readyToPlay());
    EXPECT_DOUBLE_EQ(player.durationSeconds(), 2.0);
    EXPECT_EQ(player.videoSize().width, float(kTestMovieWidth));
    EXPECT_TRUE(player.setAudioVolume(0.5f));
    ASSERT_NE(player.player()->CurrentItem()->GetAudioMix(), nullptr);
    // The volume reaches the item as an audio mix with one set of input parameters, which matches
    // a movie with a single audio track.
    ASSERT_EQ(player.player()->CurrentItem()->GetAudioMix()->GetInputParameters().size(), 1u);
    EXPECT_EQ(player.player()->CurrentItem()->GetAudioMix()->GetInputParameters()[0].volume, 0.5f);

    ASSERT_TRUE(player.playToTexture());
    EXPECT_TRUE(player.isPlaying());
    // The clock counts 60 ticks a second, so 15 ticks are 0.25 s. Frames lie 0.1 s apart: frame 2
    // at 0.2 s is already past, and frame 3 at 0.3 s is the one expected.
    HostAdvanceFakeClock(15);  // 0.25 s
    const intptr_t texture = player.curFrameTexture();
    ASSERT_NE(texture, 0);
    const TestMovieColour three = GetTestMovieColour(3);
    // The expected value is packed as ReadTexturePixel packs it, red in the top byte and an opaque
    // alpha of 255 in the lowest.
    EXPECT_EQ(ReadTexturePixel(uint32_t(texture)),
              uint32_t(three.r) << 24 | uint32_t(three.g) << 16 | uint32_t(three.b) << 8 | 255u)
        << "frame 3 (0.3 s), the first after 0.25 s";

    // The same time again: nothing is read, the same texture answers.
    const int32_t liveBefore = CVPixelBufferGetLiveCount();
    // The clock has not moved since the last request. An unchanged count of live pixel buffers
    // shows that no further frame was taken and kept.
    EXPECT_EQ(player.curFrameTexture(), texture);
    EXPECT_EQ(CVPixelBufferGetLiveCount(), liveBefore);

    // Past the last sample: 0, and the sampler stopped.
    HostAdvanceFakeClock(180);
    // 15 + 180 ticks are 3.25 s, well past the 2 s movie. The request is made twice because a
    // stopped sampler has to go on answering 0, and the second request must not cause a second
    // report of the end.
    EXPECT_EQ(player.curFrameTexture(), 0);
    EXPECT_EQ(player.curFrameTexture(), 0);
    EXPECT_TRUE(RunTurnsUntil([this] { return delegate.finished == 1; }));
    RunTurns(3);
    EXPECT_EQ(delegate.finished, 1) << "the end is reported once";
    EXPECT_EQ(delegate.ready, 1);
}

TEST_F(VideoPlayerTest, AfterARouteChangeAPausedTexturePlayerPlaysAgainAtTheNextFrameRequest)
{
    ASSERT_TRUE(LoadAndWait(PlayerMoviePath("colours.mkv")));
    ASSERT_TRUE(player.playToTexture());
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    // Six ticks are 0.1 s, one frame of the movie, so the request that follows has a new time to
    // answer for. Its texture is ignored; only its effect on the playing state matters.
    HostAdvanceFakeClock(6);
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying()) << "no route change yet";
    // The flag is checked with no run-loop turn in between, so the observer has to run inside
    // Post. The flag alone starts nothing: the rate returns to 1 at the next frame request.
    GetDefaultNotificationCenter().Post(AVAudioSessionRouteChangeNotification, nullptr, HostNotificationInfo());
    EXPECT_TRUE(VideoPlayer::HasAudioRouteChanged());
    player.curFrameTexture();
    EXPECT_EQ(player.player()->Rate(), 1.0f);
}

TEST_F(VideoPlayerTest, ErrorsAreReportedByCategory)
{
    {
        const std::string text = ::testing::TempDir() + "video_player_text.txt";
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the load opens it.
        std::ofstream(text) << "no movie here\n";
        LogCapture log;
        ASSERT_TRUE(LoadAndWait(text));
        EXPECT_NE(log.Text().find("[prepareAsset]Error: Item cannot be played\n"), std::string::npos);
        EXPECT_EQ(delegate.errors, 1);
        EXPECT_TRUE(delegate.lastErrorWasNull);
        EXPECT_FALSE(player.readyToPlay());
    }
    {
        // Needed before each further load: the error counted above would otherwise satisfy
        // LoadAndWait before the new load had answered.
        delegate = RecordingDelegate();
        LogCapture log;
        ASSERT_TRUE(LoadAndWait(PlayerMoviePath("missing.mkv")));
        EXPECT_NE(log.Text().find("[prepareAsset]Error: "), std::string::npos);
        EXPECT_EQ(delegate.errors, 1);
        EXPECT_FALSE(delegate.lastErrorWasNull) << "the key's error";
    }
    {
        // A movie cut short: the item fails.
        std::ifstream source(PlayerMoviePath("colours.mkv"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        const std::string cut = ::testing::TempDir() + "video_player_cut.mkv";
        // The first 700 bytes keep the start of the file but not the rest, so this failure differs
        // from the plain text above, which is no movie from its first byte.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 700);
        delegate = RecordingDelegate();
        player.unloadPlayer();
        ASSERT_TRUE(LoadAndWait(cut));
        EXPECT_EQ(delegate.errors, 1);
        EXPECT_EQ(delegate.ready, 0);
    }
    {
        // Texture playback needs a video track.
        delegate = RecordingDelegate();
        player.unloadPlayer();
        ASSERT_TRUE(LoadAndWait(PlayerMoviePath("colours_no_video.mkv")));
        ASSERT_EQ(delegate.ready, 1);
        LogCapture log;
        EXPECT_FALSE(player.playToTexture());
        EXPECT_NE(log.Text().find("[prepareReader]Error: no video track\n"), std::string::npos);
        // The fresh delegate starts with false here, so true proves that playToTexture itself
        // reported an error, and a null one, after the load had succeeded.
        EXPECT_TRUE(delegate.lastErrorWasNull);
        EXPECT_EQ(player.curFrameTexture(), 0);
    }
    EXPECT_FALSE(player.loadVideo("")) << "no asset without a URL";
}

TEST_F(VideoPlayerTest, ANetworkMoviePlaysButNotToATexture)
{
    std::ifstream source(PlayerMoviePath("colours.mkv"), std::ios::binary);
    TestHttpRoute route;
    route.body.assign(std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>());
    route.chunked = false;
    TestHttpServer server;
    server.SetRoute("/colours.mkv", route);
    const std::string url = server.Url("/colours.mkv");
    // The answer depends on the URL alone and needs no player or load. The same movie is refused
    // over HTTP and accepted as a file URL.
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(url));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file://" + PlayerMoviePath("colours.mkv")));
    ASSERT_TRUE(LoadAndWait(url));
    ASSERT_EQ(delegate.ready, 1);
    EXPECT_TRUE(player.playVideoPlayer());
    EXPECT_TRUE(player.isPlaying());
    LogCapture log;
    // The network movie is loaded and playing at this point, so the refusal comes from the kind of
    // URL and not from a player that was not ready.
    EXPECT_FALSE(player.playToTexture());
    EXPECT_NE(log.Text().find("[prepareReader]Error: non-file url. no video to texture.\n"), std::string::npos);
}

TEST_F(VideoPlayerTest, UnloadingWhileTheKeysLoadLeavesTheCompletionNothingToDo)
{
    ASSERT_TRUE(player.loadVideo(PlayerMoviePath("colours.mkv")));
    // No run-loop turn lies between the load and the unload, so the completion can only be
    // delivered to a player that has already let go of the movie.
    player.unloadPlayer();
    ASSERT_TRUE(RunTurnsUntil([] { return AVURLAsset::GetLoadsInFlight() == 0; }));
    // The load count reaching zero does not rule out a callback still queued, hence a few more
    // turns before the counts are checked.
    RunTurns(3);
    EXPECT_EQ(delegate.ready, 0);
    EXPECT_EQ(delegate.errors, 0);
    // A second movie while the player lives replaces the first.
    ASSERT_TRUE(LoadAndWait(PlayerMoviePath("colours.mkv")));
    AVPlayerItem* first = player.player()->CurrentItem();
    // Cleared by hand because the first movie's ready count would end the next wait too early. The
    // second load runs without an unload, so loadVideo has to replace the item itself.
    delegate.ready = 0;
    ASSERT_TRUE(LoadAndWait(PlayerMoviePath("colours_no_video.mkv")));
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_NE(player.player()->CurrentItem(), first);
    EXPECT_EQ(player.videoSize().width, float(kTestMovieWidth)) << "kept from the first movie's track";
}

TEST(VideoPlayerScaling, AspectFillReplacesAspectFitOnlyForTheScreensShape)
{
    struct Case
    {
        VideoSize video, screen;
        bool fill;
    };
    // The shapes decide, not the sizes: 1280x720 and 1920x1080 are both 16:9, as 1280 * 1080
    // equals 720 * 1920. 640x480 is 4:3 and stays with aspect fit, and so does its portrait
    // counterpart on a portrait screen.
    for (const Case& c : {Case{{1280, 720}, {1920, 1080}, true}, Case{{640, 480}, {1920, 1080}, false},
                          Case{{1920, 1080}, {1920, 1080}, true}, Case{{480, 640}, {1080, 1920}, false}})
        EXPECT_EQ(VideoPlayer::CheckScalingModeAspectFill(c.video, c.screen), c.fill)
            << c.video.width << "x" << c.video.height << " on " << c.screen.width << "x" << c.screen.height;
}
