// Frames: the frame timer, repaint and the frame body, presentation.
#include <cstdio>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/iPhone_Sensors.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/HostWindow.h"
#include "Classes/Tavix/ObjCRuntime.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/Tavix/RenderPluginDelegate.h"
#include "Classes/TavixAppController.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Threads/ProcessorCount.h"

namespace
{
// Negative stands for no finished frame: TavixRunFrame stores the clock here only while the value
// is below zero.
double s_FirstFrameTime = -1.0;

// Makes the main display's context current for a frame and gives the
// previous one back after it (nothing to do when it already is, the usual
// case: the shell knows what it made current without asking EGL).
class MainContextScope
{
public:
    MainContextScope() : m_Previous(TavixGetShellCurrentContextGLES())
    {
        void* main = TavixGetMainScreenContextGLES();
        // True only when the switch succeeded, so the destructor puts nothing back after a frame
        // that kept its context or failed to change it.
        m_Switched = main != nullptr && main != m_Previous && TavixMakeContextCurrentGLES(main);
    }
    ~MainContextScope()
    {
        if (m_Switched)
            TavixMakeContextCurrentGLES(m_Previous);
    }

private:
    void* m_Previous;
    bool m_Switched = false;
};
}

void TavixAppController::DisplayLinkTick(void* controller)
{
    // controller is the raw this that createDisplayLink registered, so the object has to outlive
    // the ticks.
    static_cast<TavixAppController*>(controller)->repaintDisplayLink();
}

void TavixAppController::createDisplayLink()
{
    const int32_t rate = GetHostEngineEntries().getTargetFrameRate();
    // The division is cut down to whole refreshes: a rate of 60 gives 1, 30 gives 2 and 25 gives 2
    // (from 2.4). A rate above 60 gives 0, which does not meet the condition asserted below.
    const int32_t interval = int32_t(60.0f / float(rate));
    TavixShellAssert(interval >= 1, "animationFrameInterval >= 1", "Classes/TavixAppController+Rendering");
    HostCreateDisplayLink(interval, &DisplayLinkTick, this);
    // Frames hand input to the run loop only when a tick comes on each refresh and there is a
    // second processor.
    m_RunLoopSlice = interval == 1 && GetProcessorCount() > 1;
}

void TavixAppController::callbackFramerateChange(int32_t frameRate)
{
    // Unlike createDisplayLink this takes low and high rates: 0 or less means an interval of 1,
    // and 120 gives 0.5, cut to 0 and then raised to 1.
    int32_t interval = frameRate < 1 ? 1 : int32_t(60.0f / float(frameRate));
    if (interval < 1)
        interval = 1;
    HostSetDisplayLinkFrameInterval(interval);
}

void TavixAppController::repaintDisplayLink()
{
    // Paused while the frame runs: ticks never queue up behind a long frame.
    HostSetDisplayLinkPaused(true);
    if (!GetShellFrameFlags().quitting)
        repaint();
    HostSetDisplayLinkPaused(false);
}

void TavixAppController::repaint()
{
    // The order matters: an orientation change can reshape the view, and the surface check after
    // it then sees the new shape before the frame runs.
    checkOrientationRequest();
    recreateSurfaceIfNeeded();
    const HostEngineEntries& engine = GetHostEngineEntries();
    // Runs while the player is paused too, and before isPaused is read, so a pause set during this
    // call already holds for this frame.
    engine.preFrameUpdate();
    if (!engine.isPaused())
        TavixRunFrame();
}

void TavixRunFrame()
{
    MainContextScope context;
    const HostEngineEntries& engine = GetHostEngineEntries();
    engine.updateInput();
    if (engine.beginMainDisplayFrame != nullptr)
        engine.beginMainDisplayFrame();
    engine.playerLoop();
    DisplayManager::Instance().endFrameRendering();
    if (s_FirstFrameTime < 0.0)
        s_FirstFrameTime = HostGetClockTime();
    const TavixAppController* controller = GetAppController();
    if (controller != nullptr && controller->runLoopSlice())
        HostRunLoopAcceptInput();
}

double GetFirstFrameTime()
{
    return s_FirstFrameTime;
}

void TavixAppController::callbackPresent(const TavixFrameStats*)
{
    const ShellFrameFlags& flags = GetShellFrameFlags();
    if (flags.skipPresent || flags.quitting)
        return;
    PresentHostDisplays();
}

void TavixNotifyPresent(const TavixFrameStats& stats)
{
    // With no controller the displays are presented at once, without a look at the skipPresent and
    // quitting flags.
    if (TavixAppController* controller = GetAppController())
        controller->callbackPresent(&stats);
    else
        PresentHostDisplays();
}

void TavixNotifyFramerateChange(int32_t frameRate)
{
    // With no controller the new rate is dropped here.
    if (TavixAppController* controller = GetAppController())
        controller->callbackFramerateChange(frameRate);
}

void InstallShellEntries()
{
    ShellEntrySeams& shell = Seam<ShellEntrySeams>();
    shell.notifyGfxInited = &TavixNotifyGfxInited;
    shell.notifyPresent = &TavixNotifyPresent;
    shell.requestQuit = &TavixRequestQuit;
    Seam<PlayerLoopServices>().frameRateChanged = &TavixNotifyFramerateChange;
    InstallSensorEntries();
    InstallKeyboardEntries();
}

void ResetAppControllerState()
{
    s_FirstFrameTime = -1.0;
    ResetShellGlobals();
    ForgetSelectedRenderingAPI();
    ResetHostRunLoop();
    ResetHostEngineEntries();
}
