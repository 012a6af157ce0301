// Starts the object core as the player does around the stress tests.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
