// Launch: the process's road from the application launching to the first
// frame.
#include "Classes/TavixAppController.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/ObjCRuntime.h"
#include "Classes/Tavix/RenderPluginDelegate.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/UI/TavixView.h"
#include "Classes/UI/ViewControllers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Platform/Metal/MetalDescriptors.h"
#include "Runtime/Platform/Metal/MetalDevice.h"

namespace
{
const char kControllerUnit[] = "Classes/TavixAppController";
TavixAppController* s_AppController = nullptr;

// A start-up failure ends the process with no clean-up: the engine's threads
// may be running, so no exit-time destructors run either.
[[noreturn]] void EndStartUp()
{
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}
}

TavixAppController* GetAppController()
{
    return s_AppController;
}

TavixAppController::TavixAppController()
{
    if (s_AppController == nullptr)
        s_AppController = this;
}

TavixAppController::~TavixAppController()
{
    if (s_AppController == this)
        s_AppController = nullptr;
    if (TavixGetMainView() == m_TavixView)
        TavixSetMainView(nullptr);
    TAVIX_DELETE(m_TavixView, kMemDefault);
    TAVIX_DELETE(m_ViewControllers, kMemDefault);
}

bool TavixAppController::applicationWillFinishLaunching()
{
    return true;
}

bool TavixAppController::applicationDidFinishLaunching(const char* bundlePath)
{
    std::puts("-> applicationDidFinishLaunching()");
    std::fflush(stdout);
    if (!GetHostEngineEntries().initApplication(bundlePath))
    {
        // Most often the player was started on a folder without a data set
        // (the program's own parent folder when none was given): say where it
        // looked and how to give it one.
        const std::string dataFolder = AppendPathName(bundlePath != nullptr ? bundlePath : "", "Data");
        if (!IsFileCreated(AppendPathName(dataFolder, "globalgamemanagers").c_str()))
            std::printf("Player: no data set in \"%s\"; start the player with -applicationFolder <folder>, a folder "
                        "whose Data holds a data set, or play the game with tools/run.sh.\n",
                        dataFolder.c_str());
        EndStartUp();
    }
    selectRenderingAPI();
    // The allowed list comes from the data: a damaged or foreign list may
    // name no API this device can create. That is a failed start-up, not
    // the programming error renderingAPI() asserts on.
    if (TavixSelectedRenderingAPI() == apiNone)
    {
        std::puts("   no rendering API of the data's allowed list could be created");
        EndStartUp();
    }
    renderingAPI();
    m_TavixView = createTavixView();
    if (s_AppController == this)
        TavixSetMainView(m_TavixView);
    // The device is held the way its screen is shaped until it turns.
    if (m_TavixView != nullptr && m_DeviceOrientation == 0)
        m_DeviceOrientation = m_TavixView->boundsHeight() < m_TavixView->boundsWidth() ? 3 : 1;
    createUI();
    preStartTavix();
    GetDefaultNotificationCenter().Post(kHostApplicationDidFinishLaunchingNotification, nullptr, HostNotificationInfo());
    return true;
}

void TavixAppController::selectRenderingAPI()
{
    TavixShellAssert(!IsRenderingAPISelected() || TavixSelectedRenderingAPI() == apiNone,
                     "[TavixAppController selectRenderingApi] called twice", kControllerUnit);
    int32_t apis[3];
    const int32_t count = GetHostEngineEntries().getAllowedRenderingAPIs(3, apis);
    SetHostSelectedRenderingAPI(SelectRenderingAPIFromList(apis, count));
}

int32_t TavixAppController::renderingAPI()
{
    const int32_t api = IsRenderingAPISelected() ? TavixSelectedRenderingAPI() : int32_t(apiNone);
    TavixShellAssert(api != apiNone,
                     "[TavixAppController renderingAPI] called before [TavixAppController selectRenderingApi]",
                     kControllerUnit);
    return api;
}

void TavixAppController::StartTavixOnNextTurn(void* controller)
{
    static_cast<TavixAppController*>(controller)->startTavix();
}

void TavixAppController::startTavix()
{
    ShellFrameFlags& flags = GetShellFrameFlags();
    TavixShellAssert(!flags.engineReady, "[TavixAppController startTavix:] called after Tavix has been initialized",
                     kControllerUnit);
    const HostEngineEntries& engine = GetHostEngineEntries();
    if (!engine.initGraphics())
        EndStartUp();
    DisplayManager::Instance().updateDisplayListInTavix();
    engine.loadFirstScene();
    // Our host's choice: a game without its first scene has nothing to run.
    if (engine.getLoadedSceneCount() == 0)
    {
        PrintConsoleMessage("   %s\n", "no scene was loaded (the first scene \"level0\" is missing or unreadable)");
        engine.cleanup();
        std::fflush(stdout);
        std::exit(1);
    }
    showGameUI();
    createDisplayLink();
    engine.setFocus(true);
}

void TavixAppController::callbackGfxInited()
{
    // The OpenGL ES set-up of the main display happens in the device's own
    // start (the main screen's display surface, DisplaySurfaceGLES.h).
    GetShellFrameFlags().renderingInited = true;
    shouldAttachRenderDelegate();
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    TavixSendMainDisplayInited(main != nullptr ? main->surfaceGLES() : nullptr);
    TavixEnableMainDisplayScreenshots();
}

void TavixNotifyGfxInited()
{
    if (s_AppController != nullptr)
        s_AppController->callbackGfxInited();
    else
    {
        GetShellFrameFlags().renderingInited = true;
        TavixEnableMainDisplayScreenshots();
    }
}

// The Metal stand-in's bundle and device, only where Metal was turned on:
// elsewhere the launch falls through to OpenGL ES.
void* TavixGetMetalBundle()
{
    return IsHostMetalAvailable() ? GetMetalFrameworkBundle() : nullptr;
}

void* TavixGetMetalDevice()
{
    return IsHostMetalAvailable() ? GetMetalSystemDefaultDevice() : nullptr;
}

void* TavixGetMainEAGLContext()
{
    const int32_t api = IsRenderingAPISelected() ? TavixSelectedRenderingAPI() : int32_t(apiNone);
    return api == apiOpenGLES2 || api == apiOpenGLES3 ? TavixGetMainScreenContextGLES() : nullptr;
}

void TavixPostViewControllerNotification(const char* name)
{
    const TavixAppController* controller = GetAppController();
    const ViewControllerSwitch* controllers = controller != nullptr ? controller->viewControllers() : nullptr;
    GetDefaultNotificationCenter().Post(name, controllers != nullptr ? controllers->GetRootController() : nullptr,
                                        HostNotificationInfo());
}
