// The serialized-file tests run inside the object core's start-up (class
// registration with the test classes) and its shutdown.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

void RegisterSerializedFileTestClasses();

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterSerializedFileTestClasses();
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
