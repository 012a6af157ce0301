/*
 * Connects the advertisement framework's banner and interstitial to the engine, each through a
 * wrapper that owns the framework's object and is its delegate. Callbacks arrive in the delegate
 * methods, which pause or resume the engine where needed and report through the s_AdWrapperEvents
 * table. The banner is placed by layoutBannerImpl() after a change of layout, visibility or
 * interface orientation. The interstitial's wrapper observes view controllers only between show()
 * and the next viewWillAppear(). Deleting the banner's view and reloading a finished interstitial
 * wait for the next run-loop turn.
 */
#include "Classes/UI/TavixADBanner.h"

#include <set>

#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/DeviceServices/AdBanners.h"
#include "Runtime/Player/ShellEvents.h"

namespace
{
const AdWrapperEvents kEngineAdWrapperEvents = {
    &TavixADBannerActionFinished, &TavixADBannerLoaded,           &TavixADBannerFailedToLoad,
    &TavixADInterstitialLoaded,   &TavixADInterstitialActionBegins,
};
// A working copy that GetAdWrapperEvents() lets callers change. The delegate methods test an entry
// before calling it, so a null entry just drops that event.
AdWrapperEvents s_AdWrapperEvents = kEngineAdWrapperEvents;

// Interstitial wrappers alive: a reload queued for the next turn finds
// whether its wrapper is still there.
std::set<TavixInterstitialAd*> s_LiveInterstitialWrappers;

void SetEnginePaused(bool paused)
{
    if (GetHostEngineEntries().setPaused != nullptr)
        GetHostEngineEntries().setPaused(paused);
}

float MainScreenScale()
{
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main != nullptr ? ScreenScaleFactor(*main->screen()) : 1.0f;
}

// The banner leaves its parent on the next run-loop turn, then goes.
void RemoveAndReleaseBannerView(void* view)
{
    ADBannerView* banner = static_cast<ADBannerView*>(view);
    banner->removeFromSuperview();
    TAVIX_DELETE(banner, kMemDefault);
}

// The wrapper may have been deleted since this was queued, so the pointer is looked up among the
// live ones before anything is called through it.
void HandleReloadOnNextTurn(void* wrapper)
{
    TavixInterstitialAd* interstitial = static_cast<TavixInterstitialAd*>(wrapper);
    if (s_LiveInterstitialWrappers.count(interstitial) != 0)
        interstitial->handleReloadAD();
}
}

AdWrapperEvents& GetAdWrapperEvents()
{
    return s_AdWrapperEvents;
}

void ResetAdWrapperEvents()
{
    s_AdWrapperEvents = kEngineAdWrapperEvents;
}

// ---- TavixADBanner ----

TavixADBanner::TavixADBanner(AdParentView* parent, int32_t layout, int32_t type)
{
    initImpl(parent, layout, type);
}

void TavixADBanner::initImpl(AdParentView* parent, int32_t layout, int32_t type)
{
    AddViewControllerObservers(this);
    m_View = TAVIX_NEW(ADBannerView, kMemDefault)(type);
    m_View->setContentScaleFactor(MainScreenScale());
    if (parent != nullptr)
        m_View->setBoundsSize(parent->bounds());
    // Flexible width and height.
    m_View->setAutoresizingMask(18);
    m_View->setDelegate(this);
    m_BannerLayout = layout;
    m_ShowingBanner = false;
    if (parent != nullptr)
        parent->addSubview(m_View);
    // m_ShowingBanner is still false here, so this first layout puts the banner below its parent
    // until showBanner(true).
    layoutBannerImpl();
    RegisterHostOverlayView(&m_View->overlay());
    TavixRegisterOverlayView(&m_View->overlay(), 1);
}

// The view outlives the wrapper by one run-loop turn, and the queued function then owns and
// deletes it. Its delegate is cleared first, so nothing it reports in between reaches the deleted
// wrapper. The overlay registrations are undone in the reverse order of initImpl().
TavixADBanner::~TavixADBanner()
{
    RemoveViewControllerObservers(this);
    TavixUnregisterOverlayView(&m_View->overlay());
    UnregisterHostOverlayView(&m_View->overlay());
    m_View->setDelegate(nullptr);
    HostPerformOnNextTurn(&RemoveAndReleaseBannerView, m_View);
    m_View = nullptr;
}

void TavixADBanner::layoutBanner(int32_t layout)
{
    m_BannerLayout = layout;
    layoutBannerImpl();
}

void TavixADBanner::positionForUserLayout(AdPoint center)
{
    m_UserLayoutCenter = center;
    layoutBannerImpl();
}

// Hiding works by position: the view is unhidden even for show == false, and layoutYImpl() then
// moves it out of the parent. The hidden flag is left to the rotation methods.
void TavixADBanner::showBanner(bool show)
{
    m_View->setHidden(false);
    m_ShowingBanner = show;
    layoutBannerImpl();
}

void TavixADBanner::interfaceWillChangeOrientation(const HostNotification&)
{
    m_View->setHidden(true);
}

void TavixADBanner::interfaceDidChangeOrientation(const HostNotification&)
{
    if (m_ShowingBanner)
        m_View->setHidden(false);
    layoutBannerImpl();
}

// The engine is paused only for an action that stays inside the application;
// bannerViewActionDidFinish() resumes it in either case.
bool TavixADBanner::bannerViewActionShouldBegin(ADBannerView*, bool willLeaveApplication)
{
    if (!willLeaveApplication)
        SetEnginePaused(true);
    return true;
}

void TavixADBanner::bannerViewActionDidFinish(ADBannerView* banner)
{
    SetEnginePaused(false);
    if (s_AdWrapperEvents.bannerActionFinished != nullptr)
        s_AdWrapperEvents.bannerActionFinished(this, banner);
}

void TavixADBanner::bannerViewDidLoadAd(ADBannerView* banner)
{
    if (s_AdWrapperEvents.bannerLoaded != nullptr)
        s_AdWrapperEvents.bannerLoaded(this, banner);
}

void TavixADBanner::bannerViewDidFailToReceiveAd(ADBannerView* banner, const std::string& localizedDescription)
{
    PrintConsoleMessage("ADBannerView error: %s\n", localizedDescription.c_str());
    // Cleared before the event, so a handler that asks adVisible() gets false; the layout at the
    // end moves the banner out.
    m_ShowingBanner = false;
    if (s_AdWrapperEvents.bannerFailedToLoad != nullptr)
        s_AdWrapperEvents.bannerFailedToLoad(this, banner);
    layoutBannerImpl();
}

void TavixADBanner::layoutBannerImpl()
{
    AdParentView* parent = m_View->superview();
    if (parent == nullptr)
        return;
    // Both from the banner's size before this layout.
    const float x = layoutXImpl(*parent);
    const float y = layoutYImpl(*parent);
    m_View->setCenter(AdPoint{x, y});
    m_View->setBoundsSize(m_View->sizeThatFits(parent->bounds()));
    parent->layoutSubviews();
}

float TavixADBanner::layoutXImpl(const AdParentView& parent) const
{
    const float W = parent.bounds().width;
    const float w = m_View->boundsSize().width;
    const bool mediumRectangle = m_View->adType() == ADBannerView::kAdTypeMediumRectangle;
    if (m_BannerLayout == -1)
        return mediumRectangle ? m_UserLayoutCenter.x : W / 2.0f;
    if (!mediumRectangle)
        return W / 2.0f;
    // For a medium rectangle with layout 6 (binary 0110), bits 2-3 give 1, the right edge: in a
    // parent 768 wide, a banner 300 wide is centred at 618.
    switch ((m_BannerLayout >> 2) & 3)
    {
        case 0: return w / 2.0f;
        case 1: return W - w / 2.0f;
        case 2: return W / 2.0f;
        default: return m_UserLayoutCenter.x;
    }
}

float TavixADBanner::layoutYImpl(const AdParentView& parent) const
{
    const float H = parent.bounds().height;
    const float h = m_View->boundsSize().height;
    // Comes before the layout code, so it also overrides a manual centre. With H = 480 and h = 50
    // the centre is 530 and the top edge 505, below the parent.
    if (!m_ShowingBanner)
        return H + h;
    // Has to be tested before the bits are taken: for a standard banner -1 & 1 is 1, which would
    // put it at the bottom instead of at the user's centre.
    if (m_BannerLayout == -1)
        return m_UserLayoutCenter.y;
    const int32_t vertical =
        m_View->adType() == ADBannerView::kAdTypeMediumRectangle ? (m_BannerLayout & 3) : (m_BannerLayout & 1);
    switch (vertical)
    {
        case 0: return h / 2.0f;
        case 1: return H - h / 2.0f;
        case 2: return H / 2.0f;
        default: return m_UserLayoutCenter.y;
    }
}

// ---- TavixInterstitialAd ----

TavixInterstitialAd::TavixInterstitialAd(TavixViewControllerBase* controller, bool autoReload)
    : m_PresentController(controller), m_AutoReload(autoReload)
{
    s_LiveInterstitialWrappers.insert(this);
    loadAD();
}

TavixInterstitialAd::~TavixInterstitialAd()
{
    s_LiveInterstitialWrappers.erase(this);
    RemoveViewControllerObservers(this);
    unloadAD();
}

// The member is assigned last because unloadAD() deletes whatever it points to; assigned earlier,
// the new advertisement would be deleted at once.
void TavixInterstitialAd::loadAD()
{
    ADInterstitialAd* fresh = TAVIX_NEW(ADInterstitialAd, kMemDefault)();
    fresh->setDelegate(this);
    unloadAD();
    m_Interstitial = fresh;
}

void TavixInterstitialAd::unloadAD()
{
    if (m_Interstitial == nullptr)
        return;
    m_Interstitial->setDelegate(nullptr);
    TAVIX_DELETE(m_Interstitial, kMemDefault);
    m_Interstitial = nullptr;
}

// Without auto-reload m_Interstitial stays null afterwards, and show() has nothing to present
// until reloadAD(), which ignores that setting.
void TavixInterstitialAd::handleReloadAD()
{
    unloadAD();
    if (m_AutoReload)
        loadAD();
}

void TavixInterstitialAd::reloadAD()
{
    unloadAD();
    loadAD();
}

void TavixInterstitialAd::show()
{
    // Observing starts before the presentation, so a viewDidDisappear sent while it is being set
    // up still pauses the engine.
    AddViewControllerObservers(this);
    m_DidShowAd = true;
    if (m_Interstitial != nullptr)
        m_Interstitial->presentFromViewController(m_PresentController);
}

bool TavixInterstitialAd::interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool)
{
    if (s_AdWrapperEvents.interstitialActionBegins != nullptr)
        s_AdWrapperEvents.interstitialActionBegins(this, ad);
    return true;
}

void TavixInterstitialAd::interstitialAdDidFail(ADInterstitialAd*, const std::string& localizedDescription)
{
    PrintConsoleMessage("ADInterstitialAd error: %s\n", localizedDescription.c_str());
    reloadAD();
}

void TavixInterstitialAd::interstitialAdDidLoad(ADInterstitialAd* ad)
{
    if (s_AdWrapperEvents.interstitialLoaded != nullptr)
        s_AdWrapperEvents.interstitialLoaded(this, ad);
}

void TavixInterstitialAd::interstitialAdDidUnload(ADInterstitialAd*)
{
    handleReloadAD();
}

// Reloads at most once for each show(), as the flag is cleared here. The reload deletes the
// advertisement that is making this call, so it waits for the next turn.
void TavixInterstitialAd::interstitialAdActionDidFinish(ADInterstitialAd*)
{
    if (!m_DidShowAd)
        return;
    m_DidShowAd = false;
    HostPerformOnNextTurn(&HandleReloadOnNextTurn, this);
}

void TavixInterstitialAd::viewDidDisappear(const HostNotification&)
{
    SetEnginePaused(true);
}

// The game's view is coming back: the engine resumes, and observing ends until the next show().
void TavixInterstitialAd::viewWillAppear(const HostNotification&)
{
    SetEnginePaused(false);
    RemoveViewControllerObservers(this);
}

// ---- Releases ----

void ReleaseHostADBanner(void* banner)
{
    // The pointer must have been a TavixADBanner* when it became void*: the class has two bases,
    // and this cast adjusts nothing. Plain delete also requires a wrapper made with plain new.
    delete static_cast<TavixADBanner*>(banner);
}

void ReleaseHostADInterstitial(void* interstitial)
{
    if (interstitial != nullptr)
        delete static_cast<TavixInterstitialAd*>(interstitial);
}

// Fills only empty entries, so a release function set earlier stays and a second call changes
// nothing.
void InstallAdWrapperReleases()
{
    AdBannerSeams& releases = Seam<AdBannerSeams>();
    if (releases.releaseBanner == nullptr)
        releases.releaseBanner = &ReleaseHostADBanner;
    if (releases.releaseInterstitial == nullptr)
        releases.releaseInterstitial = &ReleaseHostADInterstitial;
}
