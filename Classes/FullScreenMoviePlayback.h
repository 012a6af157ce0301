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
// Main thread only.

#include <cstdint>
#include <string>

#include "Classes/Tavix/HostTouches.h"
#include "Classes/UI/ViewControllerNotifications.h"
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

enum FullScreenMovieKind : int32_t
{
    kFullScreenMovieMediaPlayer = 0,
};

// Starts a full-screen movie of the kind and makes it the current playback
// (finishing one still current); false for a kind not built here.
bool TavixPlayFullScreenMovie(int32_t kind, const std::string& url, uint32_t bgColor, int64_t controls,
                              int64_t scaling, bool cancelOnTouch);
// Finishes and releases the current MediaPlayer playback, when there is one.
void StopCurrentMPVideoPlayback();
MPVideoPlayback* GetCurrentMPVideoPlayback();
