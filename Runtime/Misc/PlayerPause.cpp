#include "Runtime/Misc/PlayerPause.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
int32_t s_PlayerPause = kPlayerRunning;
PlayerPauseServices s_Services = {};
}

void SetPlayerPauseServices(const PlayerPauseServices& services)
{
    s_Services = services;
}

void SetPlayerPause(int32_t state, bool sendEvents)
{
    if (state == s_PlayerPause || (state == kPlayerPaused && s_PlayerPause == kPlayerPausedByShell))
        return;
    // Too early in start-up: nothing to pause yet.
    if (!HasManagerInContext(ManagerContext::kBuildSettings))
        return;

    if (IAudio* audio = GetIAudio())
        audio->SetPause(state != kPlayerRunning);
    if (s_Services.restartFrameTiming != nullptr)
        s_Services.restartFrameTiming();
    if (state == kPlayerPausedByShell && s_Services.releaseCursorLock != nullptr)
        s_Services.releaseCursorLock();

    s_PlayerPause = state;

    if (sendEvents && (state == kPlayerRunning || state == kPlayerPausedByShell))
        GlobalCallbacks::Get().playerPause.Invoke(state == kPlayerPausedByShell);
}

int32_t GetPlayerPause()
{
    return FilterPauseThroughVRDevice(s_PlayerPause);
}
