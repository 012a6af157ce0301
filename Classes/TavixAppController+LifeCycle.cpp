// The application's life cycle after launch: activation, resigning,
// background and foreground, termination, the engine's quit, and the
// notifications the controller posts for other shell code.
#include <cstdio>
#include <cstdlib>

#include "Classes/Tavix/EngineEntries.h"
#include "Classes/iPhone_Sensors.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/NotificationCenter.h"
#include "Classes/Tavix/RenderPluginDelegate.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"

namespace
{
void Say(const char* line)
{
    // Flushed line by line, so the log is complete up to the last step even if the process ends
    // abruptly.
    std::puts(line);
    std::fflush(stdout);
}

// What the system would post around each life-cycle step; listeners (the
// render plug-in delegates) follow the application through these.
void PostLifeCycle(const char* name)
{
    // Posted without a sender or details: listeners tell the steps apart by name alone. The
    // notifications further down name the controller as sender.
    GetDefaultNotificationCenter().Post(name, nullptr, HostNotificationInfo());
}
}

void TavixAppController::applicationDidBecomeActive()
{
    Say("-> applicationDidBecomeActive()");
    if (m_SnapshotShown)
    {
        removeSnapshotView();
        m_SnapshotShown = false;
    }
    ShellFrameFlags& flags = GetShellFrameFlags();
    const HostEngineEntries& engine = GetHostEngineEntries();
    // Once the engine runs, activation undoes what resigning did. Before that, the first
    // activation schedules the engine's start.
    if (flags.engineReady)
    {
        // A pause that scripts set before the resign survives it.
        if (engine.isPaused() && !m_PausedAtResign)
        {
            // Reached when the engine was running at the resign and was paused by it. The engine
            // hears didBecomeActive only in this case, after the pause is lifted; focus returns
            // either way.
            engine.setPaused(false);
            engine.didBecomeActive();
        }
        engine.setFocus(true);
    }
    else if (!m_StartScheduled)
    {
        // Marked before the start is queued, so a second activation before the engine is ready
        // does not queue another. The start itself waits for the next turn of the run loop,
        // letting this call return first.
        m_StartScheduled = true;
        HostPerformOnNextTurn(&StartTavixOnNextTurn, this);
    }
    // Cleared before the notification goes out, so listeners already see the frame loop allowed to
    // run.
    flags.quitting = false;
    PostLifeCycle(kHostApplicationDidBecomeActiveNotification);
}

void TavixAppController::applicationWillResignActive()
{
    Say("-> applicationWillResignActive()");
    ShellFrameFlags& flags = GetShellFrameFlags();
    const HostEngineEntries& engine = GetHostEngineEntries();
    if (flags.engineReady)
    {
        engine.setFocus(false);
        // Read after the focus is taken away, so a pause that scripts make in answer to that
        // counts as theirs and is still there after the next activation.
        m_PausedAtResign = engine.isPaused();
        const int32_t behaviour = engine.getAppInBackgroundBehavior();
        if (!m_PausedAtResign && (behaviour == 0 || behaviour == 1))
        {
            // One more frame, presented, in which scripts hear the pause.
            engine.willResignActive();
            // Has to come before the quitting flag is set below, which stops frames from running
            // and presenting, and before the pause, so that the frame runs unpaused.
            repaint();
            engine.setPaused(true);
            // The result is remembered so that activation removes a snapshot only if one was made.
            m_SnapshotShown = createSnapshotView();
        }
    }
    // Set whatever the background behaviour is, and even before the engine is ready; the next
    // activation clears it.
    flags.quitting = true;
    PostLifeCycle(kHostApplicationWillResignActiveNotification);
}

void TavixAppController::applicationDidEnterBackground()
{
    Say("-> applicationDidEnterBackground()");
    PostLifeCycle(kHostApplicationDidEnterBackgroundNotification);
}

void TavixAppController::applicationWillEnterForeground()
{
    Say("-> applicationWillEnterForeground()");
    // Before the engine is ready the surface is left alone. Frames do not resume here but at the
    // activation that follows, which clears the quitting flag.
    if (GetShellFrameFlags().engineReady)
        recreateSurfaceIfNeeded();
    PostLifeCycle(kHostApplicationWillEnterForegroundNotification);
}

void TavixAppController::applicationDidReceiveMemoryWarning()
{
    Say("WARNING -> applicationDidReceiveMemoryWarning()");
}

void TavixAppController::applicationWillTerminate()
{
    Say("-> applicationWillTerminate()");
    // Before the engine goes: listeners may still use its surfaces.
    PostLifeCycle(kHostApplicationWillTerminateNotification);
    GetHostEngineEntries().cleanup();
    TavixStopMotionSensors();
}

bool TavixAppController::paused() const
{
    return GetHostEngineEntries().isPaused();
}

void TavixAppController::setPaused(bool paused)
{
    // A pause set here looks like one set by scripts: resigning finds it through isPaused, and
    // activation then leaves it in place.
    GetHostEngineEntries().setPaused(paused);
}

void TavixRequestQuit()
{
    // Set first, so that no further frame runs while the handler or the exit does its work.
    GetShellFrameFlags().quitting = true;
    TavixAppController* controller = GetAppController();
    // Without a controller or a handler the process ends here with status 0, and
    // applicationWillTerminate is not called on this path. With a handler, ending the process is
    // left to it and this function may return.
    if (controller == nullptr || !controller->quitHandler())
    {
        std::fflush(stdout);
        std::exit(0);
    }
    controller->quitHandler()();
}

// Notifications: posted for other shell code; the engine's side of them is
// the notification services', which this host does not have yet.
void TavixAppController::didReceiveLocalNotification(const HostNotificationInfo& notification)
{
    GetDefaultNotificationCenter().Post(kTavixDidReceiveLocalNotification, this, notification);
}

void TavixAppController::didReceiveRemoteNotification(const HostNotificationInfo& payload)
{
    GetDefaultNotificationCenter().Post(kTavixDidReceiveRemoteNotification, this, payload);
}

void TavixAppController::didReceiveRemoteNotification(const HostNotificationInfo& payload,
                                                      void (*completionHandler)(int32_t result))
{
    // Posts through the overload above, then reports the same result whether or not a listener
    // took the payload.
    didReceiveRemoteNotification(payload);
    if (completionHandler != nullptr)
        completionHandler(1);  // new data
}

void TavixAppController::didRegisterForRemoteNotificationsWithDeviceToken(const HostNotificationInfo& token)
{
    GetDefaultNotificationCenter().Post(kTavixDidRegisterForRemoteNotificationsWithDeviceToken, this, token);
}

void TavixAppController::didFailToRegisterForRemoteNotificationsWithError(const HostNotificationInfo& error)
{
    GetDefaultNotificationCenter().Post(kTavixDidFailToRegisterForRemoteNotificationsWithError, this, error);
}

bool TavixAppController::openURL(const char* url, const char* sourceApplication, const char* annotation)
{
    // Null parts are left out and not sent as empty texts, so a listener has to look up each key
    // and cope with its absence.
    HostNotificationInfo info;
    if (url != nullptr)
        info.emplace_back("url", url);
    if (sourceApplication != nullptr)
        info.emplace_back("sourceApplication", sourceApplication);
    if (annotation != nullptr)
        info.emplace_back("annotation", annotation);
    GetDefaultNotificationCenter().Post(kTavixOnOpenURL, this, info);
    // Reports the link as handled even when nobody listens.
    return true;
}
