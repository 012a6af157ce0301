#pragma once
// The notifications the game's view controllers post on the default
// notification centre (the object is the application's root view
// controller), and the observers other shell code (a movie player, an
// advertisement banner) registers for them: an observer hears the ones it
// answers.
//
// Main thread only.

#include <cstdint>

#include "Classes/Tavix/NotificationCenter.h"

extern const char* const kTavixViewDidLayoutSubviews;
extern const char* const kTavixViewDidDisappear;
extern const char* const kTavixViewWillDisappear;
extern const char* const kTavixViewDidAppear;
extern const char* const kTavixViewWillAppear;
extern const char* const kTavixInterfaceWillChangeOrientation;
extern const char* const kTavixInterfaceDidChangeOrientation;

class ViewControllerObserver
{
public:
    enum Message : uint32_t
    {
        kViewDidLayoutSubviews = 1u << 0,
        kViewDidDisappear = 1u << 1,
        kViewWillDisappear = 1u << 2,
        kViewDidAppear = 1u << 3,
        kViewWillAppear = 1u << 4,
        kInterfaceWillChangeOrientation = 1u << 5,
        kInterfaceDidChangeOrientation = 1u << 6,
    };

    virtual ~ViewControllerObserver() = default;
    // The messages this observer answers.
    virtual uint32_t RespondsTo() const { return 0; }

    virtual void viewDidLayoutSubviews(const HostNotification&) {}
    virtual void viewDidDisappear(const HostNotification&) {}
    virtual void viewWillDisappear(const HostNotification&) {}
    virtual void viewDidAppear(const HostNotification&) {}
    virtual void viewWillAppear(const HostNotification&) {}
    virtual void interfaceWillChangeOrientation(const HostNotification&) {}
    virtual void interfaceDidChangeOrientation(const HostNotification&) {}
};

// Registers the observer for each notification it answers (from any
// object); the removal drops all of them.
void AddViewControllerObservers(ViewControllerObserver* observer);
void RemoveViewControllerObservers(ViewControllerObserver* observer);
