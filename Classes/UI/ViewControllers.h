#pragma once
// The root view controller of the game's view and how it follows the
// orientation scripts ask for: a fixed orientation is served by a controller
// that supports only it, automatic rotation by one that lets the system
// rotate among the enabled orientations. The controllers are made on first
// use and kept; switching orientation reuses them.
//
// Orientations here are interface orientations (OrientationSupport.h):
// 3 is landscape right, the engine's landscape left, under the same number.
//
// Main thread only.

#include <cstdint>

#include "Classes/UI/OrientationSupport.h"

class ShellClass;
class ViewControllerSwitch;

struct TavixViewControllerBase
{
    // 0 for the automatically rotating controller, else the one orientation
    // it supports.
    int32_t fixedOrientation = 0;
    // The orientation the system shows it in.
    int32_t interfaceOrientation = 1;
    bool made = false;
    // The switch that made it (its rotation hooks reach the game's view
    // through it), and its class's method table, through which the system
    // dispatches rotations.
    ViewControllerSwitch* owner = nullptr;
    ShellClass* klass = nullptr;
    // A controller of another kind (the splash's) answers its own mask.
    int32_t (*supportedInterfaceOrientations)() = nullptr;
};

// The game's controller class: the system's view controller with our
// rotation hooks installed over its methods when a controller is made.
ShellClass& GetTavixViewControllerBaseClass();

// Supported-orientation mask (bit o for orientation o): a fixed controller
// its own; the rotating one the orientations the engine enables.
int32_t SupportedInterfaceOrientations(const TavixViewControllerBase& controller);
// The controller's orientation when below 5, else 1.
int32_t ControllerInterfaceOrientation(const TavixViewControllerBase& controller);

// Status-bar answers from the application's info file: hidden unless
// "UIStatusBarHidden" says otherwise; light content (1) for the black
// styles of "UIStatusBarStyle", else 0.
bool PrefersStatusBarHidden();
int32_t PreferredStatusBarStyle();

// What the switch asks of the rest of the shell around a change of
// orientation; null entries are skipped.
struct ViewControllerHooks
{
    // The game's view learns the orientation (from is 0 on the first one),
    // then that the rotation is done.
    void (*willRotate)(int32_t to, int32_t from) = nullptr;
    void (*didRotate)() = nullptr;
    // The on-screen keyboard keeps its place through the rotation.
    void (*startReorientation)() = nullptr;
    void (*finishReorientation)() = nullptr;
    // The system is asked to rotate to the device's orientation.
    void (*attemptRotationToDeviceOrientation)() = nullptr;
    // The root view is shown in the orientation under the new root
    // controller, or once a rotation is done: it takes that orientation's
    // shape and lays itself out.
    void (*layoutRootView)(int32_t orientation) = nullptr;
    // The orientation the device is held in (1-4), where the rotating
    // controller starts when it is first made.
    int32_t (*deviceOrientation)() = nullptr;
    // A controller appears or disappears as the root (the system's
    // appearance calls; kViewWillAppear...), and view-controller
    // notifications are posted.
    void (*appearance)(TavixViewControllerBase* controller, int32_t event) = nullptr;
    void (*postNotification)(const char* name) = nullptr;
};

enum ViewControllerAppearance : int32_t
{
    kViewWillAppear = 0,
    kViewDidAppear,
    kViewWillDisappear,
    kViewDidDisappear,
};

class ViewControllerSwitch
{
public:
    explicit ViewControllerSwitch(const ViewControllerHooks& hooks);

    // The controller for automatic rotation when scripts ask for it, else
    // the one of the requested orientation; the first one fixes the current
    // orientation.
    TavixViewControllerBase* CreateRootViewController();
    // Null (logged) for an orientation outside 1-4.
    TavixViewControllerBase* CreateRootViewControllerForOrientation(int32_t orientation);
    // Run at the start of every repaint: installs the controller the
    // scripts' request calls for. Allocates nothing.
    void CheckOrientationRequest();
    // Shows a fixed orientation.
    void OrientInterface(int32_t orientation);
    void UpdateAppOrientation(int32_t orientation);
    void TransitionToViewController(TavixViewControllerBase* controller);
    // The system turns the root controller by the transform (the host's
    // rotation from 8.0): false, and nothing done, when the controller does
    // not support the orientation it leads to.
    bool ViewWillTransitionWithTransform(TavixViewControllerBase& controller, const AffineTransform& transform);
    // The engine runs: orientation changes now reach its graphics device.
    void SetEngineReady(bool ready) { m_EngineReady = ready; }

    TavixViewControllerBase* GetRootController() const { return m_RootController; }
    TavixViewControllerBase* GetAutorotatingController() { return &m_Controllers[0]; }
    int32_t GetCurrentOrientation() const { return m_CurOrientation; }

    // The application's side of a rotation: the view learns the new
    // orientation, then that the rotation is done.
    void InterfaceWillChangeOrientationTo(int32_t orientation);
    void InterfaceDidChangeOrientationFrom(int32_t orientation);
    const ViewControllerHooks& GetHooks() const { return m_Hooks; }

private:
    void MakeController(TavixViewControllerBase& controller);

    ViewControllerHooks m_Hooks;
    TavixViewControllerBase m_Controllers[5];
    TavixViewControllerBase* m_RootController = nullptr;
    int32_t m_CurOrientation = 0;
    bool m_EngineReady = false;
};
