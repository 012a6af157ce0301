// The input tests run inside the object core's start-up (run-time
// initialisation, the class list and the class passes) and its shutdown.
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
    InitializeAllClasses();
    PostInitializeAllClasses();

    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
