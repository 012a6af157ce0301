/*
 * Plays the system's part in a rotation by looking methods up by selector in the controller's
 * class and calling whatever is installed there. The system class supplies the defaults,
 * InstallRotationHooks replaces them on a given class, and SystemRotateController makes the calls.
 * Both sides branch on the same 8.0 version flag, so the methods installed are the ones that get
 * called.
 */
#include "Classes/UI/RotationHooks.h"

#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/UI/ViewControllers.h"

const char* const kWillRotateSelector = "willRotateToInterfaceOrientation:duration:";
const char* const kDidRotateSelector = "didRotateFromInterfaceOrientation:";
const char* const kSizeTransitionSelector = "viewWillTransitionToSize:withTransitionCoordinator:";
const char* const kSupportedOrientationsSelector = "supportedInterfaceOrientations";

namespace
{
bool s_ViewAnimationsEnabled = true;

// Method tables hold one generic function type. The pointer must be cast back to its exact
// signature before it is called, which FindMethod does through its template argument.
template <typename Method>
ShellMethod AsShellMethod(Method method)
{
    return reinterpret_cast<ShellMethod>(method);
}

template <typename Method>
Method FindMethod(const TavixViewControllerBase& controller, const char* selector)
{
    // A controller without a class of its own is treated as a plain system one.
    const ShellClass& klass = controller.klass != nullptr ? *controller.klass : GetUIViewControllerClass();
    return reinterpret_cast<Method>(klass.FindMethod(selector));
}
} // namespace

ShellClass& GetUIViewControllerClass()
{
    static ShellClass klass("UIViewController", nullptr);
    // The static's initialiser fills the table once, on the first call; later calls return the
    // same class.
    static const bool filled = [] {
        klass.AddMethod(kWillRotateSelector, AsShellMethod(&UIViewControllerWillRotate), "v32@0:8q16d24");
        klass.AddMethod(kDidRotateSelector, AsShellMethod(&UIViewControllerDidRotate), "v24@0:8q16");
        klass.AddMethod(kSizeTransitionSelector, AsShellMethod(&UIViewControllerSizeTransition),
                        "v48@0:8{CGSize=dd}16@32");
        klass.AddMethod(kSupportedOrientationsSelector, AsShellMethod(&UIViewControllerSupportedOrientations),
                        "Q16@0:8");
        return true;
    }();
    (void)filled;
    return klass;
}

// The system's own steps: nothing of the game's; the system records the
// orientation it turned to itself (SystemRotateController).
void UIViewControllerWillRotate(TavixViewControllerBase*, int32_t, double) {}
void UIViewControllerDidRotate(TavixViewControllerBase*, int32_t) {}
int32_t UIViewControllerSupportedOrientations(const void*)
{
    // Bits 1, 3 and 4, which makes 26.
    return (1 << 1) | (1 << 3) | (1 << 4);
}
void UIViewControllerSizeTransition(TavixViewControllerBase*, float, float, const TransitionCoordinator*) {}

void InstallRotationHooks(ShellClass* klass, WillRotateMethod willRotate, DidRotateMethod didRotate,
                          SizeTransitionMethod sizeTransition)
{
    if (klass == nullptr)
        return;
    // The early return leaves will-rotate and did-rotate untouched. Without a size-transition
    // method, the older pair is installed even on 8.0 or later.
    if (sizeTransition != nullptr && GetShellOSVersionFlags().ios80orNewer)
    {
        ObjCSetKnownInstanceMethod(klass, kSizeTransitionSelector, AsShellMethod(sizeTransition));
        return;
    }
    if (willRotate != nullptr)
        ObjCSetKnownInstanceMethod(klass, kWillRotateSelector, AsShellMethod(willRotate));
    if (didRotate != nullptr)
        ObjCSetKnownInstanceMethod(klass, kDidRotateSelector, AsShellMethod(didRotate));
}

void SystemRotateController(TavixViewControllerBase& controller, int32_t orientation, float width, float height)
{
    if (orientation < 1 || orientation > 4)
        return;
    // Read before any method runs, as the controller's orientation is overwritten below and
    // did-rotate must be told the old one.
    const int32_t from = ControllerInterfaceOrientation(controller);
    if (GetShellOSVersionFlags().ios80orNewer)
    {
        // Lives on the stack, so a size-transition method may use the pointer only during the
        // call. Turning from 1 to 3 hands over a rotation by +pi/2.
        const TransitionCoordinator coordinator = {TransformBetweenOrientations(from, orientation)};
        FindMethod<SizeTransitionMethod>(controller, kSizeTransitionSelector)(&controller, width, height, &coordinator);
        // The transition method is called even for an orientation the controller does not support;
        // only the recorded orientation depends on the mask. With the default mask 26, orientation
        // 2 tests bit value 4 and is not recorded.
        if ((SupportedInterfaceOrientations(controller) & (1 << orientation)) != 0)
            controller.interfaceOrientation = orientation;
        return;
    }
    // Before 8.0 the system turns only a controller that supports the
    // orientation, telling it before and after its own layout.
    if ((SupportedInterfaceOrientations(controller) & (1 << orientation)) == 0)
        return;
    FindMethod<WillRotateMethod>(controller, kWillRotateSelector)(&controller, orientation, 0.0);
    // Set between the two calls: will-rotate still sees the old orientation on the controller,
    // did-rotate the new one.
    controller.interfaceOrientation = orientation;
    FindMethod<DidRotateMethod>(controller, kDidRotateSelector)(&controller, from);
}

void SetViewAnimationsEnabled(bool enabled)
{
    s_ViewAnimationsEnabled = enabled;
}

bool AreViewAnimationsEnabled()
{
    return s_ViewAnimationsEnabled;
}
