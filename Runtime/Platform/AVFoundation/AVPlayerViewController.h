#pragma once
// The player view controller stand-in of the full-screen AVKit playback: a
// player (retained), whether it shows playback controls, the video gravity
// (aspect fit, aspect fill or fill), its view (frame and background
// colour), a transitioning delegate, and the presentation state the host's
// top-most controller drives: being presented, presented, being dismissed.
// Dismissal asks the delegate for its animation controller with the
// controller that goes.
//
// Main thread only. An AVObject (reference counted).

#include <cstdint>
#include <string>

#include "Runtime/Platform/AVFoundation/AVFoundation.h"
#include "Runtime/Platform/AVFoundation/MPMoviePlayer.h"

extern const char* const AVLayerVideoGravityResizeAspect;
extern const char* const AVLayerVideoGravityResizeAspectFill;
extern const char* const AVLayerVideoGravityResize;

class AVPlayerViewController;

class AVPlayerViewControllerTransitioningDelegate
{
public:
    // Null: the standard animation.
    virtual const void* animationControllerForDismissedController(AVPlayerViewController* dismissed) = 0;

protected:
    ~AVPlayerViewControllerTransitioningDelegate() = default;
};

class AVPlayerViewController : public AVObject
{
public:
    static AVPlayerViewController* New();

    AVPlayer* player() const { return m_Player; }
    void setPlayer(AVPlayer* player);
    bool showsPlaybackControls() const { return m_ShowsPlaybackControls; }
    void setShowsPlaybackControls(bool shows) { m_ShowsPlaybackControls = shows; }
    const std::string& videoGravity() const { return m_VideoGravity; }
    void setVideoGravity(const std::string& gravity) { m_VideoGravity = gravity; }
    uint32_t backgroundColor() const { return m_BackgroundColor; }
    void setBackgroundColor(uint32_t rgba) { m_BackgroundColor = rgba; }
    MPViewFrame& view() { return m_View; }
    AVPlayerViewControllerTransitioningDelegate* transitioningDelegate() const { return m_TransitioningDelegate; }
    void setTransitioningDelegate(AVPlayerViewControllerTransitioningDelegate* delegate)
    {
        m_TransitioningDelegate = delegate;
    }

    // The presentation's steps, run by the presenting host.
    bool isBeingPresented() const { return m_BeingPresented; }
    bool isBeingDismissed() const { return m_BeingDismissed; }
    bool isPresented() const { return m_Presented; }
    void beginPresentation();
    void endPresentation() { m_BeingPresented = false; }
    // Being dismissed while the delegate is asked; then gone from the screen.
    void dismiss();

    static int32_t liveCount();

private:
    AVPlayerViewController();
    ~AVPlayerViewController() override;

    AVPlayer* m_Player = nullptr;
    AVPlayerViewControllerTransitioningDelegate* m_TransitioningDelegate = nullptr;
    std::string m_VideoGravity = "AVLayerVideoGravityResizeAspect";
    uint32_t m_BackgroundColor = 0x000000FFu;
    MPViewFrame m_View;
    bool m_ShowsPlaybackControls = true;
    bool m_BeingPresented = false;
    bool m_BeingDismissed = false;
    bool m_Presented = false;
};

// The framework bundle lookup ("bundleWithPath:", "classNamed:"): the
// player view controller's framework exists and holds its class unless a
// host setting says otherwise.
enum AVKitFrameworkSetting : int32_t
{
    kAVKitFrameworkPresent = 0,
    kAVKitFrameworkWithoutPlayerClass,
    kAVKitFrameworkMissing,
};
void SetAVKitFrameworkHostSetting(AVKitFrameworkSetting setting);
// True, and the bundle loaded, when the framework exists.
bool LoadFrameworkBundle(const char* path);
bool FrameworkBundleHasClass(const char* path, const char* className);
void UnloadFrameworkBundle(const char* path);
bool IsFrameworkBundleLoaded(const char* path);
