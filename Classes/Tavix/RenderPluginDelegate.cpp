/*
 * Carries two kinds of message to render plug-ins: life-cycle notifications, which reach a
 * listener through the notification centre by way of one route table, and surface and frame
 * messages, which the shell sends straight to the one current delegate. A delegate's
 * mainDisplayInited registers it for the notifications, and its destructor takes the registrations
 * back. The array delegate registers itself like any other and passes what it receives to its list
 * through FanOut.
 */
#include "Classes/Tavix/RenderPluginDelegate.h"

#include "Runtime/Logging/LogAssert.h"

const char* const kHostApplicationDidFinishLaunchingNotification = "HostApplicationDidFinishLaunchingNotification";
const char* const kHostApplicationDidBecomeActiveNotification = "HostApplicationDidBecomeActiveNotification";
const char* const kHostApplicationWillResignActiveNotification = "HostApplicationWillResignActiveNotification";
const char* const kHostApplicationDidEnterBackgroundNotification = "HostApplicationDidEnterBackgroundNotification";
const char* const kHostApplicationWillEnterForegroundNotification = "HostApplicationWillEnterForegroundNotification";
const char* const kHostApplicationWillTerminateNotification = "HostApplicationWillTerminateNotification";

namespace
{
RenderPluginDelegate* s_RenderDelegate = nullptr;

struct LifeCycleRoute
{
    LifeCycleListener::Message message;
    // Address of the name constant; registration dereferences it to get the name.
    const char* const* name;
    void (LifeCycleListener::*handler)(const HostNotification&);
};
// A row's position ties it to its observer: row 1, kDidBecomeActive, is served by Deliver<1>. A
// row added here needs an entry at the same position in kObservers.
const LifeCycleRoute kRoutes[] = {
    {LifeCycleListener::kDidFinishLaunching, &kHostApplicationDidFinishLaunchingNotification,
     &LifeCycleListener::didFinishLaunching},
    {LifeCycleListener::kDidBecomeActive, &kHostApplicationDidBecomeActiveNotification,
     &LifeCycleListener::didBecomeActive},
    {LifeCycleListener::kWillResignActive, &kHostApplicationWillResignActiveNotification,
     &LifeCycleListener::willResignActive},
    {LifeCycleListener::kDidEnterBackground, &kHostApplicationDidEnterBackgroundNotification,
     &LifeCycleListener::didEnterBackground},
    {LifeCycleListener::kWillEnterForeground, &kHostApplicationWillEnterForegroundNotification,
     &LifeCycleListener::willEnterForeground},
    {LifeCycleListener::kWillTerminate, &kHostApplicationWillTerminateNotification,
     &LifeCycleListener::willTerminate},
};

// One observer per route; the listener is the user data.
template <size_t Index>
void Deliver(const HostNotification& notification, void* listener)
{
    (static_cast<LifeCycleListener*>(listener)->*kRoutes[Index].handler)(notification);
}
// The index built into each instantiation picks the handler, so plain functions of one signature
// serve all the routes.
const HostNotificationObserver kObservers[] = {&Deliver<0>, &Deliver<1>, &Deliver<2>,
                                               &Deliver<3>, &Deliver<4>, &Deliver<5>};
// Stops the build when a route lacks an observer or the reverse; it compares the counts, not the
// order.
static_assert(sizeof(kObservers) / sizeof(kObservers[0]) == sizeof(kRoutes) / sizeof(kRoutes[0]));
}

LifeCycleListener::~LifeCycleListener() = default;

void TavixRegisterLifeCycleListener(LifeCycleListener* listener)
{
    if (listener == nullptr)
        return;
    // The declared messages are read here, so a listener that declares more later is not added for
    // them until it is registered again. Declaring kDidBecomeActive | kWillTerminate (2 | 32 = 34)
    // matches rows 1 and 5 and makes two registrations.
    for (size_t i = 0; i < sizeof(kRoutes) / sizeof(kRoutes[0]); ++i)
        if (listener->Declares(kRoutes[i].message))
            GetDefaultNotificationCenter().AddObserver(*kRoutes[i].name, kObservers[i], listener);
}

void TavixUnregisterLifeCycleListener(LifeCycleListener* listener)
{
    // Declares is not asked here: when the base destructor calls this, the virtual RespondsTo no
    // longer reaches a derived class's answer and would match no route, leaving registrations that
    // point at a destroyed listener.
    for (HostNotificationObserver observer : kObservers)
        GetDefaultNotificationCenter().RemoveObserver(observer, listener);
}

RenderPluginDelegate::~RenderPluginDelegate()
{
    TavixUnregisterLifeCycleListener(this);
    // The current delegate clears the pointer as it dies, so later sends find null; the
    // destruction of another delegate leaves it alone.
    if (s_RenderDelegate == this)
        s_RenderDelegate = nullptr;
}

void RenderPluginDelegate::mainDisplayInited(TavixDisplaySurfaceBase* surface)
{
    // An override that does not call this version gets neither the stored surface nor the
    // registrations.
    mainDisplaySurface = surface;
    TavixRegisterLifeCycleListener(this);
}

uint32_t RenderPluginArrayDelegate::RespondsTo() const
{
    // kDidFinishLaunching is left out because the class has no override to forward it. A bit added
    // here needs a forwarding override too, or the message ends in the empty base handler.
    return kDidBecomeActive | kWillResignActive | kDidEnterBackground | kWillEnterForeground | kWillTerminate |
           kMainDisplayInited | kOnBeforeMainDisplaySurfaceRecreate | kOnAfterMainDisplaySurfaceRecreate |
           kOnFrameResolved;
}

void RenderPluginArrayDelegate::setDelegateArray(const DelegateArray& delegates)
{
    // A fan-out in progress keeps its own reference to the old list.
    if (m_FanOutDepth > 0)
        WarningString("RenderPluginArrayDelegate: the delegate array was changed while a message was being sent; "
                      "the message goes on to the array as it was");
    // A new list replaces the old one, which is not edited, so a running loop's iterators stay
    // valid. The pointers are copied, the delegates are not.
    m_Delegates = std::make_shared<const DelegateArray>(delegates);
}

// Each delegate is asked what it declares when its turn comes, and null entries are skipped. The
// depth is a count and not a flag because a handler may cause another message: when the inner one
// ends it drops from 2 to 1, and the outer one still counts as in progress.
template <typename Send>
void RenderPluginArrayDelegate::FanOut(Message message, Send send)
{
    const std::shared_ptr<const DelegateArray> delegates = m_Delegates;
    ++m_FanOutDepth;
    for (RenderPluginDelegate* delegate : *delegates)
        if (delegate != nullptr && delegate->Declares(message))
            send(*delegate);
    --m_FanOutDepth;
}

void RenderPluginArrayDelegate::mainDisplayInited(TavixDisplaySurfaceBase* surface)
{
    // The base version runs first, so the array has its surface and registrations before its list
    // hears of the display. Without it, the array would not be registered and would have no
    // notifications to pass on.
    RenderPluginDelegate::mainDisplayInited(surface);
    FanOut(kMainDisplayInited, [surface](RenderPluginDelegate& d) { d.mainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    FanOut(kOnBeforeMainDisplaySurfaceRecreate,
           [params](RenderPluginDelegate& d) { d.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    FanOut(kOnAfterMainDisplaySurfaceRecreate, [](RenderPluginDelegate& d) { d.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    FanOut(kOnFrameResolved, [](RenderPluginDelegate& d) { d.onFrameResolved(); });
}

void RenderPluginArrayDelegate::didBecomeActive(const HostNotification& n)
{
    FanOut(kDidBecomeActive, [&n](RenderPluginDelegate& d) { d.didBecomeActive(n); });
}

void RenderPluginArrayDelegate::willResignActive(const HostNotification& n)
{
    FanOut(kWillResignActive, [&n](RenderPluginDelegate& d) { d.willResignActive(n); });
}

void RenderPluginArrayDelegate::didEnterBackground(const HostNotification& n)
{
    FanOut(kDidEnterBackground, [&n](RenderPluginDelegate& d) { d.didEnterBackground(n); });
}

void RenderPluginArrayDelegate::willEnterForeground(const HostNotification& n)
{
    FanOut(kWillEnterForeground, [&n](RenderPluginDelegate& d) { d.willEnterForeground(n); });
}

void RenderPluginArrayDelegate::willTerminate(const HostNotification& n)
{
    FanOut(kWillTerminate, [&n](RenderPluginDelegate& d) { d.willTerminate(n); });
}

RenderPluginDelegate* TavixGetRenderDelegate() { return s_RenderDelegate; }
void TavixSetRenderDelegate(RenderPluginDelegate* delegate) { s_RenderDelegate = delegate; }

void TavixSendMainDisplayInited(TavixDisplaySurfaceBase* surface)
{
    if (s_RenderDelegate != nullptr && s_RenderDelegate->Declares(LifeCycleListener::kMainDisplayInited))
        s_RenderDelegate->mainDisplayInited(surface);
}

void TavixSendFrameResolved()
{
    if (s_RenderDelegate != nullptr && s_RenderDelegate->Declares(LifeCycleListener::kOnFrameResolved))
        s_RenderDelegate->onFrameResolved();
}
