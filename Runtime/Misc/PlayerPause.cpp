/*
 * Holds one pause state and pushes each accepted change out in a fixed order: audio, the installed
 * services, the stored value, then the callbacks.
 */
#include "Runtime/Misc/PlayerPause.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
int32_t s_PlayerPause = kPlayerRunning;
}

void SetPlayerPause(int32_t state, bool sendEvents)
{
    // Of the three states only 0 leaves 2; a move from 1 to 2 goes through and pauses audio again.
    if (state == s_PlayerPause || (state == kPlayerPaused && s_PlayerPause == kPlayerPausedByShell))
        return;
    // Too early in start-up: nothing to pause yet.
    if (!HasManagerInContext(ManagerContext::kBuildSettings))
        return;

    if (IAudio* audio = GetIAudio())
        audio->SetPause(state != kPlayerRunning);
    if (Seam<PlayerPauseServices>().restartFrameTiming != nullptr)
        Seam<PlayerPauseServices>().restartFrameTiming();
    if (state == kPlayerPausedByShell && Seam<PlayerPauseServices>().releaseCursorLock != nullptr)
        Seam<PlayerPauseServices>().releaseCursorLock();

    // Stored before the callbacks run, so a callback that reads the state gets the new one.
    s_PlayerPause = state;

    if (sendEvents && (state == kPlayerRunning || state == kPlayerPausedByShell))
        GlobalCallbacks::Get().playerPause.Invoke(state == kPlayerPausedByShell);
}

int32_t GetPlayerPause()
{
    return FilterPauseThroughVRDevice(s_PlayerPause);
}
