#pragma once
// What the natives of TavixEngine.Application need of the player, which lies
// above this area: the player's start-up fills the entry.
#include <cstdint>

#include "Runtime/Utilities/Seam.h"

TAVIX_SEAMS(ApplicationSeams,
    // Stores the target frame rate and tells the application shell
    // (SetTargetFrameRate). Null: setting it does nothing.
    void (*setTargetFrameRate)(int32_t frameRate);
)
