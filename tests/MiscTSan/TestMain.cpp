// The screenshot stress test runs inside the run-time initialisation, as
// the player does (the screenshot thread's owner is a run-time static).
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
