#include "Classes/Tavix/EngineEntries.h"

#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/DisplaySurfaceMetal.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/RenderSurfaceEntries.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
int32_t LoadedSceneCount()
{
    const RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    return scenes != nullptr ? scenes->GetLoadedSceneCount() : 0;
}

void BeginMainDisplayFrame()
{
    if (IsRenderingAPISelected() && TavixSelectedRenderingAPI() == apiMetal)
    {
        TavixBeginMainDisplayFrameMetal();
        return;
    }
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (DeviceServicesGLES* device = main != nullptr ? main->device() : nullptr)
        TavixBeginMainDisplayFrame(*device, main->surfaceGLES()->engineColorBuffer,
                                   main->surfaceGLES()->engineDepthBuffer);
}

bool InitApplicationFromBundle(const char* bundlePath)
{
    return TavixInitApplication(bundlePath);
}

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
