#pragma once
// The player's pause state: 0 running, 1 paused, 2 paused by the application
// shell (the app left the foreground, or the player is being cleaned up).
// Changing it pauses or resumes audio, has the time manager restart its frame
// timing and tells the engine through the global player-pause callbacks.
// Main thread only.

#include <cstdint>

#include "Runtime/Utilities/Seam.h"

enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPaused = 1,
    kPlayerPausedByShell = 2,
};

// Changes the state. Nothing happens when the state is already current, when
// 1 is asked while the shell holds the player at 2, or before the build
// settings exist. The player-pause callbacks run (paused = state == 2) for
// the states 0 and 2 when sendEvents is true.
void SetPlayerPause(int32_t state, bool sendEvents = true);
// The stored state (passed through the VR device, of which there is none).
int32_t GetPlayerPause();

// Services of managers that pause handling reaches without linking to them:
// the time manager installs its frame-timing restart, the screen manager its
// cursor-lock release. Null entries are skipped.
TAVIX_SEAMS(PlayerPauseServices,
    void (*restartFrameTiming)();
    void (*releaseCursorLock)();
)
