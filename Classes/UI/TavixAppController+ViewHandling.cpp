// Views and orientation: the game's view, its root view controller, the
// repaint's orientation and surface checks, and the system's rotation as
// the host plays it.
#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostWindow.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/RotationHooks.h"
#include "Classes/UI/SplashScreenController.h"
#include "Classes/UI/ViewControllerNotifications.h"
#include "Classes/UI/TavixView.h"
#include "Classes/UI/ViewControllers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

#include <string>

namespace
{
bool IsPortrait(int32_t orientation)
{
    return orientation == 1 || orientation == 2;
}
}  // namespace

TavixView* TavixAppController::createTavixView()
{
    return TavixView::CreateFromMainScreen();
}

void TavixAppController::createUI()
{
    if (m_TavixView == nullptr)
    {
        ErrorString("_tavixView should be inited at this point");
        return;
    }
    if (m_ViewControllers == nullptr)
    {
        ViewControllerHooks hooks;
        hooks.willRotate = &ViewWillRotate;
        hooks.didRotate = &ViewDidRotate;
        hooks.startReorientation = &KeyboardDelegate::StartReorientation;
        hooks.finishReorientation = &KeyboardDelegate::FinishReorientation;
        hooks.attemptRotationToDeviceOrientation = &AttemptRotationToDeviceOrientation;
        hooks.layoutRootView = &LayoutRootView;
        hooks.deviceOrientation = &DeviceOrientation;
        hooks.appearance = &ControllerAppearance;
        hooks.postNotification = &TavixPostViewControllerNotification;
        m_ViewControllers = TAVIX_NEW(ViewControllerSwitch, kMemDefault)(hooks);
    }
    // A host driven without the engine has no orientation request to show.
    if (!TavixIsAutorotationRequested() && TavixGetRequestedOrientation() == 0)
        return;
    TavixViewControllerBase* root = m_ViewControllers->CreateRootViewController();
    if (root == nullptr)
        return;
    // The view renders at the screen's scale and is laid out under its
    // controller, which reports its size and orientation to the screen.
    if (const DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        m_TavixView->setContentScaleFactor(ScreenScaleFactor(*main->screen()));
    m_ViewControllers->TransitionToViewController(root);
    // Nothing animates while the engine starts; the splash (and its
    // loading indicator) shows until the game does.
    SetViewAnimationsEnabled(false);
    PresentSplashScreen(GetDataFolder());
    if (const SplashScreen* splash = SplashScreen::Instance())
        StartLoadingIndicator(splash->boundsWidth(), splash->boundsHeight(), GetLoadingIndicatorStyleSetting(),
                              GetHostSplashDevice().scale);
}

void TavixAppController::showGameUI()
{
    StopLoadingIndicator();
    RemoveSplashScreen();
    if (m_TavixView != nullptr)
        m_TavixView->recreateGLESSurface();
    ShellFrameFlags& flags = GetShellFrameFlags();
    flags.engineReady = true;
    if (m_ViewControllers != nullptr)
        m_ViewControllers->SetEngineReady(true);
    if (!GetHostEngineEntries().isPaused())
    {
        flags.skipPresent = true;
        TavixRunFrame();
        flags.skipPresent = false;
    }
    repaint();
    SetViewAnimationsEnabled(true);
}

void TavixAppController::checkOrientationRequest()
{
    if (m_ViewControllers != nullptr && m_ViewControllers->GetRootController() != nullptr)
        m_ViewControllers->CheckOrientationRequest();
}

void TavixAppController::recreateSurfaceIfNeeded()
{
    if (m_TavixView != nullptr)
        m_TavixView->recreateGLESSurfaceIfNeeded();
}

void TavixAppController::layoutRootView(int32_t orientation)
{
    if (m_TavixView == nullptr)
        return;
    // The system shows the view in the controller's orientation: a view of
    // the other shape is turned a quarter (its bounds swap), and the window
    // that stands for the screen turns with it.
    const float width = m_TavixView->boundsWidth(), height = m_TavixView->boundsHeight();
    if ((IsPortrait(orientation) && height < width) || (!IsPortrait(orientation) && width < height))
    {
        m_TavixView->setBounds(height, width);
        const float scale = m_TavixView->contentScaleFactor();
        ResizeHostMainWindow(int32_t(height * scale), int32_t(width * scale));
    }
    m_TavixView->layoutSubviews();
    TavixPostViewControllerNotification(kTavixViewDidLayoutSubviews);
}

void TavixAppController::deviceDidRotate(int32_t orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        ErrorString("The device cannot turn to orientation " + std::to_string(orientation) + " (1-4)");
        return;
    }
    m_DeviceOrientation = orientation;
    // The splash's controller is the window's root until the game shows.
    SplashScreenController* splashController = SplashScreenController::Instance();
    if (const SplashScreen* splash = SplashScreen::Instance(); splash != nullptr && splashController != nullptr)
        SystemRotateController(*splashController, orientation, splash->boundsWidth(), splash->boundsHeight());
    TavixViewControllerBase* root = m_ViewControllers != nullptr ? m_ViewControllers->GetRootController() : nullptr;
    if (root == nullptr)
        return;
    const int32_t from = ControllerInterfaceOrientation(*root);
    if (from == orientation)
    {
        layoutRootView(from);
        return;
    }
    // The system turns the root controller through its class's rotation
    // methods; one that does not support the orientation leaves the
    // interface as it is, and the view (and the window) keep its shape.
    const bool quarterTurn = IsPortrait(from) != IsPortrait(orientation);
    const float width = m_TavixView->boundsWidth(), height = m_TavixView->boundsHeight();
    SystemRotateController(*root, orientation, quarterTurn ? height : width, quarterTurn ? width : height);
    if (ControllerInterfaceOrientation(*root) != orientation)
        layoutRootView(ControllerInterfaceOrientation(*root));
}

void TavixAppController::windowDidResize(int32_t width, int32_t height)
{
    if (m_TavixView == nullptr || width <= 0 || height <= 0)
        return;
    const float scale = m_TavixView->contentScaleFactor();
    const float boundsWidth = float(width) / scale, boundsHeight = float(height) / scale;
    if (boundsWidth == m_TavixView->boundsWidth() && boundsHeight == m_TavixView->boundsHeight())
        return;
    m_TavixView->setBounds(boundsWidth, boundsHeight);
    // A window of the other shape is a device held the other way: the
    // rotation lays the view out (or turns it back where the interface
    // does not rotate). Otherwise the next repaint rebuilds the surface.
    const bool portraitShape = height > width;
    if (m_DeviceOrientation != 0 && width != height && portraitShape != IsPortrait(m_DeviceOrientation))
        deviceDidRotate(portraitShape ? 1 : 3);
    else
        m_TavixView->layoutSubviews();
}

void TavixAppController::attemptRotationToDeviceOrientation()
{
    if (m_DeviceOrientation != 0)
        deviceDidRotate(m_DeviceOrientation);
}

void TavixAppController::ViewWillRotate(int32_t to, int32_t from)
{
    if (TavixView* view = TavixGetMainView())
        view->willRotateToOrientation(to, from);
}

void TavixAppController::ViewDidRotate()
{
    if (TavixView* view = TavixGetMainView())
        view->didRotate();
}

void TavixAppController::LayoutRootView(int32_t orientation)
{
    if (TavixAppController* controller = GetAppController())
        controller->layoutRootView(orientation);
}

void TavixAppController::AttemptRotationToDeviceOrientation()
{
    if (TavixAppController* controller = GetAppController())
        controller->attemptRotationToDeviceOrientation();
}

void TavixAppController::ControllerAppearance(TavixViewControllerBase* controller, int32_t event)
{
    static const char* const* const kNames[] = {&kTavixViewWillAppear, &kTavixViewDidAppear, &kTavixViewWillDisappear,
                                                &kTavixViewDidDisappear};
    TavixAppController* app = GetAppController();
    // A controller of one orientation shows the application in it.
    if (event == kViewWillAppear && controller->fixedOrientation != 0 && app != nullptr &&
        app->m_ViewControllers != nullptr)
        app->m_ViewControllers->UpdateAppOrientation(controller->fixedOrientation);
    if (event >= kViewWillAppear && event <= kViewDidDisappear)
        TavixPostViewControllerNotification(*kNames[event]);
}

int32_t TavixAppController::DeviceOrientation()
{
    const TavixAppController* controller = GetAppController();
    return controller != nullptr && controller->m_DeviceOrientation != 0 ? controller->m_DeviceOrientation : 1;
}

void TavixAttemptRotationToDeviceOrientation()
{
    TavixAppController::AttemptRotationToDeviceOrientation();
}
