/*
 * Links banner views to the parent that holds them and passes reported events on to delegates. A
 * parent and its banner point at each other through raw pointers that own nothing, and addSubview
 * and removeSubview change both ends together. A banner's centre and bounds feed one overlay
 * rectangle, worked out again at each change. Reports run synchronously in the caller; without a
 * delegate they are dropped, while the question whether an action may begin is answered yes.
 */
#include "Classes/Tavix/AdFramework.h"

#include <algorithm>

namespace
{
int32_t s_LiveInterstitials = 0;
}

// ---- AdParentView ----

void AdParentView::addSubview(ADBannerView* view)
{
    if (view == nullptr || view->m_Superview == this)
        return;
    // A banner has one parent at most, so it leaves the former one before joining this one;
    // otherwise the old list would still hold it.
    view->removeFromSuperview();
    m_Subviews.push_back(view);
    view->m_Superview = this;
}

void AdParentView::removeSubview(ADBannerView* view)
{
    m_Subviews.erase(std::remove(m_Subviews.begin(), m_Subviews.end(), view), m_Subviews.end());
    // The back pointer is cleared only if it names this parent, so removing a banner that sits
    // elsewhere leaves its link intact.
    if (view != nullptr && view->m_Superview == this)
        view->m_Superview = nullptr;
}

// ---- ADBannerView ----

ADBannerView::ADBannerView(int32_t adType) : m_AdType(adType == kAdTypeMediumRectangle ? adType : kAdTypeBanner)
{
    m_Overlay.hidden = false;
}

ADBannerView::~ADBannerView()
{
    // Takes the banner out of its parent's list, which would otherwise keep a pointer to a
    // destroyed view.
    removeFromSuperview();
}

AdSize ADBannerView::sizeThatFits(AdSize size) const
{
    if (m_AdType == kAdTypeMediumRectangle)
        return AdSize{300.0f, 250.0f};
    return AdSize{size.width, float(kStandardBannerHeight)};
}

void ADBannerView::setCenter(AdPoint center)
{
    m_Center = center;
    updateOverlay();
}

void ADBannerView::setBoundsSize(AdSize size)
{
    m_BoundsSize = size;
    updateOverlay();
}

void ADBannerView::updateOverlay()
{
    // The overlay wants a top-left corner: centre (160, 25) with bounds 320 x 50 gives x = 0 and y
    // = 0.
    m_Overlay.x = m_Center.x - m_BoundsSize.width * 0.5f;
    m_Overlay.y = m_Center.y - m_BoundsSize.height * 0.5f;
    m_Overlay.width = m_BoundsSize.width;
    m_Overlay.height = m_BoundsSize.height;
}

void ADBannerView::removeFromSuperview()
{
    if (m_Superview != nullptr)
        m_Superview->removeSubview(this);
}

void ADBannerView::reportLoaded()
{
    if (m_Delegate != nullptr)
        m_Delegate->bannerViewDidLoadAd(this);
}

void ADBannerView::reportFailed(const std::string& localizedDescription)
{
    if (m_Delegate != nullptr)
        m_Delegate->bannerViewDidFailToReceiveAd(this, localizedDescription);
}

bool ADBannerView::reportActionBegins(bool willLeaveApplication)
{
    return m_Delegate == nullptr || m_Delegate->bannerViewActionShouldBegin(this, willLeaveApplication);
}

void ADBannerView::reportActionFinished()
{
    if (m_Delegate != nullptr)
        m_Delegate->bannerViewActionDidFinish(this);
}

// ---- ADInterstitialAd ----

ADInterstitialAd::ADInterstitialAd()
{
    ++s_LiveInterstitials;
}

ADInterstitialAd::~ADInterstitialAd()
{
    --s_LiveInterstitials;
}

int32_t ADInterstitialAd::liveCount()
{
    return s_LiveInterstitials;
}

void ADInterstitialAd::presentFromViewController(TavixViewControllerBase* controller)
{
    m_PresentedFrom = controller;
}

void ADInterstitialAd::reportLoaded()
{
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdDidLoad(this);
}

void ADInterstitialAd::reportFailed(const std::string& localizedDescription)
{
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdDidFail(this, localizedDescription);
}

bool ADInterstitialAd::reportActionBegins(bool willLeaveApplication)
{
    return m_Delegate == nullptr || m_Delegate->interstitialAdActionShouldBegin(this, willLeaveApplication);
}

void ADInterstitialAd::reportActionFinished()
{
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdActionDidFinish(this);
}

void ADInterstitialAd::reportUnloaded()
{
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdDidUnload(this);
}
