/*
 * Takes the controller from launch to one of three ends by looping over run-loop turns. Each pass
 * checks the tick count, takes at most one window event, applies the scripted events due by the
 * coming tick, and only then runs a turn. The quit handler and the loop share one flag, so a quit
 * asked for in the middle of a turn takes effect once that turn has returned.
 */
#include "Classes/Tavix/HostApplication.h"

#include "Classes/Tavix/HostInput.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/HostWindow.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"

namespace
{
bool s_QuitRequested = false;
}

void ApplyHostInputEvent(TavixAppController& controller, HostInputEventKind kind)
{
    switch (kind)
    {
    case kHostEventResignActive: controller.applicationWillResignActive(); break;
    case kHostEventBecomeActive: controller.applicationDidBecomeActive(); break;
    case kHostEventEnterBackground: controller.applicationDidEnterBackground(); break;
    case kHostEventEnterForeground: controller.applicationWillEnterForeground(); break;
    case kHostEventMemoryWarning: controller.applicationDidReceiveMemoryWarning(); break;
    case kHostEventTerminate: controller.applicationWillTerminate(); break;
    default: break;  // the player's input: ApplyHostPlayerInput
    }
}

void EndHostApplicationRun()
{
    s_QuitRequested = true;
}

HostRunEnd RunHostApplication(TavixAppController& controller, const char* bundlePath, int32_t ticks,
                              const std::vector<HostInputEvent>& events, void (*beforeLastTick)())
{
    // Cleared before launch, so an earlier run's quit does not end this one, while a quit asked
    // for during launch skips the loop.
    s_QuitRequested = false;
    controller.applicationWillFinishLaunching();
    controller.applicationDidFinishLaunching(bundlePath);
    controller.applicationDidBecomeActive();

    size_t nextEvent = 0;
    while (!s_QuitRequested)
    {
        // Until a display link exists the tick count is not consulted, and turns keep running
        // without using up the asked ticks.
        if (HostHasDisplayLink() && HostGetDisplayLinkTickCount() >= ticks)
            return kHostRunFramesDone;
        switch (HostTakePendingWindowEvent())
        {
        case kHostWindowQuit:
            controller.applicationWillTerminate();
            return kHostRunTerminated;
        case kHostWindowFocusLost: controller.applicationWillResignActive(); break;
        case kHostWindowFocusGained: controller.applicationDidBecomeActive(); break;
        default: break;
        }
        // Scripted events due by the coming tick's time.
        if (HostHasDisplayLink())
        {
            const double tickTime = HostGetNextTickTime();
            // The events must be sorted by time, since the first one not yet due stops the scan:
            // with times 2.0 and 1.0, the second waits for the first.
            while (nextEvent < events.size() && events[nextEvent].time <= tickTime && !s_QuitRequested)
            {
                const HostInputEvent& event = events[nextEvent++];
                const HostInputEventKind kind = event.kind;
                // Relies on the enum order: kinds up to kHostEventTerminate are life-cycle events,
                // later ones player input.
                if (kind <= kHostEventTerminate)
                    ApplyHostInputEvent(controller, kind);
                else
                    ApplyHostPlayerInput(event);
                if (kind == kHostEventTerminate)
                    return kHostRunTerminated;
            }
        }
        if (s_QuitRequested)
            break;
        // With ticks = 3 this runs when the count is 2. Clearing the pointer keeps it to one call
        // even if the turn passes without a tick.
        if (beforeLastTick != nullptr && HostHasDisplayLink() && HostGetDisplayLinkTickCount() == ticks - 1)
        {
            beforeLastTick();
            beforeLastTick = nullptr;
        }
        HostRunLoopRunTurn(true);
    }
    return kHostRunQuit;
}
