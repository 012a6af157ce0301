/*
 * Chooses and swaps the root view controller as the requested orientation changes, and passes each
 * turn on through the hooks. A switch owns five controllers: slot 0 autorotates, slots 1 to 4 are
 * each fixed to the orientation of their index. Turns come from an engine request
 * (CheckOrientationRequest), from the will and did rotate callbacks, or from a size transition.
 * All three store the new orientation through InterfaceWillChangeOrientationTo and finish through
 * InterfaceDidChangeOrientationFrom.
 */
#include "Classes/UI/ViewControllers.h"

#include <string>

#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/RotationHooks.h"
#include "Classes/UI/ViewControllerNotifications.h"
#include "Runtime/Player/PlayerSettingsEntries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/BundleInfo.h"

// Returns a mask with bit o set for orientation o. A controller's own function wins, then its
// fixed orientation (3 gives 8), then the player settings: 1 and 3 enabled give 2 + 8 = 10. The
// mask is 0 when none is enabled.
int32_t SupportedInterfaceOrientations(const TavixViewControllerBase& controller)
{
    if (controller.supportedInterfaceOrientations != nullptr)
        return controller.supportedInterfaceOrientations();
    if (controller.fixedOrientation != 0)
        return 1 << controller.fixedOrientation;
    if (!TavixIsAutorotationRequested())
        ErrorString("TavixDefaultViewController should be used only if tavix is set to autorotate");
    int32_t mask = 0;
    for (int32_t o = 1; o <= 4; ++o)
        if (TavixIsOrientationEnabled(o))
            mask |= 1 << o;
    return mask;
}

int32_t ControllerInterfaceOrientation(const TavixViewControllerBase& controller)
{
    // Values from 5 up become portrait; 0 passes through unchanged.
    return controller.interfaceOrientation < 5 ? controller.interfaceOrientation : 1;
}

bool PrefersStatusBarHidden()
{
    return GetBundleInfoBool("UIStatusBarHidden", true);
}

int32_t PreferredStatusBarStyle()
{
    std::string style;
    if (!GetBundleInfoString("UIStatusBarStyle", style))
        return 0;
    // The two black styles give 1; any other value gives 0, like a missing key.
    return style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
}

namespace
{
// A missing hook or a value outside 1 to 4 counts as portrait, so the result can be used as a bit
// number in the mask.
int32_t DeviceOrientation(const ViewControllerHooks& hooks)
{
    const int32_t orientation = hooks.deviceOrientation != nullptr ? hooks.deviceOrientation() : 1;
    return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

// The system shows a controller in the device's orientation when it
// supports it, else in the first orientation it supports.
int32_t FirstSupportedOrientation(const TavixViewControllerBase& controller, int32_t preferred)
{
    // With a mask of 24 (3 and 4) and 1 preferred, the answer is 3. An empty mask gives the
    // preferred orientation back.
    const int32_t mask = SupportedInterfaceOrientations(controller);
    if ((mask & (1 << preferred)) != 0)
        return preferred;
    for (int32_t o = 1; o <= 4; ++o)
        if ((mask & (1 << o)) != 0)
            return o;
    return preferred;
}
} // namespace

namespace
{
void Post(const ViewControllerHooks& hooks, const char* name)
{
    if (hooks.postNotification != nullptr)
        hooks.postNotification(name);
}

// Rotation hooks of the game's controllers; each ends with the system's
// own method, as an override calling its superclass would.
void ControllerWillRotate(TavixViewControllerBase* self, int32_t to, double duration)
{
    ViewControllerSwitch& owner = *self->owner;
    SetViewAnimationsEnabled(TavixUseOSAutorotation());
    // The new orientation is stored before the reorientation starts and the notification goes out,
    // so listeners that ask for it get the new one.
    owner.InterfaceWillChangeOrientationTo(to);
    if (owner.GetHooks().startReorientation != nullptr)
        owner.GetHooks().startReorientation();
    Post(owner.GetHooks(), kTavixInterfaceWillChangeOrientation);
    UIViewControllerWillRotate(self, to, duration);
}

void ControllerDidRotate(TavixViewControllerBase* self, int32_t from)
{
    ViewControllerSwitch& owner = *self->owner;
    // Layout comes before the didRotate hook so that the hook finds the root view at its new size.
    // Controllers other than the root are not laid out.
    if (owner.GetHooks().layoutRootView != nullptr && owner.GetRootController() == self)
        owner.GetHooks().layoutRootView(ControllerInterfaceOrientation(*self));
    owner.InterfaceDidChangeOrientationFrom(from);
    if (owner.GetHooks().finishReorientation != nullptr)
        owner.GetHooks().finishReorientation();
    SetViewAnimationsEnabled(true);
    Post(owner.GetHooks(), kTavixInterfaceDidChangeOrientation);
    UIViewControllerDidRotate(self, from);
}

void ControllerSizeTransition(TavixViewControllerBase* self, float width, float height,
                              const TransitionCoordinator* coordinator)
{
    // Without a coordinator the transform is all zeros (no turn).
    const AffineTransform none = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // The system's method runs only if the turn was accepted; a refused one stops here.
    if (self->owner->ViewWillTransitionWithTransform(*self, coordinator != nullptr ? coordinator->targetTransform : none))
        UIViewControllerSizeTransition(self, width, height, coordinator);
}
} // namespace

ShellClass& GetTavixViewControllerBaseClass()
{
    static ShellClass klass("TavixViewControllerBase", &GetUIViewControllerClass());
    return klass;
}

// A controller's index doubles as its fixed orientation, with 0 meaning none. Each points back at
// this switch, so the switch must stay at its address while they are in use.
ViewControllerSwitch::ViewControllerSwitch(const ViewControllerHooks& hooks) : m_Hooks(hooks)
{
    for (int32_t o = 0; o < 5; ++o)
    {
        m_Controllers[o].fixedOrientation = o;
        m_Controllers[o].owner = this;
    }
}

void ViewControllerSwitch::MakeController(TavixViewControllerBase& controller)
{
    if (controller.made)
        return;
    controller.made = true;
    controller.klass = &GetTavixViewControllerBaseClass();
    // The hooks go on the class the controllers share, so making another controller installs the
    // same three functions again.
    InstallRotationHooks(controller.klass, &ControllerWillRotate, &ControllerDidRotate, &ControllerSizeTransition);
}

TavixViewControllerBase* ViewControllerSwitch::CreateRootViewControllerForOrientation(int32_t orientation)
{
    // Keeps the index within the fixed slots; 0 is refused too, since that slot belongs to the
    // autorotating controller.
    if (orientation < 1 || orientation > 4)
    {
        ErrorString("bad UIInterfaceOrientation provided");
        return nullptr;
    }
    TavixViewControllerBase& controller = m_Controllers[orientation];
    if (!controller.made)
    {
        MakeController(controller);
        // Set on first use only; later calls return the same controller with whatever orientation
        // it has by then.
        controller.interfaceOrientation = orientation;
    }
    return &controller;
}

TavixViewControllerBase* ViewControllerSwitch::CreateRootViewController()
{
    TavixViewControllerBase* controller;
    if (TavixIsAutorotationRequested())
    {
        controller = &m_Controllers[0];
        // Must come before MakeController, which sets the made flag tested here; the other way
        // round the starting orientation would never be chosen.
        if (!controller->made)
            controller->interfaceOrientation = FirstSupportedOrientation(*controller, DeviceOrientation(m_Hooks));
        MakeController(*controller);
    }
    else
        controller = CreateRootViewControllerForOrientation(ConvertToInterfaceOrientation(TavixGetRequestedOrientation()));
    // Only while no orientation is known does creating a controller announce one. Later swaps
    // report theirs through the reorientation steps.
    if (m_CurOrientation == 0 && controller != nullptr)
        UpdateAppOrientation(ConvertToInterfaceOrientation(ControllerInterfaceOrientation(*controller)));
    return controller;
}

void ViewControllerSwitch::CheckOrientationRequest()
{
    if (TavixIsAutorotationRequested())
    {
        // Already autorotating: the system handles the turns and there is nothing to swap.
        if (m_RootController == &m_Controllers[0])
            return;
        TransitionToViewController(CreateRootViewController());
        if (m_Hooks.attemptRotationToDeviceOrientation != nullptr)
            m_Hooks.attemptRotationToDeviceOrientation();
        return;
    }
    OrientInterface(ConvertToInterfaceOrientation(TavixGetRequestedOrientation()));
}

void ViewControllerSwitch::OrientInterface(int32_t orientation)
{
    // The same orientation is not enough to stop here while the autorotating controller is root.
    // With 3 current and 3 requested, controller 3 must still replace controller 0, or the
    // interface would go on following the device.
    if (orientation == m_CurOrientation && m_RootController != &m_Controllers[0])
        return;
    TavixViewControllerBase* controller = CreateRootViewControllerForOrientation(orientation);
    if (controller == nullptr)
        return;
    // The engine hears of the change before any hook runs or the root is swapped.
    if (m_EngineReady)
        TavixOnOrientationChange();
    if (m_Hooks.startReorientation != nullptr)
        m_Hooks.startReorientation();
    // Saved now because InterfaceWillChangeOrientationTo overwrites it.
    const int32_t old = m_CurOrientation;
    InterfaceWillChangeOrientationTo(orientation);
    TransitionToViewController(controller);
    InterfaceDidChangeOrientationFrom(old);
    if (m_Hooks.finishReorientation != nullptr)
        m_Hooks.finishReorientation();
}

void ViewControllerSwitch::UpdateAppOrientation(int32_t orientation)
{
    m_CurOrientation = orientation;
    // The 0 says there is no earlier orientation to turn from.
    if (m_Hooks.willRotate != nullptr)
        m_Hooks.willRotate(orientation, 0);
    if (m_Hooks.didRotate != nullptr)
        m_Hooks.didRotate();
}

// Runs the appearance steps in pairs around the swap: the old controller will disappear, the new
// one will appear, then after layout the new one did appear and the old one did disappear. If the
// controller is already root, only the layout runs.
void ViewControllerSwitch::TransitionToViewController(TavixViewControllerBase* controller)
{
    if (controller == nullptr)
        return;
    TavixViewControllerBase* previous = m_RootController;
    const bool changed = previous != controller;
    if (changed && m_Hooks.appearance != nullptr)
    {
        if (previous != nullptr)
            m_Hooks.appearance(previous, kViewWillDisappear);
        m_Hooks.appearance(controller, kViewWillAppear);
    }
    // Set before the layout hook, so a hook that asks for the root controller gets the new one.
    m_RootController = controller;
    if (m_Hooks.layoutRootView != nullptr)
        m_Hooks.layoutRootView(ControllerInterfaceOrientation(*controller));
    if (changed && m_Hooks.appearance != nullptr)
    {
        m_Hooks.appearance(controller, kViewDidAppear);
        if (previous != nullptr)
            m_Hooks.appearance(previous, kViewDidDisappear);
    }
}

void ViewControllerSwitch::InterfaceWillChangeOrientationTo(int32_t orientation)
{
    // Kept for the hook, which needs the orientation being left as well as the new one.
    const int32_t old = m_CurOrientation;
    m_CurOrientation = orientation;
    if (m_Hooks.willRotate != nullptr)
        m_Hooks.willRotate(orientation, old);
}

void ViewControllerSwitch::InterfaceDidChangeOrientationFrom(int32_t)
{
    if (m_Hooks.didRotate != nullptr)
        m_Hooks.didRotate();
}

bool ViewControllerSwitch::ViewWillTransitionWithTransform(TavixViewControllerBase& controller, const AffineTransform& transform)
{
    // The transform is applied in screen orientations, so the controller's orientation is
    // converted first and the result converted back.
    const int32_t cur = ConvertToScreenOrientation(controller.interfaceOrientation);
    const int32_t to = ConvertToInterfaceOrientation(OrientationAfterTransform(cur, transform));
    // Refused before anything has changed: a mask of 2 (portrait only) and a target of 3 give 2 &
    // 8 = 0.
    if ((SupportedInterfaceOrientations(controller) & (1 << to)) == 0)
        return false;
    // The system animates the turn only if its own autorotation is in use; the setting is switched
    // back on once the turn is done.
    SetViewAnimationsEnabled(TavixUseOSAutorotation());
    if (m_Hooks.startReorientation != nullptr)
        m_Hooks.startReorientation();
    InterfaceWillChangeOrientationTo(to);
    // Stored before layout and the did-change step, so both see the controller in its new
    // orientation.
    controller.interfaceOrientation = to;
    if (m_Hooks.layoutRootView != nullptr && &controller == m_RootController)
        m_Hooks.layoutRootView(to);
    InterfaceDidChangeOrientationFrom(ConvertToInterfaceOrientation(cur));
    if (m_Hooks.finishReorientation != nullptr)
        m_Hooks.finishReorientation();
    SetViewAnimationsEnabled(true);
    return true;
}
