#pragma once
// What the Game Center bridge asks of the player above it: the
// "OnApplicationFocus" message while the kit's views cover the game. Filled
// at start-up (EngineSeams); null: no message.

#include "Runtime/Utilities/Seam.h"

TAVIX_SEAMS(GameCenterSeams,
    void (*sendApplicationFocus)(bool focus);
)
