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
// Views and orientation (UI/TavixAppController+ViewHandling.cpp): launch
// makes the game's view at the main screen's size; createUI installs the
// root view controller the scripts' orientation request calls for, and each
// repaint checks that request again and rebuilds the main surface when the
// view or the scripts changed what it must be. The host plays the system's
// part: a device rotation (the input file's "rotate" line, a window resized
// to the other shape) turns a root controller that supports it, and a
// controller that shows one fixed orientation gives the view (and the
// window) that orientation's shape.
//
// Main thread only. One controller per process: the application delegate.

#include <cstdint>
#include <functional>

#include "Classes/Tavix/NotificationCenter.h"

struct TavixFrameStats;
class TavixView;
class ViewControllerSwitch;
struct TavixViewControllerBase;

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
    // The root view controller for the requested orientation, the view laid
    // out in it.
    virtual void createUI();
    // The main surface rebuilt for the view, ready, one frame that is not
    // presented (when the player runs), repaint.
    virtual void showGameUI();
    virtual void checkOrientationRequest();
    virtual void recreateSurfaceIfNeeded();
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

    // --- Views and orientation ---
    // The game's view at the main screen's bounds and scale.
    virtual TavixView* createTavixView();
    TavixView* tavixView() const { return m_TavixView; }
    // Null before createUI.
    ViewControllerSwitch* viewControllers() const { return m_ViewControllers; }
    // The device is held in the orientation (1-4): a root controller that
    // supports it rotates the interface there.
    void deviceDidRotate(int32_t orientation);
    int32_t deviceOrientation() const { return m_DeviceOrientation; }
    // The window now has the size in pixels: the view follows, and a
    // change of shape turns the device.
    void windowDidResize(int32_t width, int32_t height);

    bool snapshotViewShown() const { return m_SnapshotShown; }
    bool isStartScheduled() const { return m_StartScheduled; }

private:
    static void StartTavixOnNextTurn(void* controller);
    static void DisplayLinkTick(void* controller);

    void layoutRootView(int32_t orientation);
    void attemptRotationToDeviceOrientation();
    static void ViewWillRotate(int32_t to, int32_t from);
    static void ViewDidRotate();
    static void LayoutRootView(int32_t orientation);
    static int32_t DeviceOrientation();
    static void ControllerAppearance(TavixViewControllerBase* controller, int32_t event);

public:
    static void AttemptRotationToDeviceOrientation();

private:

    std::function<void()> m_QuitHandler;
    TavixView* m_TavixView = nullptr;
    ViewControllerSwitch* m_ViewControllers = nullptr;
    int32_t m_DeviceOrientation = 0;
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
// The system turns the interface to the device's orientation where the root
// controller supports it.
void TavixAttemptRotationToDeviceOrientation();

// Fills the engine's shell seams with the functions above.
void InstallShellEntries();
// Back to the process-start state (tests).
void ResetAppControllerState();
