#pragma once
// The application controller of the Linux host: the road from launch to the
// first frame, the frame loop and the application's life cycle, as the
// platform's application delegate would run them. The host's run loop
// (Tavix/HostRunLoop.h) calls it: launch, activation, frame-timer ticks and
// life-cycle events (from the window or a scripted input file).
//
// Launch: applicationDidFinishLaunching starts the engine without graphics
// and picks the rendering API; the first activation schedules startTavix
// for the next run-loop turn (once); startTavix starts graphics, loads the
// first scene, shows the game (one frame not presented, then a repaint) and
// creates the frame timer. Start-up failures end the process with status 1.
//
// Frames: each timer tick runs repaint (unless quitting), with the timer
// paused meanwhile; repaint runs TavixRunFrame unless the player is paused.
// A frame's present reaches callbackPresent, which presents the host's
// displays unless skip-present or quitting is set.
//
// Steps of the views, surfaces and orientation are virtual methods, empty
// here, that the view and surface code of the host fills.
//
// Main thread only. One controller per process: the application delegate.

#include <cstdint>
#include <functional>

#include "Classes/Tavix/NotificationCenter.h"

struct TavixFrameStats;

class TavixAppController
{
public:
    TavixAppController();
    virtual ~TavixAppController();

    // --- Launch ---
    bool applicationWillFinishLaunching();
    // bundlePath: the application folder (its "Data" is the data set).
    bool applicationDidFinishLaunching(const char* bundlePath);
    void selectRenderingAPI();
    int32_t renderingAPI();
    void startTavix();
    void callbackGfxInited();
    // All four interface orientations.
    int32_t supportedInterfaceOrientationsForWindow() const { return 30; }

    // Hooks for subclasses and for the host's view code.
    virtual void preStartTavix() {}
    virtual void shouldAttachRenderDelegate() {}
    virtual void createUI() {}
    // Ready, one frame that is not presented (when the player runs), repaint.
    virtual void showGameUI();
    virtual void checkOrientationRequest() {}
    virtual void recreateSurfaceIfNeeded() {}
    // The view laid over the game while inactive; false for none.
    virtual bool createSnapshotView() { return false; }
    virtual void removeSnapshotView() {}

    // --- Frames ---
    void createDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void callbackPresent(const TavixFrameStats* stats);
    void callbackFramerateChange(int32_t frameRate);
    // True when ticks and frames hand input to the run loop between frames.
    bool runLoopSlice() const { return m_RunLoopSlice; }

    // --- Life cycle ---
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidReceiveMemoryWarning();
    void applicationWillTerminate();

    void didReceiveLocalNotification(const HostNotificationInfo& notification);
    void didReceiveRemoteNotification(const HostNotificationInfo& payload);
    void didReceiveRemoteNotification(const HostNotificationInfo& payload, void (*completionHandler)(int32_t result));
    void didRegisterForRemoteNotificationsWithDeviceToken(const HostNotificationInfo& token);
    void didFailToRegisterForRemoteNotificationsWithError(const HostNotificationInfo& error);
    // url is required; the source application and annotation are left out
    // of the notification when null. Always true.
    bool openURL(const char* url, const char* sourceApplication, const char* annotation);

    bool paused() const;
    void setPaused(bool paused);

    // Run instead of ending the process when the engine asks to quit.
    void setQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }
    const std::function<void()>& quitHandler() const { return m_QuitHandler; }

    bool snapshotViewShown() const { return m_SnapshotShown; }
    bool isStartScheduled() const { return m_StartScheduled; }

private:
    static void StartTavixOnNextTurn(void* controller);
    static void DisplayLinkTick(void* controller);

    std::function<void()> m_QuitHandler;
    bool m_StartScheduled = false;
    bool m_PausedAtResign = false;
    bool m_SnapshotShown = false;
    bool m_RunLoopSlice = false;
};

// The application delegate (null outside a run).
TavixAppController* GetAppController();

// --- Shell functions the engine calls (through ShellEntrySeams) ---
void TavixNotifyGfxInited();
void TavixNotifyPresent(const TavixFrameStats& stats);
void TavixNotifyFramerateChange(int32_t frameRate);
void TavixRequestQuit();
// One frame: input, the player loop (which presents), the run-loop slice.
void TavixRunFrame();
// The time the first frame ended (host clock seconds), -1 before it.
double GetFirstFrameTime();

// The launch's objects: the Metal bundle and device (none here), the main
// OpenGL ES context (the host's EGL context, null before launch chose an
// OpenGL ES API).
void* TavixGetMetalBundle();
void* TavixGetMetalDevice();
void* TavixGetMainEAGLContext();
// Posts the notification with the root view controller as its object.
void TavixPostViewControllerNotification(const char* name);

// Fills the engine's shell seams with the functions above.
void InstallShellEntries();
// Back to the process-start state (tests).
void ResetAppControllerState();
