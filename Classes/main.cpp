// Process entry of the player on Linux. For now it brings the engine's
// run-time up as far as it exists, reports memory and shuts down in order.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

#include <string>

int main(int, char**)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();

    {
        std::string overview;
        GetMemoryManager().GetMemoryOverview(overview);
        PrintConsoleMessage("%s", overview.c_str());
    }

    ExecuteRuntimeCleanups();
    GetMemoryManager().EndFrame(true);
    CleanupMemory();
    PrintConsoleMessage("Player shut down cleanly.\n");
    return 0;
}
