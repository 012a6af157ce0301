/*
 * Keeps the state of a full-screen player controller and answers framework bundle lookups from
 * process-wide settings. Presenting raises the controller's flags; dismissing asks the delegate
 * first and then clears them. The bundle functions recognise a single path, and their answers
 * combine the host's setting with a loaded flag that loading sets and unloading clears.
 */
#include "Runtime/Platform/AVFoundation/AVPlayerViewController.h"

#include "Runtime/Allocator/MemoryMacros.h"

const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
const char* const AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

namespace
{
int32_t s_LivePlayerViewControllers = 0;
}

AVPlayerViewController* AVPlayerViewController::New() { return TAVIX_NEW(AVPlayerViewController, kMemDefault)(); }

AVPlayerViewController::AVPlayerViewController() { ++s_LivePlayerViewControllers; }

AVPlayerViewController::~AVPlayerViewController()
{
    // Going through the setter gives back the reference held on the player.
    setPlayer(nullptr);
    --s_LivePlayerViewControllers;
}

int32_t AVPlayerViewController::liveCount() { return s_LivePlayerViewControllers; }

void AVPlayerViewController::setPlayer(AVPlayer* player)
{
    if (player == m_Player)
        return;
    // Retained before the old player is released, so a release that tears down the old one cannot
    // take the new one with it.
    if (player != nullptr)
        player->Retain();
    if (m_Player != nullptr)
        m_Player->Release();
    m_Player = player;
}

void AVPlayerViewController::beginPresentation()
{
    m_Presented = true;
    m_BeingPresented = true;
    m_View.shown = true;
}

void AVPlayerViewController::dismiss()
{
    // A second call made from inside the delegate's callback stops here, so one dismissal asks the
    // delegate once.
    if (!m_Presented || m_BeingDismissed)
        return;
    m_BeingDismissed = true;
    // During this call isBeingDismissed and isPresented are both true; the flags fall only once it
    // returns.
    if (m_TransitioningDelegate != nullptr)
        m_TransitioningDelegate->animationControllerForDismissedController(this);
    m_BeingDismissed = false;
    m_BeingPresented = false;
    m_Presented = false;
    m_View.shown = false;
}

namespace
{
const char kAVKitFrameworkPath[] = "/System/Library/Frameworks/AVKit.framework";
AVKitFrameworkSetting s_AVKitFrameworkSetting = kAVKitFrameworkPresent;
bool s_AVKitBundleLoaded = false;

bool IsAVKitPath(const char* path) { return path != nullptr && std::string(path) == kAVKitFrameworkPath; }
}

void SetAVKitFrameworkHostSetting(AVKitFrameworkSetting setting)
{
    s_AVKitFrameworkSetting = setting;
    // Any change of setting forgets an earlier load, so class lookups fail until
    // LoadFrameworkBundle succeeds again.
    s_AVKitBundleLoaded = false;
}

bool LoadFrameworkBundle(const char* path)
{
    // With kAVKitFrameworkWithoutPlayerClass loading still succeeds; only the class lookup then
    // fails.
    if (!IsAVKitPath(path) || s_AVKitFrameworkSetting == kAVKitFrameworkMissing)
        return false;
    s_AVKitBundleLoaded = true;
    return true;
}

bool FrameworkBundleHasClass(const char* path, const char* className)
{
    return IsAVKitPath(path) && s_AVKitBundleLoaded && s_AVKitFrameworkSetting == kAVKitFrameworkPresent &&
           className != nullptr && std::string(className) == "AVPlayerViewController";
}

void UnloadFrameworkBundle(const char* path)
{
    // The flag is not a count: one unload undoes any number of loads.
    if (IsAVKitPath(path))
        s_AVKitBundleLoaded = false;
}

bool IsFrameworkBundleLoaded(const char* path) { return IsAVKitPath(path) && s_AVKitBundleLoaded; }
