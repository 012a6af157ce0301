/*
 * Holds the outcome a rating request will have and a count of pages opened. A request reads the
 * first and raises the second only on success, so a refused request leaves the count as it was.
 */
#include "Classes/Tavix/RatingService.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
HostRatingOutcome s_Outcome = kRatingShown;
int32_t s_PagesShown = 0;
}

bool HostRatingPrompt::OpenRatingPageNow()
{
    if (s_Outcome != kRatingShown)
    {
        PrintConsoleMessage("Rating: the store's rating page is not available.\n");
        return false;
    }
    ++s_PagesShown;
    PrintConsoleMessage("Rating: the store's rating page opens.\n");
    return true;
}

void SetHostRatingOutcome(HostRatingOutcome outcome)
{
    s_Outcome = outcome;
}

int32_t GetHostRatingPagesShown()
{
    return s_PagesShown;
}

extern "C" void TavixOpenStoreRating()
{
    HostRatingPrompt prompt;
    prompt.OpenRatingPageNow();
}
