/*
 * Plays a movie in an AVKit player view controller while the engine is paused.
 * StartAVKitFullScreenMovie makes a playback and records it as current; the constructor only
 * schedules the start, the next turn builds the controller and its VideoPlayer, and onPlayerReady
 * joins and presents them. The movie's end, an error, a dismissal, a tap or a cancel touch lead to
 * finish, which does its work once. Objects that may still be running a callback at that point are
 * deleted on a later turn. The class lookup is kept at file scope and shared by the playbacks.
 */
#include "Classes/FullScreenMoviePlayback.h"

#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostMovieLayers.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/ObjCRuntime.h"
#include "Classes/TavixAppController.h"
#include "Classes/UI/PresentedViewController.h"
#include "Classes/UI/RotationHooks.h"
#include "Classes/UI/ViewControllers.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
const char kAVKitBundlePath[] = "/System/Library/Frameworks/AVKit.framework";

// Does not own the playback: the start entry sets it, finish clears it, and the playback is freed
// by FreeAVKitPlayback.
AVKitVideoPlayback* s_CurrentAVKitVideoPlayback = nullptr;
// Non-null only after a successful lookup, so it also serves as the answer of IsSupported.
ShellClass* s_PlayerViewControllerClass = nullptr;

// The movie turns like the game: the root view controller's answer.
int32_t AVKitPlayerSupportedOrientations(const void* self)
{
    const TavixAppController* app = GetAppController();
    const ViewControllerSwitch* controllers = app != nullptr ? app->viewControllers() : nullptr;
    const TavixViewControllerBase* root = controllers != nullptr ? controllers->GetRootController() : nullptr;
    // If the app, its controllers or the root is missing, the movie gets the stock view
    // controller's answer.
    return root != nullptr ? SupportedInterfaceOrientations(*root) : UIViewControllerSupportedOrientations(self);
}

ShellClass& AVKitPlayerViewControllerClassTable()
{
    // A function-local static keeps one address for the whole run, so a lookup after ResetClass
    // yields the same table.
    static ShellClass klass("AVPlayerViewController", &GetUIViewControllerClass());
    return klass;
}

// The player view controller's view as the present draws it: the gravity
// as a scaling.
void DescribePlayerViewControllerLayer(const void* owner, HostMovieLayerState& state)
{
    // The owner must have been registered as an AVKitVideoPlayback pointer. The class has two
    // bases, and a base pointer passed through void could carry a different address.
    AVPlayerViewController* controller = static_cast<const AVKitVideoPlayback*>(owner)->videoViewController();
    if (controller == nullptr)
        return;
    const MPViewFrame& view = controller->view();
    state.x = view.x;
    state.y = view.y;
    state.width = view.width;
    state.height = view.height;
    const std::string& gravity = controller->videoGravity();
    // Uses the numbers the start entry maps from: 2 fills, 3 stretches, and any other gravity
    // counts as 1, aspect fit.
    state.scaling = gravity == AVLayerVideoGravityResizeAspectFill ? 2 : gravity == AVLayerVideoGravityResize ? 3 : 1;
    state.backgroundColor = controller->backgroundColor();
    state.player = controller->player();
    state.shown = view.shown;
}

// The destructor calls finish again, which returns at once because only a finished playback is
// scheduled here.
void FreeAVKitPlayback(void* object)
{
    AVKitVideoPlayback* playback = static_cast<AVKitVideoPlayback*>(object);
    TAVIX_DELETE(playback, kMemDefault);
}

// The video player may be finishing from inside its own callback: it is
// unloaded and freed on the next turn.
void FreeAVKitVideoPlayer(void* object)
{
    VideoPlayer* player = static_cast<VideoPlayer*>(object);
    player->unloadPlayer();
    TAVIX_DELETE(player, kMemDefault);
}
}

// A failed lookup leaves the class null, so the next call tries again; only success is remembered.
// The framework stays loaded only when the class was found in it.
void AVKitVideoPlayback::InitClass()
{
    if (s_PlayerViewControllerClass != nullptr)
        return;
    if (!LoadFrameworkBundle(kAVKitBundlePath))
        return;
    if (FrameworkBundleHasClass(kAVKitBundlePath, "AVPlayerViewController"))
    {
        s_PlayerViewControllerClass = &AVKitPlayerViewControllerClassTable();
        ObjCSetKnownInstanceMethod(s_PlayerViewControllerClass, kSupportedOrientationsSelector,
                                   reinterpret_cast<ShellMethod>(&AVKitPlayerSupportedOrientations));
    }
    else
        UnloadFrameworkBundle(kAVKitBundlePath);
}

bool AVKitVideoPlayback::IsSupported()
{
    InitClass();
    return s_PlayerViewControllerClass != nullptr;
}

ShellClass* AVKitVideoPlayback::PlayerViewControllerClass() { return s_PlayerViewControllerClass; }

void AVKitVideoPlayback::ResetClass()
{
    s_PlayerViewControllerClass = nullptr;
    UnloadFrameworkBundle(kAVKitBundlePath);
}

AVKitVideoPlayback::AVKitVideoPlayback(const std::string& url, uint32_t bgColor, bool showControls,
                                       const std::string& videoGravity, bool cancelOnTouch)
    : m_BgColor(bgColor), m_VideoGravity(videoGravity), m_ShowControls(showControls), m_CancelOnTouch(cancelOnTouch)
{
    GetHostEngineEntries().setPaused(true);
    m_PendingURL = url;
    m_StartPending = true;
    // The start must not run inside the constructor. A URL that fails at once would call finish
    // before the entry had set m_OwnedByEntry, so the playback would not be scheduled for freeing
    // and would then be recorded as current although finished.
    HostPerformOnNextTurn(&AVKitVideoPlayback::StartOnNextTurn, this);
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finish();
    m_StartPending = false;
}

void AVKitVideoPlayback::StartOnNextTurn(void* object)
{
    AVKitVideoPlayback* playback = static_cast<AVKitVideoPlayback*>(object);
    // finish clears the flag, so a movie stopped before its first turn is not started.
    if (!playback->m_StartPending)
        return;
    playback->m_StartPending = false;
    playback->actuallyStartTheMovie(playback->m_PendingURL);
}

void AVKitVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    // Covers a playback constructed without asking IsSupported first.
    InitClass();
    m_VideoViewController = AVPlayerViewController::New();
    m_VideoViewController->setShowsPlaybackControls(m_ShowControls);
    m_VideoViewController->setBackgroundColor(m_BgColor);
    m_VideoViewController->setVideoGravity(m_VideoGravity);
    m_VideoViewController->setTransitioningDelegate(this);
    if (m_CancelOnTouch)
        m_CancelOnTouchView = TAVIX_NEW(CancelOnTouchView, kMemDefault)(&StopCurrentAVKitVideoPlayback);
    RegisterHostMovieLayer(this, &DescribePlayerViewControllerLayer);
    m_VideoPlayer = TAVIX_NEW(VideoPlayer, kMemDefault)();
    // Set before loadVideo, so that a report made while loading already has a receiver.
    m_VideoPlayer->setDelegate(this);
    // A URL the player cannot even open is an error like any other.
    if (!m_VideoPlayer->loadVideo(url))
        finish();
}

// Presentation waits until here, so the controller does not appear before the movie can play.
void AVKitVideoPlayback::onPlayerReady()
{
    if (m_VideoViewController == nullptr || m_VideoPlayer == nullptr)
        return;
    m_VideoViewController->setPlayer(m_VideoPlayer->player());
    const VideoSize screen{GetHostMainViewWidth(), GetHostMainViewHeight()};
    // Only aspect fit is raised to aspect fill; a gravity chosen as fill or stretch is kept.
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->videoSize(), screen) &&
        m_VideoViewController->videoGravity() == AVLayerVideoGravityResizeAspect)
        m_VideoViewController->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    m_VideoPlayer->playVideoPlayer();
    // Keeps a second ready report from presenting a controller that is already on top or on its
    // way there.
    if (!IsHostTopMostController(m_VideoViewController) && !m_VideoViewController->isBeingPresented())
        HostPresentViewController(m_VideoViewController, false);
}

void AVKitVideoPlayback::onPlayerDidFinishPlayingVideo() { finish(); }

void AVKitVideoPlayback::onPlayerError(const AVError*) { finish(); }

void AVKitVideoPlayback::handleTap(int32_t recognizerState)
{
    if (m_CancelOnTouch && recognizerState == 3)
        finish();
}

// Serves to notice a dismissal that finish did not begin. Null asks for no custom animation.
const void* AVKitVideoPlayback::animationControllerForDismissedController(AVPlayerViewController* dismissed)
{
    if (dismissed != nullptr && dismissed == m_VideoViewController)
        finish();
    return nullptr;
}

void AVKitVideoPlayback::finish()
{
    if (m_Finished)
        return;
    // Set before any teardown, because the dismissal below can come back through
    // animationControllerForDismissedController and call finish again.
    m_Finished = true;
    m_StartPending = false;
    // A dismissal already under way is left to complete and is not requested twice.
    if (m_VideoViewController != nullptr && IsHostTopMostController(m_VideoViewController) &&
        !m_VideoViewController->isBeingDismissed())
        HostDismissPresentedViewController(false);
    // Must precede the controller's release, since the layer's describe function reads the
    // controller through this playback.
    UnregisterHostMovieLayer(this);
    if (m_CancelOnTouchView != nullptr)
    {
        TAVIX_DELETE(m_CancelOnTouchView, kMemDefault);
        m_CancelOnTouchView = nullptr;
    }
    if (m_VideoPlayer != nullptr)
    {
        // Detached before the pause and the delayed delete, so that a late report cannot reach
        // this playback while the player waits to be freed.
        m_VideoPlayer->setDelegate(nullptr);
        m_VideoPlayer->pause();
        HostPerformOnNextTurn(&FreeAVKitVideoPlayer, m_VideoPlayer);
        m_VideoPlayer = nullptr;
    }
    if (m_VideoViewController != nullptr)
    {
        m_VideoViewController->setTransitioningDelegate(nullptr);
        m_VideoViewController->Release();
        m_VideoViewController = nullptr;
    }
    // A playback made outside the start entry is not the current one and must leave another's
    // record in place.
    if (s_CurrentAVKitVideoPlayback == this)
        s_CurrentAVKitVideoPlayback = nullptr;
    if (m_OwnedByEntry && !m_FreeScheduled)
    {
        m_FreeScheduled = true;
        HostPerformOnNextTurn(&FreeAVKitPlayback, this);
    }
    // Only a paused engine is resumed: someone else may have resumed it.
    if (GetHostEngineEntries().isPaused())
        GetHostEngineEntries().setPaused(false);
}

void StopCurrentAVKitVideoPlayback()
{
    if (s_CurrentAVKitVideoPlayback != nullptr)
        s_CurrentAVKitVideoPlayback->finish();
}

AVKitVideoPlayback* GetCurrentAVKitVideoPlayback() { return s_CurrentAVKitVideoPlayback; }

// The start entry's AVKit side (FullScreenMoviePlayback.cpp calls it).
void StartAVKitFullScreenMovie(const std::string& url, uint32_t bgColor, int64_t controls, int64_t scaling,
                               bool cancelOnTouch)
{
    // Must come before the new playback is made: finishing the old one resumes the engine, and the
    // constructor then pauses it again. In the other order the new movie would play over a running
    // engine.
    StopCurrentAVKitVideoPlayback();
    const char* gravity = scaling == 2   ? AVLayerVideoGravityResizeAspectFill
                          : scaling == 3 ? AVLayerVideoGravityResize
                                         : AVLayerVideoGravityResizeAspect;
    AVKitVideoPlayback* playback =
        TAVIX_NEW(AVKitVideoPlayback, kMemDefault)(url, bgColor, controls != 0, gravity, cancelOnTouch);
    playback->m_OwnedByEntry = true;
    s_CurrentAVKitVideoPlayback = playback;
}
