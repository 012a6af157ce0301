// Starts the object core with the test classes around the threaded loading
// tests, as the player does.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "tests/PersistentManagerTSan/PersistentTestSupport.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    CreateFileSystem();
    RegisterClassList();
    RegisterPersistentTestClasses();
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
