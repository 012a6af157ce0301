#pragma once
// The advertisement framework, standing in for the platform's banner and
// interstitial kit: a banner view (standard or medium rectangle) inside a
// parent view, and an interstitial presented from a view controller, each
// reporting to its delegate. What they report (loaded, failed with an
// error text, an action beginning, with or without leaving the
// application, the action finished, unloaded) is raised by tests or by the
// host; the framework itself fetches nothing.
//
// The banner view takes touches as a host overlay rectangle over the game.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/Tavix/HostTouches.h"

class ADBannerView;
class ADInterstitialAd;
struct TavixViewControllerBase;

struct AdPoint
{
    float x = 0.0f, y = 0.0f;
};

struct AdSize
{
    float width = 0.0f, height = 0.0f;
};

// A view that holds banners: its bounds in points and its subviews.
class AdParentView
{
public:
    AdParentView(float width, float height) : m_Bounds{width, height} {}
    virtual ~AdParentView() = default;

    AdSize bounds() const { return m_Bounds; }
    void setBounds(float width, float height) { m_Bounds = AdSize{width, height}; }
    void addSubview(ADBannerView* view);
    void removeSubview(ADBannerView* view);
    const std::vector<ADBannerView*>& subviews() const { return m_Subviews; }
    // The parent lays out its subviews (counted).
    virtual void layoutSubviews() { ++m_LayoutCount; }
    int32_t layoutCount() const { return m_LayoutCount; }

private:
    AdSize m_Bounds;
    std::vector<ADBannerView*> m_Subviews;
    int32_t m_LayoutCount = 0;
};

class ADBannerViewDelegate
{
public:
    virtual ~ADBannerViewDelegate() = default;
    // Whether the action may begin.
    virtual bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) = 0;
    virtual void bannerViewActionDidFinish(ADBannerView* banner) = 0;
    virtual void bannerViewDidLoadAd(ADBannerView* banner) = 0;
    virtual void bannerViewDidFailToReceiveAd(ADBannerView* banner, const std::string& localizedDescription) = 0;
};

class ADBannerView
{
public:
    enum AdType : int32_t
    {
        kAdTypeBanner = 0,
        kAdTypeMediumRectangle = 1,
    };
    enum : int32_t { kStandardBannerHeight = 50 };

    // initWithAdType:
    explicit ADBannerView(int32_t adType);
    ~ADBannerView();
    ADBannerView(const ADBannerView&) = delete;
    ADBannerView& operator=(const ADBannerView&) = delete;

    int32_t adType() const { return m_AdType; }
    // (parent width, 50) for a standard banner, (300, 250) for a medium rectangle.
    AdSize sizeThatFits(AdSize size) const;

    bool hidden() const { return m_Overlay.hidden; }
    void setHidden(bool hidden) { m_Overlay.hidden = hidden; }
    AdPoint center() const { return m_Center; }
    void setCenter(AdPoint center);
    AdSize boundsSize() const { return m_BoundsSize; }
    void setBoundsSize(AdSize size);
    float contentScaleFactor() const { return m_ContentScale; }
    void setContentScaleFactor(float scale) { m_ContentScale = scale; }
    int32_t autoresizingMask() const { return m_AutoresizingMask; }
    void setAutoresizingMask(int32_t mask) { m_AutoresizingMask = mask; }
    ADBannerViewDelegate* delegate() const { return m_Delegate; }
    void setDelegate(ADBannerViewDelegate* delegate) { m_Delegate = delegate; }

    AdParentView* superview() const { return m_Superview; }
    void removeFromSuperview();
    // The rectangle touches meet (main-view points).
    const HostOverlayView& overlay() const { return m_Overlay; }

    // What the framework reports (tests, the host).
    void reportLoaded();
    void reportFailed(const std::string& localizedDescription);
    // The delegate's answer: whether the action began.
    bool reportActionBegins(bool willLeaveApplication);
    void reportActionFinished();

private:
    friend class AdParentView;
    void updateOverlay();

    int32_t m_AdType;
    AdPoint m_Center;
    AdSize m_BoundsSize;
    float m_ContentScale = 1.0f;
    int32_t m_AutoresizingMask = 0;
    ADBannerViewDelegate* m_Delegate = nullptr;
    AdParentView* m_Superview = nullptr;
    HostOverlayView m_Overlay;
};

class ADInterstitialAdDelegate
{
public:
    virtual ~ADInterstitialAdDelegate() = default;
    virtual bool interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void interstitialAdDidFail(ADInterstitialAd* ad, const std::string& localizedDescription) = 0;
    virtual void interstitialAdDidLoad(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdDidUnload(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdActionDidFinish(ADInterstitialAd* ad) = 0;
};

class ADInterstitialAd
{
public:
    ADInterstitialAd();
    ~ADInterstitialAd();
    ADInterstitialAd(const ADInterstitialAd&) = delete;
    ADInterstitialAd& operator=(const ADInterstitialAd&) = delete;

    ADInterstitialAdDelegate* delegate() const { return m_Delegate; }
    void setDelegate(ADInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    // Shows the advertisement over the controller's view.
    void presentFromViewController(TavixViewControllerBase* controller);
    TavixViewControllerBase* presentingController() const { return m_PresentedFrom; }

    void reportLoaded();
    void reportFailed(const std::string& localizedDescription);
    bool reportActionBegins(bool willLeaveApplication);
    void reportActionFinished();
    void reportUnloaded();

    // Interstitials alive, for tests (each counted from creation to destruction).
    static int32_t liveCount();

private:
    ADInterstitialAdDelegate* m_Delegate = nullptr;
    TavixViewControllerBase* m_PresentedFrom = nullptr;
};
