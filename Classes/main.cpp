// Process entry of the player on Linux. For now it brings the engine's
// run-time up as far as it exists, reports memory and shuts down in order.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

#include <string>

int main(int, char**)
{
    // The memory manager has served every allocation so far from its fallback
    // heap; routing by label starts here, on the thread recorded as main.
    SetCurrentThreadAsMain();
    InitializeMemory();
    ExecuteRuntimeInitializations();

    {
        std::string overview;
        GetMemoryManager().GetMemoryOverview(overview);
        PrintConsoleMessage("%s", overview.c_str());
    }

    // Shutdown: the registry's clean-ups, then the allocators' last frame end
    // (leak report of the job allocator) and the end of routing; whatever
    // static destructors free afterwards still reaches its allocator.
    ExecuteRuntimeCleanups();
    GetMemoryManager().EndFrame(true);
    CleanupMemory();
    PrintConsoleMessage("Player shut down cleanly.\n");
    return 0;
}
