#pragma once
// How the system turns a view controller, and how ours take part: the
// system's view controller class answers the rotation methods with its own
// (empty here) implementations, and a controller class gets ours installed
// over them in its method table, as the platform's runtime lets a class
// replace a method it inherits. From system 8.0 a rotation is one size
// transition carrying the rotation's transform; before, a will-rotate and
// a did-rotate call around the system's own layout.
//
// The host plays the system: SystemRotateController dispatches a device
// rotation to the controller's class.
//
// Main thread only.

#include <cstdint>

#include "Classes/Tavix/ObjCRuntime.h"
#include "Classes/UI/OrientationSupport.h"

struct TavixViewControllerBase;

// What the system hands a size transition: the rotation it is about to run.
struct TransitionCoordinator
{
    AffineTransform targetTransform;
};

typedef void (*WillRotateMethod)(TavixViewControllerBase* self, int32_t toOrientation, double duration);
typedef void (*DidRotateMethod)(TavixViewControllerBase* self, int32_t fromOrientation);
typedef void (*SizeTransitionMethod)(TavixViewControllerBase* self, float width, float height,
                                     const TransitionCoordinator* coordinator);

extern const char* const kWillRotateSelector;      // "willRotateToInterfaceOrientation:duration:"
extern const char* const kDidRotateSelector;       // "didRotateFromInterfaceOrientation:"
extern const char* const kSizeTransitionSelector;  // "viewWillTransitionToSize:withTransitionCoordinator:"
extern const char* const kSupportedOrientationsSelector;  // "supportedInterfaceOrientations"

// A controller's supported-orientation mask (bit o for orientation o).
typedef int32_t (*SupportedOrientationsMethod)(const void* self);

// The system's view controller class and its rotation methods.
ShellClass& GetUIViewControllerClass();
void UIViewControllerWillRotate(TavixViewControllerBase* self, int32_t toOrientation, double duration);
void UIViewControllerDidRotate(TavixViewControllerBase* self, int32_t fromOrientation);
// The system's default: every orientation but upside down.
int32_t UIViewControllerSupportedOrientations(const void* self);
void UIViewControllerSizeTransition(TavixViewControllerBase* self, float width, float height,
                                    const TransitionCoordinator* coordinator);

// With a size-transition method on system 8.0 or later, the class's size
// transition becomes it; otherwise its will-rotate and did-rotate become
// the other two. Installing the same methods again changes nothing.
void InstallRotationHooks(ShellClass* klass, WillRotateMethod willRotate, DidRotateMethod didRotate,
                          SizeTransitionMethod sizeTransition);

// The system rotates the controller's interface towards the orientation
// (1-4) through the methods its class has; the size is the view's new one,
// in points. The controller decides whether it turns.
void SystemRotateController(TavixViewControllerBase& controller, int32_t orientation, float width, float height);

// The process-wide switch of view animations (on unless rotation hooks or
// the launch turned it off).
void SetViewAnimationsEnabled(bool enabled);
bool AreViewAnimationsEnabled();
