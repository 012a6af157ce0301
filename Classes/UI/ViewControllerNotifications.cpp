/*
 * Connects view controller notifications to the virtual methods of an observer. One table ties
 * each notification name to a message bit and a method: registration reads the bits to choose what
 * to subscribe to, and delivery uses the names to find the method to call.
 */
#include "Classes/UI/ViewControllerNotifications.h"

const char* const kTavixViewDidLayoutSubviews = "kTavixViewDidLayoutSubviews";
const char* const kTavixViewDidDisappear = "kTavixViewDidDisappear";
const char* const kTavixViewWillDisappear = "kTavixViewWillDisappear";
const char* const kTavixViewDidAppear = "kTavixViewDidAppear";
const char* const kTavixViewWillAppear = "kTavixViewWillAppear";
const char* const kTavixInterfaceWillChangeOrientation = "kTavixInterfaceWillChangeOrientation";
const char* const kTavixInterfaceDidChangeOrientation = "kTavixInterfaceDidChangeOrientation";

namespace
{
typedef void (ViewControllerObserver::*Handler)(const HostNotification&);

// Holds the address of the name constant, hence the extra dereference wherever it is read.
struct Route
{
    const char* const* name;
    ViewControllerObserver::Message message;
    Handler handler;
};

// A message bit without a row here is neither registered nor delivered.
const Route kRoutes[] = {
    {&kTavixViewDidLayoutSubviews, ViewControllerObserver::kViewDidLayoutSubviews,
     &ViewControllerObserver::viewDidLayoutSubviews},
    {&kTavixViewDidDisappear, ViewControllerObserver::kViewDidDisappear, &ViewControllerObserver::viewDidDisappear},
    {&kTavixViewWillDisappear, ViewControllerObserver::kViewWillDisappear, &ViewControllerObserver::viewWillDisappear},
    {&kTavixViewDidAppear, ViewControllerObserver::kViewDidAppear, &ViewControllerObserver::viewDidAppear},
    {&kTavixViewWillAppear, ViewControllerObserver::kViewWillAppear, &ViewControllerObserver::viewWillAppear},
    {&kTavixInterfaceWillChangeOrientation, ViewControllerObserver::kInterfaceWillChangeOrientation,
     &ViewControllerObserver::interfaceWillChangeOrientation},
    {&kTavixInterfaceDidChangeOrientation, ViewControllerObserver::kInterfaceDidChangeOrientation,
     &ViewControllerObserver::interfaceDidChangeOrientation},
};

// The user data is the observer given at registration. The call goes through a pointer to a
// virtual method, so overrides run; a name with no row is ignored.
void Deliver(const HostNotification& notification, void* userData)
{
    ViewControllerObserver* observer = static_cast<ViewControllerObserver*>(userData);
    for (const Route& route : kRoutes)
        if (notification.name == *route.name)
        {
            (observer->*route.handler)(notification);
            return;
        }
}
} // namespace

void AddViewControllerObservers(ViewControllerObserver* observer)
{
    if (observer == nullptr)
        return;
    // Asked once, at registration: a later change in the answer has no effect by itself. An answer
    // of 24 (8 + 16) subscribes to viewDidAppear and viewWillAppear.
    const uint32_t answers = observer->RespondsTo();
    for (const Route& route : kRoutes)
        if ((answers & route.message) != 0)
            GetDefaultNotificationCenter().AddObserver(*route.name, &Deliver, observer);
}

// Must run before the observer is destroyed, as the subscriptions carry its raw pointer.
void RemoveViewControllerObservers(ViewControllerObserver* observer)
{
    if (observer != nullptr)
        GetDefaultNotificationCenter().RemoveObserver(&Deliver, observer);
}
