/*
 * Plays a movie with the movie player controller over the root view, and holds the entry that
 * chooses between this kind and AVKit. A playback pauses the engine when constructed, builds its
 * player on the next turn, and from then on is driven by notifications, which OnNotification
 * sorts. Ending conditions lead to finish, which undoes the setup once and resumes the engine if
 * it is still paused. CancelOnTouchView serves both kinds and reports an ended touch through a
 * plain function pointer.
 */
#include "Classes/FullScreenMoviePlayback.h"

#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostMovieLayers.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/HostTouches.h"
#include "Runtime/Input/TouchInput.h"
#include "Classes/VideoPlayer.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Not an owner: finish clears it at once, while the object itself lives until FreePlayback runs.
MPVideoPlayback* s_CurrentMPVideoPlayback = nullptr;

// The movie player's view as the present draws it.
void DescribeMoviePlayerLayer(const void* owner, HostMovieLayerState& state)
{
    MPMoviePlayerController* player = static_cast<const MPVideoPlayback*>(owner)->moviePlayer();
    // The player is gone after finish; the state is then left as the caller passed it.
    if (player == nullptr)
        return;
    const MPViewFrame& view = player->View();
    state.x = view.x;
    state.y = view.y;
    state.width = view.width;
    state.height = view.height;
    state.scaling = int32_t(player->ScalingMode());
    state.backgroundColor = player->BackgroundColor();
    state.player = player->Player();
    state.shown = view.shown;
}

void FreePlayback(void* object)
{
    MPVideoPlayback* playback = static_cast<MPVideoPlayback*>(object);
    TAVIX_DELETE(playback, kMemDefault);
}

const char* const kObservedWithPlayer[] = {MPMoviePlayerPlaybackDidFinishNotification,
                                           MPMoviePlayerDidExitFullscreenNotification,
                                           MPMovieSourceTypeAvailableNotification,
                                           MPMovieMediaTypesAvailableNotification};
}

// The host is given the address of m_Frame, so the view must stay where it is until the destructor
// unregisters it. The frame is sized before it is registered, so the host does not see it without
// bounds.
CancelOnTouchView::CancelOnTouchView(void (*onTouch)()) : m_OnTouch(onTouch)
{
    m_Frame.hidden = false;
    m_Frame.onTouch = &CancelOnTouchView::OnTouch;
    m_Frame.touchContext = this;
    onTavixUpdateViewLayout();
    RegisterHostOverlayView(&m_Frame);
}

CancelOnTouchView::~CancelOnTouchView() { UnregisterHostOverlayView(&m_Frame); }

void CancelOnTouchView::onTavixUpdateViewLayout()
{
    m_Frame.x = m_Frame.y = 0.0f;
    m_Frame.width = GetHostMainViewWidth();
    m_Frame.height = GetHostMainViewHeight();
}

void CancelOnTouchView::OnTouch(void* object, int32_t phase)
{
    // Began, moved and cancelled touches do nothing (and reach no game).
    CancelOnTouchView* view = static_cast<CancelOnTouchView*>(object);
    // The call has to be the last use of view: the callback finishes the playback, and finish
    // deletes this view.
    if (phase == kTouchEnded && view->m_OnTouch != nullptr)
        view->m_OnTouch();
}

MPVideoPlayback::MPVideoPlayback(const std::string& url, uint32_t bgColor, int64_t controlMode, int64_t scalingMode,
                                 bool cancelOnTouch)
    : m_BgColor(bgColor), m_ControlMode(controlMode), m_ScalingMode(scalingMode), m_CancelOnTouch(cancelOnTouch)
{
    GetHostEngineEntries().setPaused(true);
    // Layout reports can arrive from here on, a turn before the player exists, which is why
    // viewDidLayoutSubviews checks for it.
    AddViewControllerObservers(this);
    m_PendingURL = url;
    m_StartPending = true;
    // Waiting a turn lets the start entry mark the playback as owned and current before anything
    // in the start can finish it.
    HostPerformOnNextTurn(&MPVideoPlayback::StartOnNextTurn, this);
}

MPVideoPlayback::~MPVideoPlayback()
{
    finish();
    // A start still scheduled must not reach a playback that is gone.
    m_StartPending = false;
}

void MPVideoPlayback::StartOnNextTurn(void* object)
{
    MPVideoPlayback* playback = static_cast<MPVideoPlayback*>(object);
    // Cleared by finish, so a playback stopped within the same turn does not open its URL.
    if (!playback->m_StartPending)
        return;
    playback->m_StartPending = false;
    playback->actuallyStartTheMovie(playback->m_PendingURL);
}

void MPVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    // 1.
    m_MoviePlayer = MPMoviePlayerController::InitWithContentURL(url);
    if (m_MoviePlayer == nullptr)
        return;
    // 2.
    m_MoviePlayer->SetBackgroundColor(m_BgColor);
    m_MoviePlayer->PrepareToPlay();
    m_MoviePlayer->SetControlStyle(m_ControlMode);
    m_MoviePlayer->SetScalingMode(m_ScalingMode);
    // 3. The host centre filters nothing by object: the handler does.
    HostNotificationCenter& center = GetDefaultNotificationCenter();
    for (const char* name : kObservedWithPlayer)
        center.AddObserver(name, &MPVideoPlayback::OnNotification, this);
    center.AddObserver(MPMovieNaturalSizeAvailableNotification, &MPVideoPlayback::OnNotification, this);
    center.AddObserver(AVAudioSessionRouteChangeNotification, &MPVideoPlayback::OnNotification, this);
    // Tells finish that there are observers to remove; it stays false when no player could be
    // made.
    m_Observing = true;
    // 4. Over the whole root view.
    MPViewFrame& view = m_MoviePlayer->View();
    view.x = view.y = 0.0f;
    view.width = GetHostMainViewWidth();
    view.height = GetHostMainViewHeight();
    view.shown = true;
    RegisterHostMovieLayer(this, &DescribeMoviePlayerLayer);
    if (m_CancelOnTouch)
        m_CancelOnTouchView = TAVIX_NEW(CancelOnTouchView, kMemDefault)(&StopCurrentMPVideoPlayback);
    // Comes last, when the observers, the layer and the cancel view are in place to meet whatever
    // playing sets off.
    m_MoviePlayer->Play();
}

// One handler serves all the names. After a branch calls finish the player is released, so the
// branches exclude each other and nothing below them may use it.
void MPVideoPlayback::OnNotification(const HostNotification& notification, void* object)
{
    MPVideoPlayback* self = static_cast<MPVideoPlayback*>(object);
    MPMoviePlayerController* player = self->m_MoviePlayer;
    if (player == nullptr)
        return;
    const std::string& name = notification.name;
    // Tested before the object check, because a route change does not come from the player and
    // would be dropped there.
    if (name == AVAudioSessionRouteChangeNotification)
    {
        // Playback continues after a route change.
        player->Play();
        return;
    }
    // Skips notifications about other players, which the centre delivers here as well.
    if (notification.object != player)
        return;
    if (name == MPMoviePlayerPlaybackDidFinishNotification || name == MPMoviePlayerDidExitFullscreenNotification)
        self->finish();
    else if (name == MPMovieSourceTypeAvailableNotification)
    {
        // The source type has been determined by now, so unknown means there is nothing to play.
        if (player->MovieSourceType() == MPMovieSourceTypeUnknown)
            self->finish();
    }
    else if (name == MPMovieMediaTypesAvailableNotification)
    {
        if (player->MovieMediaTypes() == MPMovieMediaTypeMaskNone)
            self->finish();
    }
    else if (name == MPMovieNaturalSizeAvailableNotification)
    {
        const VideoSize natural{player->NaturalWidth(), player->NaturalHeight()};
        const VideoSize screen{GetHostMainViewWidth(), GetHostMainViewHeight()};
        // Only aspect fit (1) becomes aspect fill (2); any other mode the caller chose stays. The
        // natural size is not known earlier, so the choice cannot be made at the start.
        if (VideoPlayer::CheckScalingModeAspectFill(natural, screen) && player->ScalingMode() == 1)
            player->SetScalingMode(2);
    }
}

// Only the size is renewed, as the origin stays at 0, 0 from the start. The cancel view is resized
// along with it, or touches on the newly exposed area would pass it by.
void MPVideoPlayback::viewDidLayoutSubviews(const HostNotification&)
{
    if (m_MoviePlayer == nullptr)
        return;
    MPViewFrame& view = m_MoviePlayer->View();
    view.width = GetHostMainViewWidth();
    view.height = GetHostMainViewHeight();
    if (m_CancelOnTouchView != nullptr)
        m_CancelOnTouchView->onTavixUpdateViewLayout();
}

void MPVideoPlayback::finish()
{
    // Once: the destruction's finish after an earlier one changes nothing.
    if (m_Finished)
        return;
    // Set before the teardown, so a call that comes back in from one of the steps below returns at
    // once.
    m_Finished = true;
    // 1.
    if (m_Observing)
    {
        // Removed before the player is paused and stopped, so that what those calls post does not
        // return to OnNotification.
        GetDefaultNotificationCenter().RemoveObserver(&MPVideoPlayback::OnNotification, this);
        m_Observing = false;
    }
    // 2.
    if (m_CancelOnTouchView != nullptr)
    {
        TAVIX_DELETE(m_CancelOnTouchView, kMemDefault);
        m_CancelOnTouchView = nullptr;
    }
    // Unregistered while the player is still there, because the layer's describe function reads it
    // through this playback.
    UnregisterHostMovieLayer(this);
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->View().shown = false;
        m_MoviePlayer->Pause();
        m_MoviePlayer->Stop();
        m_MoviePlayer->Release();
        m_MoviePlayer = nullptr;
    }
    m_StartPending = false;
    // Another playback may be the current one, and its record must survive this finish.
    if (s_CurrentMPVideoPlayback == this)
        s_CurrentMPVideoPlayback = nullptr;
    // A playback the start entry made frees itself on the next turn (it may
    // be finishing from inside its own notification handler).
    if (m_OwnedByEntry && !m_FreeScheduled)
    {
        m_FreeScheduled = true;
        HostPerformOnNextTurn(&FreePlayback, this);
    }
    // 3.
    RemoveViewControllerObservers(this);
    // 4. Only a paused engine is resumed: someone else may have resumed it.
    if (GetHostEngineEntries().isPaused())
        GetHostEngineEntries().setPaused(false);
}

// --- The start entry ---------------------------------------------------------------

bool TavixPlayFullScreenMovie(int32_t kind, const std::string& url, uint32_t bgColor, int64_t controls,
                              int64_t scaling, bool cancelOnTouch)
{
    // An unknown kind is turned away before anything is stopped, so a movie already playing goes
    // on.
    if (kind != kFullScreenMovieMediaPlayer && kind != kFullScreenMovieAVKit)
        return false;
    // When AVKit is not available the request falls through to the code below and plays with the
    // same arguments.
    if (kind == kFullScreenMovieAVKit && AVKitVideoPlayback::IsSupported())
    {
        StartAVKitFullScreenMovie(url, bgColor, controls, scaling, cancelOnTouch);
        return true;
    }
    // The old playback is finished first because that resumes the engine; the constructor below
    // pauses it again for the new movie.
    StopCurrentMPVideoPlayback();
    MPVideoPlayback* playback =
        TAVIX_NEW(MPVideoPlayback, kMemDefault)(url, bgColor, controls, scaling, cancelOnTouch);
    // Set from outside, so a playback constructed directly keeps false and is left for its maker
    // to delete.
    playback->m_OwnedByEntry = true;
    s_CurrentMPVideoPlayback = playback;
    return true;
}

void StopCurrentMPVideoPlayback()
{
    if (s_CurrentMPVideoPlayback != nullptr)
        s_CurrentMPVideoPlayback->finish();
}

// Null as soon as finish has run, even though the playback is freed only on a later turn.
MPVideoPlayback* GetCurrentMPVideoPlayback() { return s_CurrentMPVideoPlayback; }
