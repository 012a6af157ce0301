#pragma once
// Movies over the whole game view while the engine is paused, the
// MediaPlayer kind: MPVideoPlayback on the movie player controller
// stand-in (Runtime/Platform/AVFoundation/MPMoviePlayer.h). Made, it
// pauses the engine and starts the movie on the next run-loop turn; the
// end of the movie, a source type of 0, no media types or leaving full
// screen finish it, which resumes the engine when it is still paused. An
// audio route change keeps it playing; a movie of the screen's shape
// switches aspect fit to aspect fill.
//
// TavixPlayFullScreenMovie starts a playback and records it as the current
// one, which StopCurrentMPVideoPlayback finishes. The engine's control and
// scaling modes pass through unchanged (they are the controller's values).
// With cancel-on-touch a CancelOnTouchView over the whole root view takes
// every touch; one that ends (not one that is cancelled) stops the movie.
//
// The AVKit kind: AVKitVideoPlayback shows a player view controller
// (Runtime/Platform/AVFoundation/AVPlayerViewController.h) driven by a
// VideoPlayer; once the movie is ready the top-most controller presents
// it. The player's end or error, a dismissal of the controller, or an
// ended touch on the cancel view finish it. The controller class is looked
// up once in its framework; without it IsSupported answers NO and the
// start entry plays the movie with the MediaPlayer kind instead.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "Classes/Tavix/HostTouches.h"
#include "Classes/UI/ViewControllerNotifications.h"
#include "Classes/VideoPlayer.h"
#include "Runtime/Platform/AVFoundation/AVPlayerViewController.h"
#include "Runtime/Platform/AVFoundation/MPMoviePlayer.h"

// A transparent view over the root view that keeps touches from the game
// and calls its block when one ends.
class CancelOnTouchView
{
public:
    explicit CancelOnTouchView(void (*onTouch)());
    ~CancelOnTouchView();
    CancelOnTouchView(const CancelOnTouchView&) = delete;
    CancelOnTouchView& operator=(const CancelOnTouchView&) = delete;
    // The root view's bounds again.
    void onTavixUpdateViewLayout();
    const HostOverlayView& frame() const { return m_Frame; }

private:
    static void OnTouch(void* view, int32_t phase);
    HostOverlayView m_Frame;
    void (*m_OnTouch)();
};

class MPVideoPlayback : public ViewControllerObserver
{
public:
    // initAndPlay:bgColor:controls:scaling:cancelOnTouch:
    MPVideoPlayback(const std::string& url, uint32_t bgColor, int64_t controlMode, int64_t scalingMode,
                    bool cancelOnTouch);
    ~MPVideoPlayback() override;
    MPVideoPlayback(const MPVideoPlayback&) = delete;
    MPVideoPlayback& operator=(const MPVideoPlayback&) = delete;

    void actuallyStartTheMovie(const std::string& url);
    // Idempotent; every step tolerates what is missing.
    void finish();
    MPMoviePlayerController* moviePlayer() const { return m_MoviePlayer; }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView; }

    uint32_t RespondsTo() const override { return kViewDidLayoutSubviews; }
    void viewDidLayoutSubviews(const HostNotification&) override;

private:
    friend bool TavixPlayFullScreenMovie(int32_t, const std::string&, uint32_t, int64_t, int64_t, bool);
    static void StartOnNextTurn(void* playback);
    static void OnNotification(const HostNotification& notification, void* playback);

    MPMoviePlayerController* m_MoviePlayer = nullptr;
    CancelOnTouchView* m_CancelOnTouchView = nullptr;
    uint32_t m_BgColor;
    int64_t m_ControlMode;
    int64_t m_ScalingMode;
    bool m_CancelOnTouch;
    std::string m_PendingURL;
    bool m_StartPending = false;
    bool m_Observing = false;
    // Made by TavixPlayFullScreenMovie: freed on the turn after its finish.
    bool m_OwnedByEntry = false;
    bool m_FreeScheduled = false;
    bool m_Finished = false;
};

class ShellClass;

class AVKitVideoPlayback final : public VideoPlayerDelegate, public AVPlayerViewControllerTransitioningDelegate
{
public:
    // Looks the player view controller class up once; found, its
    // supported orientations become the root view controller's, so the
    // movie turns like the game. Not found, the framework is unloaded.
    static void InitClass();
    static bool IsSupported();
    // The class found, or null.
    static ShellClass* PlayerViewControllerClass();
    // Forgets the lookup (tests).
    static void ResetClass();

    // initAndPlay:bgColor:showControls:videoGravity:cancelOnTouch:
    AVKitVideoPlayback(const std::string& url, uint32_t bgColor, bool showControls, const std::string& videoGravity,
                       bool cancelOnTouch);
    ~AVKitVideoPlayback();
    AVKitVideoPlayback(const AVKitVideoPlayback&) = delete;
    AVKitVideoPlayback& operator=(const AVKitVideoPlayback&) = delete;

    void actuallyStartTheMovie(const std::string& url);
    // Idempotent; every step tolerates what is missing.
    void finish();
    // A tap recognizer's state: 3 is ended.
    void handleTap(int32_t recognizerState);

    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
    void onPlayerError(const AVError* error) override;
    const void* animationControllerForDismissedController(AVPlayerViewController* dismissed) override;

    AVPlayerViewController* videoViewController() const { return m_VideoViewController; }
    VideoPlayer* videoPlayer() const { return m_VideoPlayer; }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView; }

private:
    friend void StartAVKitFullScreenMovie(const std::string&, uint32_t, int64_t, int64_t, bool);
    static void StartOnNextTurn(void* playback);

    AVPlayerViewController* m_VideoViewController = nullptr;
    VideoPlayer* m_VideoPlayer = nullptr;
    CancelOnTouchView* m_CancelOnTouchView = nullptr;
    uint32_t m_BgColor;
    std::string m_VideoGravity;
    bool m_ShowControls;
    bool m_CancelOnTouch;
    std::string m_PendingURL;
    bool m_StartPending = false;
    bool m_OwnedByEntry = false;
    bool m_FreeScheduled = false;
    bool m_Finished = false;
};

enum FullScreenMovieKind : int32_t
{
    kFullScreenMovieMediaPlayer = 0,
    kFullScreenMovieAVKit = 1,
};

// Starts a full-screen movie of the kind and makes it the current playback
// of its kind (finishing one still current); false for an unknown kind.
// controls and scaling are the movie player's control style and scaling
// mode; the AVKit kind shows controls for any style but 0 (none) and maps
// the scaling mode to a gravity: 2 aspect fill, 3 fill, else aspect fit.
bool TavixPlayFullScreenMovie(int32_t kind, const std::string& url, uint32_t bgColor, int64_t controls,
                              int64_t scaling, bool cancelOnTouch);
// Finishes and releases the current MediaPlayer playback, when there is one.
void StopCurrentMPVideoPlayback();
MPVideoPlayback* GetCurrentMPVideoPlayback();
// The start entry's AVKit kind.
void StartAVKitFullScreenMovie(const std::string& url, uint32_t bgColor, int64_t controls, int64_t scaling,
                               bool cancelOnTouch);
// Finishes and releases the current AVKit playback, when there is one.
void StopCurrentAVKitVideoPlayback();
AVKitVideoPlayback* GetCurrentAVKitVideoPlayback();
