/*
 * Holds the table of engine calls that the shell goes through, filled with the engine's functions
 * and open to replacement entry by entry. The wrappers here fit engine calls to the table; the one
 * for the frame start also picks its path by rendering API and threading mode.
 * ResetHostEngineEntries undoes any replacement by copying the constant table back.
 */
#include "Classes/Tavix/EngineEntries.h"

#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/DisplaySurfaceMetal.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/RenderSurfaceEntries.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
int32_t LoadedSceneCount()
{
    const RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    return scenes != nullptr ? scenes->GetLoadedSceneCount() : 0;
}

void BeginMainDisplayFrameGLES(int32_t)
{
    // Looked up when the callback runs, not when it is queued; with no main display or no device,
    // no target is bound.
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (DeviceServicesGLES* device = main != nullptr ? main->device() : nullptr)
        TavixBeginMainDisplayFrame(*device, main->surfaceGLES()->engineColorBuffer,
                                   main->surfaceGLES()->engineDepthBuffer);
}

void BeginMainDisplayFrame()
{
    if (IsRenderingAPISelected() && TavixSelectedRenderingAPI() == apiMetal)
    {
        TavixBeginMainDisplayFrameMetal();
        return;
    }
    // The frame's targets are bound with GL calls on the device: with a
    // render thread they run there, in order with the frame's commands.
    if (GetGfxThreadingMode() == kGfxThreadingModeThreaded && IsGfxDevice())
    {
        GetGfxDevice().IssuePluginEventWithCallback(&BeginMainDisplayFrameGLES, 0);
        return;
    }
    BeginMainDisplayFrameGLES(0);
}

bool InitApplicationFromBundle(const char* bundlePath)
{
    return TavixInitApplication(bundlePath);
}

// Entries are matched by position, so their order must follow HostEngineEntries. Swapping two of
// the same type, such as TavixWillResignActive and TavixDidBecomeActive, would still compile.
const HostEngineEntries kEngineEntries = {
    &InitApplicationFromBundle,
    &TavixInitGraphics,
    &TavixLoadFirstScene,
    &TavixPlayerLoop,
    &TavixSetFocus,
    &TavixCleanup,
    &TavixGetTargetFrameRate,
    &TavixUpdateInput,
    &TavixPreFrameUpdate,
    &TavixSetPaused,
    &TavixIsPaused,
    &TavixWillResignActive,
    &TavixDidBecomeActive,
    &TavixGetAppInBackgroundBehavior,
    &TavixGetAllowedRenderingAPIs,
    &LoadedSceneCount,
    &BeginMainDisplayFrame,
    &TavixUpdateDisplayList,
};

HostEngineEntries s_Entries = kEngineEntries;
}

HostEngineEntries& GetHostEngineEntries()
{
    return s_Entries;
}

void ResetHostEngineEntries()
{
    s_Entries = kEngineEntries;
}
