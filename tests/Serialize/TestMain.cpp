// The serialization tests run inside the object core's start-up: run-time
// initialisation, the class list (with the test classes), RegisterAllClasses
// and the class passes; and the matching shutdown afterwards.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

void RegisterSerializeTestClasses();

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    CreateFileSystem();
    RegisterClassList();
    RegisterSerializeTestClasses();
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();

    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    CleanupAllClasses();
    DestroyFileSystem();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
