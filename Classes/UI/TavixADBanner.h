#pragma once
// The shell's wrappers of the advertisement framework (AdFramework.h) for
// the scripts' iOS.ADBannerView and iOS.ADInterstitialAd: a banner placed in
// a parent view by a layout code, and an interstitial loaded and presented
// from a view controller. Both pause the engine while the player interacts
// with an advertisement and report to the engine through its shell events
// (ShellEvents.h), which reach scripts in the next frame. The engine
// releases them through TavixReleaseADBanner / TavixReleaseADInterstitial
// (AdBannerSeams, filled by InstallAdWrapperReleases).
//
// Layout code: -1 manual (the centre from positionForUserLayout); otherwise
// bits 0-1 the vertical placement (0 top, 1 bottom, 2 centre, 3 manual) and
// bits 2-3 the horizontal one (0 left, 1 right, 2 centre, 3 manual). A
// standard banner uses bit 0 alone and is always centred across; only a
// medium rectangle (ad type 1) uses the other bits.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "Classes/Tavix/AdFramework.h"
#include "Classes/UI/ViewControllerNotifications.h"

class TavixADBanner : public ADBannerViewDelegate, public ViewControllerObserver
{
public:
    // initWithParent:layout:type: (initWithParent:layout: is type 0).
    TavixADBanner(AdParentView* parent, int32_t layout, int32_t type = ADBannerView::kAdTypeBanner);
    // dealloc: the observers go, the banner leaves its parent on the next
    // run-loop turn, then it is released.
    ~TavixADBanner() override;
    TavixADBanner(const TavixADBanner&) = delete;
    TavixADBanner& operator=(const TavixADBanner&) = delete;

    ADBannerView* view() const { return m_View; }
    void layoutBanner(int32_t layout);
    void positionForUserLayout(AdPoint center);
    void showBanner(bool show);
    bool adVisible() const { return m_ShowingBanner; }

    // The rotation hooks (view-controller notifications).
    uint32_t RespondsTo() const override { return kInterfaceWillChangeOrientation | kInterfaceDidChangeOrientation; }
    void interfaceWillChangeOrientation(const HostNotification&) override;
    void interfaceDidChangeOrientation(const HostNotification&) override;

    // ADBannerViewDelegate
    bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(ADBannerView* banner) override;
    void bannerViewDidLoadAd(ADBannerView* banner) override;
    void bannerViewDidFailToReceiveAd(ADBannerView* banner, const std::string& localizedDescription) override;

    // The placement, from the banner's size before the layout.
    void layoutBannerImpl();
    float layoutXImpl(const AdParentView& parent) const;
    float layoutYImpl(const AdParentView& parent) const;

private:
    void initImpl(AdParentView* parent, int32_t layout, int32_t type);

    ADBannerView* m_View = nullptr;
    AdPoint m_UserLayoutCenter;
    int32_t m_BannerLayout = 0;
    bool m_ShowingBanner = false;
};

class TavixInterstitialAd : public ADInterstitialAdDelegate, public ViewControllerObserver
{
public:
    // initWithController:autoReload:, which loads the first advertisement.
    TavixInterstitialAd(TavixViewControllerBase* controller, bool autoReload);
    ~TavixInterstitialAd() override;
    TavixInterstitialAd(const TavixInterstitialAd&) = delete;
    TavixInterstitialAd& operator=(const TavixInterstitialAd&) = delete;

    ADInterstitialAd* interstitial() const { return m_Interstitial; }
    void reloadAD();
    // The current advertisement goes; a new one comes when auto-reloading.
    void handleReloadAD();
    void show();

    // ADInterstitialAdDelegate
    bool interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) override;
    void interstitialAdDidFail(ADInterstitialAd* ad, const std::string& localizedDescription) override;
    void interstitialAdDidLoad(ADInterstitialAd* ad) override;
    void interstitialAdDidUnload(ADInterstitialAd* ad) override;
    void interstitialAdActionDidFinish(ADInterstitialAd* ad) override;

    // The view controller's notifications while an advertisement shows.
    uint32_t RespondsTo() const override { return kViewDidDisappear | kViewWillAppear; }
    void viewDidDisappear(const HostNotification&) override;
    void viewWillAppear(const HostNotification&) override;

private:
    void loadAD();
    void unloadAD();

    ADInterstitialAd* m_Interstitial = nullptr;
    TavixViewControllerBase* m_PresentController = nullptr;
    bool m_AutoReload = false;
    bool m_DidShowAd = false;
};

// The engine's shell events the wrappers raise (ShellEvents.h by default;
// the shell's tests record them). Pausing goes through the host's engine
// entries (EngineEntries.h).
struct AdWrapperEvents
{
    void (*bannerActionFinished)(void* wrapper, void* banner);
    void (*bannerLoaded)(void* wrapper, void* banner);
    void (*bannerFailedToLoad)(void* wrapper, void* banner);
    void (*interstitialLoaded)(void* wrapper, void* interstitial);
    void (*interstitialActionBegins)(void* wrapper, void* interstitial);
};
AdWrapperEvents& GetAdWrapperEvents();
void ResetAdWrapperEvents();

// The engine's release entries of the wrappers (the banner always; the
// interstitial when not null).
void ReleaseHostADBanner(void* banner);
void ReleaseHostADInterstitial(void* interstitial);
// Fills AdBannerSeams with them.
void InstallAdWrapperReleases();
