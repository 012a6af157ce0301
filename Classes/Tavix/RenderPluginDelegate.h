#pragma once
// Render plug-in delegates: native rendering plug-ins follow the main
// display's surface and the application's life cycle through the
// application controller's render delegate. A delegate declares the
// messages it answers (RespondsTo); the shell sends only those. The array
// delegate fans every message out, in order, to the delegates of its list
// that declare it (a delegate listed twice gets it twice).
//
// Delegates are owned by whoever made them; the array and the controller
// only point at them.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes/Tavix/NotificationCenter.h"

struct TavixDisplaySurfaceBase;
struct RenderingSurfaceParams;

// The life-cycle notifications the application controller posts.
extern const char* const kHostApplicationDidFinishLaunchingNotification;
extern const char* const kHostApplicationDidBecomeActiveNotification;
extern const char* const kHostApplicationWillResignActiveNotification;
extern const char* const kHostApplicationDidEnterBackgroundNotification;
extern const char* const kHostApplicationWillEnterForegroundNotification;
extern const char* const kHostApplicationWillTerminateNotification;

class LifeCycleListener
{
public:
    // The messages an object can declare.
    enum Message : uint32_t
    {
        kDidFinishLaunching = 1u << 0,
        kDidBecomeActive = 1u << 1,
        kWillResignActive = 1u << 2,
        kDidEnterBackground = 1u << 3,
        kWillEnterForeground = 1u << 4,
        kWillTerminate = 1u << 5,
        kMainDisplayInited = 1u << 6,
        kOnBeforeMainDisplaySurfaceRecreate = 1u << 7,
        kOnAfterMainDisplaySurfaceRecreate = 1u << 8,
        kOnFrameResolved = 1u << 9,
    };

    virtual ~LifeCycleListener();
    // The messages this object declares (it "responds to" them).
    virtual uint32_t RespondsTo() const { return 0; }
    bool Declares(Message message) const { return (RespondsTo() & message) != 0; }

    virtual void didFinishLaunching(const HostNotification&) {}
    virtual void didBecomeActive(const HostNotification&) {}
    virtual void willResignActive(const HostNotification&) {}
    virtual void didEnterBackground(const HostNotification&) {}
    virtual void willEnterForeground(const HostNotification&) {}
    virtual void willTerminate(const HostNotification&) {}
};

// Registers the listener with the default notification centre for each
// life-cycle notification whose handler it declares.
void TavixRegisterLifeCycleListener(LifeCycleListener* listener);
// Removes every registration of the listener (before it is destroyed).
void TavixUnregisterLifeCycleListener(LifeCycleListener* listener);

class RenderPluginDelegate : public LifeCycleListener
{
public:
    ~RenderPluginDelegate() override;
    uint32_t RespondsTo() const override { return kMainDisplayInited; }

    // Keeps the surface (not owned) and registers this delegate for the
    // life-cycle notifications it declares.
    virtual void mainDisplayInited(TavixDisplaySurfaceBase* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}

    TavixDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    typedef std::vector<RenderPluginDelegate*> DelegateArray;

    // Every message but didFinishLaunching.
    uint32_t RespondsTo() const override;

    // The list a fan-out in progress goes on with is the one it started
    // with; a change made meanwhile is logged and used from the next message.
    void setDelegateArray(const DelegateArray& delegates);
    const DelegateArray& delegateArray() const { return *m_Delegates; }

    void mainDisplayInited(TavixDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const HostNotification& notification) override;
    void willResignActive(const HostNotification& notification) override;
    void didEnterBackground(const HostNotification& notification) override;
    void willEnterForeground(const HostNotification& notification) override;
    void willTerminate(const HostNotification& notification) override;

private:
    template <typename Send>
    void FanOut(Message message, Send send);

    std::shared_ptr<const DelegateArray> m_Delegates = std::make_shared<const DelegateArray>();
    int32_t m_FanOutDepth = 0;
};

// The application controller's render delegate (null: none, and the shell
// sends nothing).
RenderPluginDelegate* TavixGetRenderDelegate();
void TavixSetRenderDelegate(RenderPluginDelegate* delegate);
// The shell's sends: each goes to the render delegate when it declares the
// message.
void TavixSendMainDisplayInited(TavixDisplaySurfaceBase* surface);
void TavixSendFrameResolved();
