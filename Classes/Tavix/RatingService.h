#pragma once
// The store-rating prompt, standing in for the platform's rating package: a
// local service with the package's one call. Opening the page is recorded
// (and logged); configuration and tests set whether the page can open.
//
// Main thread only.

#include <cstdint>

enum HostRatingOutcome : int32_t
{
    kRatingShown = 0,     // the rating page opens
    kRatingUnavailable,   // no store here: the call is logged and nothing opens
};

// The package's main class: one instance per request.
class HostRatingPrompt
{
public:
    // Asks the store to open the game's rating page now; true when it opened.
    bool OpenRatingPageNow();
};

void SetHostRatingOutcome(HostRatingOutcome outcome);
// Pages opened since start-up.
int32_t GetHostRatingPagesShown();

// The game's rate button: a prompt instance opens the page, and is released.
// The game's scripts call it by its plain name (a platform import of the
// program's own symbols), so it has C linkage and the player exports it.
extern "C" void TavixOpenStoreRating();
